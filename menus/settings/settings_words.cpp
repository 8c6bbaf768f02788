#include "menus/settings/settings_words.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/numeric_settings.h"

namespace {

constexpr int kMainOptionWord = 0;
constexpr int kLargeDeleteKilobytesWord = 1;
constexpr int kLargeDeleteFilesWord = 2;
constexpr int kLargeDeleteDirectoriesWord = 3;

void UpdateDefaultWindowTypeQuietly() { UpdateDefaultWindowType(); }

// The only file window type there is so far.
constexpr int32_t kDirectoryWindowType = 1;
int32_t DirectoryWindowsOnly(int32_t) { return kDirectoryWindowType; }

}  // namespace

SettingsWordsNeighbours g_SettingsWordsNeighbours = {DirectoryWindowsOnly};

void ResetSettingsWordsNeighbours() { g_SettingsWordsNeighbours = SettingsWordsNeighbours{DirectoryWindowsOnly}; }

uint32_t UpdateDefaultWindowType() {
    const uint32_t bits = static_cast<uint32_t>(g_NumericSettings[kMainOptionWord]) & kDefaultWindowTypeMask;
    g_DefaultWindowType = g_SettingsWordsNeighbours.openableWindowType(kWindowTypeForField[bits >> kDefaultWindowTypeShift]);
    return bits;
}

int32_t LargeDeleteKilobytes() { return g_NumericSettings[kLargeDeleteKilobytesWord]; }
int32_t LargeDeleteFiles() { return g_NumericSettings[kLargeDeleteFilesWord]; }
int32_t LargeDeleteDirectories() { return g_NumericSettings[kLargeDeleteDirectoriesWord]; }

void InstallSettingsWords() {
    ResetSettingsWordsNeighbours();
    g_ConfigUpcalls.updateDefaultWindowType = UpdateDefaultWindowTypeQuietly;
    g_CommandTargets.updateDefaultWindowType = UpdateDefaultWindowTypeQuietly;
}
