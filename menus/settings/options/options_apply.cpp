// OK and Cancel of the options dialog: the numbers and the configuration
// path checked, then the working copy applied step by step in a fixed
// order; Cancel gives back the fonts and colours changed live.
#include "foundation/config/config_file.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "menus/settings/drive_lists/drive_set_rows.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/settings/options/options_layout.h"
#include "menus/settings/options/options_neighbours.h"
#include "menus/settings/settings_words.h"

namespace {

constexpr int kTextBadConfigPath = 1236;
constexpr int kTextBadDeleteKilobytes = 1237;
constexpr int kTextBadDeleteFiles = 1238;
constexpr int kTextBadMarginStart = 1239;
constexpr int kTextBadDeleteDirectories = 1240;
constexpr int kTextSentenceEnd = 95;
constexpr int kTextRestartForConfigFile = 1241;
constexpr int kTextRestartForFonts = 1242;

constexpr int32_t kMainWord = 0;
constexpr int32_t kSecondWord = 8;
// Drive sets from kFirstDriveSetWord to word 7, the file windows' drive bars.
constexpr int32_t kLastDriveSetWord = 7;
constexpr int32_t kMarginWord = 9;
constexpr uint32_t kStandardFontsBit = 1u << 19;
constexpr uint32_t kNoCompressedSizesBit = 1u << 2;
constexpr uint32_t kNoDriveBarBit = 1u << 6;
constexpr int32_t kDesktopsShift = 11;
constexpr int32_t kPlacementShift = 22;
constexpr uint32_t kFieldMask = 3;
constexpr int32_t kTempDriveShift = 14;
// A drive container part: the letter and its colon.
constexpr int32_t kPlainDriveContainerLength = 2;


// One number of the dialog: its word, range, page, field and message.
struct NumberCheck {
    int32_t word;
    int32_t min, max;
    int32_t page;
    int32_t field;
    int messageTextId;
};

// The order in which the numbers are checked.
const NumberCheck kNumberChecks[] = {
    {1, kLargeDeleteMin, kLargeDeleteMax, kOptionsPageGeneral, kDeleteKilobytesFieldId, kTextBadDeleteKilobytes},
    {2, kLargeDeleteMin, kLargeDeleteMax, kOptionsPageGeneral, kDeleteFilesFieldId, kTextBadDeleteFiles},
    {kMarginWord, 0, kWindowMarginMax, kOptionsPageWindows, kMarginFieldId, kTextBadMarginStart},
    {3, kLargeDeleteMin, kLargeDeleteMax, kOptionsPageGeneral, kDeleteDirectoriesFieldId, kTextBadDeleteDirectories},
};

RcString NumberMessage(const NumberCheck& check) {
    if (check.messageTextId != kTextBadMarginStart) return ConcatStr(GetText(check.messageTextId), SharedEmptyText());
    RcString text = ConcatStr(GetText(kTextBadMarginStart), SharedEmptyText());
    AppendDecimal(text, check.max);
    AppendStr(text, GetText(kTextSentenceEnd));
    return text;
}

// The drive the temporary files go to now takes the place of a refused
// one in word 0, so the settings never name a drive that is not in use.
void TakeBackRefusedTempDrive() {
    const int32_t inUse = g_OptionsNeighbours.tempDriveInUse();
    const uint32_t word = static_cast<uint32_t>(g_NumericSettings[kMainWord]);
    const int32_t configured = static_cast<int32_t>((word & kTempDriveMask) >> kTempDriveShift);
    if (inUse < 0 || inUse == configured) return;
    g_NumericSettings[kMainWord] =
        static_cast<int32_t>((word & ~static_cast<uint32_t>(kTempDriveMask)) | (uint32_t(inUse) << kTempDriveShift));
    g_OptionsNeighbours.noteConfigChange();
}

void RelayoutJob() { g_OptionsNeighbours.relayoutAllFileWindows(); }

bool Differs(int32_t a, int32_t b, uint32_t mask) { return ((static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & mask) != 0; }

// A configuration path must name a plain file: valid, not a drive or
// container root, and not inside an archive or disk image.
bool IsUsableConfigPath(const RcString& path) {
    if (path.IsEmpty() || !IsValidCompositePath(path)) return false;
    if (path.CStr()[path.GetLength() - 1] == ':') return false;
    AutoString container(GetContainerPart(path));
    return container->GetLength() == kPlainDriveContainerLength;
}

}  // namespace

void ApplyDriveSettingsKeepingTempDrive() {
    g_OptionsNeighbours.applyDriveSettings();
    TakeBackRefusedTempDrive();
}

bool OptionsDialog::CheckNumbersAndPath(int32_t* parsed) {
    AutoString path(g_OptionsNeighbours.normalizePath(configPath, this));
    if (!IsUsableConfigPath(path)) {
        ShowPage(kOptionsPageProgram);
        g_OptionsNeighbours.showMessage(kTextBadConfigPath, GetText(kTextBadConfigPath));
        if (FindControlById(kConfigPathFieldId)) FocusControlById(kConfigPathFieldId);
        return false;
    }
    configPath.Assign(path);
    const RcString* texts[kNumericSettingsCount] = {};
    texts[1] = &deleteKilobytesText;
    texts[2] = &deleteFilesText;
    texts[3] = &deleteDirectoriesText;
    texts[kMarginWord] = &marginText;
    for (const NumberCheck& check : kNumberChecks) {
        const int32_t value = texts[check.word]->ToIntInRange(check.min, check.max);
        // A refused number leaves a task error behind: the message says it.
        if (TakeTaskError(0) != 0 || value < check.min) {
            ShowPage(check.page);
            AutoString message(NumberMessage(check));
            g_OptionsNeighbours.showMessage(check.messageTextId, message);
            // The faulty number is typed again.
            if (FindControlById(check.field)) FocusControlById(check.field);
            return false;
        }
        parsed[check.word] = value;
    }
    return true;
}

void OptionsDialog::ApplyAndClose() {
    // 1. The visible page's texts.
    BeforeLayout();
    // 2, 3. The path and the numbers.
    int32_t parsed[kNumericSettingsCount] = {};
    if (!CheckNumbersAndPath(parsed)) return;
    for (const NumberCheck& check : kNumberChecks) words[check.word] = parsed[check.word];
    // 4. Fonts take effect at the next start.
    bool restartNeeded = FontsChanged() || Differs(words[kMainWord], g_NumericSettings[kMainWord], kStandardFontsBit);
    if (restartNeeded) g_OptionsNeighbours.noteConfigChange();
    // 5. The words.
    bool anyWordChanged = false;
    for (int i = 0; i < kNumericSettingsCount; ++i) anyWordChanged = anyWordChanged || words[i] != g_NumericSettings[i];
    if (anyWordChanged) {
        // A changed drive set whose listed drives all carry the same mark
        // stores all drives or none, so a drive that comes later belongs
        // to a set that had every drive.
        for (int32_t word = kFirstDriveSetWord; word <= kLastDriveSetWord; ++word)
            if (words[word] != g_NumericSettings[word]) words[word] = ApplyAllDrivesRule(drives, word, words[word]);
        const int32_t oldSecond = g_NumericSettings[kSecondWord];
        const int32_t oldDriveBars = g_NumericSettings[kLastDriveSetWord];
        if (Differs(words[kSecondWord], oldSecond, kNoCompressedSizesBit)) g_OptionsNeighbours.refreshCompressedDrives();
        if (words[kLastDriveSetWord] != oldDriveBars || Differs(words[kSecondWord], oldSecond, kNoDriveBarBit))
            g_OptionsNeighbours.startTask(RelayoutJob);
        for (int i = 0; i < kNumericSettingsCount; ++i) g_NumericSettings[i] = words[i];
        RefreshNumericSettingFlags();
        UpdateDefaultWindowType();
        g_OptionsNeighbours.noteConfigChange();
        const uint32_t main = static_cast<uint32_t>(words[kMainWord]);
        g_OptionsNeighbours.startTask(ApplyDriveSettingsKeepingTempDrive);
        g_OptionsNeighbours.setDesktopCount(static_cast<int32_t>((main >> kDesktopsShift) & kFieldMask) + 1);
        g_OptionsNeighbours.updateTaskbarDriveIcons();
        g_OptionsNeighbours.updateOwnerWindows();
        g_OptionsNeighbours.advanceSettingsGeneration();
        g_OptionsNeighbours.updateTaskbarButtons();
        g_OptionsNeighbours.updateAllModeMenuChecks();
        g_OptionsNeighbours.reregisterHotkeys();
        g_OptionsNeighbours.setPlacementMode(static_cast<int32_t>((main >> kPlacementShift) & kFieldMask));
    }
    // 6. The start entry.
    if (startEntry != g_OptionsNeighbours.hasStartEntry()) g_OptionsNeighbours.setStartEntry(startEntry);
    // 7. Colours.
    if (ColoursChanged()) g_OptionsNeighbours.noteConfigChange();
    // 8. The main menu window.
    if (mainMenuOptions != mainMenuOptionsAtOpening) {
        g_OptionsNeighbours.noteConfigChange();
        g_OptionsNeighbours.applyMainMenuOptions(mainMenuOptionsAtOpening, mainMenuOptions);
    }
    // 9. Another configuration file. The next start reads the one the
    // registry names. An existing file is only read from then on: this
    // run goes on writing the file it loaded, so the chosen file is never
    // overwritten with the running settings. A new file is where this run
    // writes its settings at exit.
    if (configPath.Compare(g_ConfigPath) != 0) {
        g_OptionsNeighbours.setConfigPathValue(configPath);
        if (g_OptionsNeighbours.isExistingFile(configPath)) {
            if (g_OptionsNeighbours.askYesNo(kTextRestartForConfigFile)) g_OptionsNeighbours.requestRestart();
            restartNeeded = false;
        } else {
            g_OptionsNeighbours.setConfigFilePath(configPath);
            g_OptionsNeighbours.noteConfigChange();
        }
    }
    // 10. Recent directories.
    if (StoreRecentDirectories()) {
        g_NumericSettings[kSecondWord] |= kSaveRecentDirectoriesBit;
        g_OptionsNeighbours.noteConfigChange();
    }
    // 11. The restart the fonts need.
    if (restartNeeded && g_OptionsNeighbours.askYesNo(kTextRestartForFonts)) g_OptionsNeighbours.requestRestart();
    // 12.
    Close();
}

void OptionsDialog::CancelAndClose() {
    RestoreFontsAndColours();
    Close();
}
