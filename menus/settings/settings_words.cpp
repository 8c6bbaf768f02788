/*
 * Derives the default window type of directory Commands from word 0 and gives the large-delete
 * limits names. The type passes through a replaceable neighbour that swaps types that cannot be
 * opened for one that can. g_DefaultWindowType is a derived copy, so UpdateDefaultWindowType has
 * to run again after word 0 changes.
 */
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

// Drops the answered bits, because the hooks it is installed in take no result.
void UpdateDefaultWindowTypeQuietly() { UpdateDefaultWindowType(); }

// The file windows open directory windows (1), trees (3) and trees with
// directory (5); a multi-directory window (2) opens as a directory window
// until it is built.
constexpr int32_t kDirectoryWindowType = 1;
constexpr int32_t kTreeWindowType = 3;
constexpr int32_t kTreeDirectoryWindowType = 5;
int32_t BuiltWindowTypes(int32_t settingsType) {
    if (settingsType == kTreeWindowType || settingsType == kTreeDirectoryWindowType) return settingsType;
    return kDirectoryWindowType;
}

}  // namespace

SettingsWordsNeighbours g_SettingsWordsNeighbours = {BuiltWindowTypes};

void ResetSettingsWordsNeighbours() { g_SettingsWordsNeighbours = SettingsWordsNeighbours{BuiltWindowTypes}; }

uint32_t UpdateDefaultWindowType() {
    const uint32_t bits = static_cast<uint32_t>(g_NumericSettings[kMainOptionWord]) & kDefaultWindowTypeMask;
    // The mask keeps the index within 0-3. Bits 0x1000000 give field 1, type 2, which the default
    // neighbour turns into 1; field 0 gives type 5, which passes unchanged.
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
