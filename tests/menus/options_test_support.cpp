/*
 * Links a test and the options dialog through one global record: the test puts scripted answers
 * into it, and the functions installed as the dialog's neighbours read those answers and append a
 * step for what they are told to do. The two calls that only answer from the script, such as the
 * drive in use or the start entry, leave no step, and a change of the configuration raises a
 * counter instead. Set-up clears the record and then installs the functions, so a test scripts its
 * answers after set-up and before it drives the dialog. Tear-down puts the neighbours back after
 * the base fixture has finished.
 */
#include "tests/menus/options_test_support.h"

#include "app/commands/command.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "menus/settings/settings_words.h"
#include "ui/startup/ui_settings.h"

OptionsRecord g_OptionsRecord;

namespace {

// All recording functions append here, so the order between calls of different kinds is kept.
void Step(const std::string& step) { g_OptionsRecord.steps.push_back(step); }

// The id and the text land at the same index of their two vectors; the step holds the id alone, as
// in "message 57".
void Message(int textId, const RcString& text) {
    g_OptionsRecord.messages.push_back(textId);
    g_OptionsRecord.messageTexts.push_back(text.CStr());
    Step("message " + std::to_string(textId));
}
// Every question gets the same answer until the test changes answerYes; unscripted, that is No.
bool Ask(int textId) {
    g_OptionsRecord.questions.push_back(textId);
    Step("ask " + std::to_string(textId));
    return g_OptionsRecord.answerYes;
}
// The job has finished when this returns, so its steps come before those of whatever the caller
// does next.
void RunAtOnce(void (*job)()) { job(); }
void ApplyDrives() { Step("applyDriveSettings"); }
int32_t TempDrive() { return g_OptionsRecord.tempDriveInUse; }
void Refresh() { Step("refreshCompressedDrives"); }
void Relayout() { Step("relayoutAllFileWindows"); }
void Desktops(int32_t count) { Step("setDesktopCount " + std::to_string(count)); }
void DriveIcons() { Step("updateTaskbarDriveIcons"); }
void Owners() { Step("updateOwnerWindows"); }
void Generation() { Step("advanceSettingsGeneration"); }
void Buttons() { Step("updateTaskbarButtons"); }
void ModeMenu() { Step("updateAllModeMenuChecks"); }
void Hotkeys() { Step("reregisterHotkeys"); }
void Placement(int32_t mode) { Step("setPlacementMode " + std::to_string(mode)); }
void Remember() { Step("rememberCurrentPositions"); }
bool HasEntry() { return g_OptionsRecord.startEntry; }
// Changes the scripted state as well, so a later HasEntry gives the new answer.
void SetEntry(bool present) {
    g_OptionsRecord.startEntry = present;
    Step(present ? "setStartEntry" : "deleteStartEntry");
}
uint32_t MainMenu() { return g_OptionsRecord.mainMenuOptions; }
// Both values are written in decimal: the record's default of 0x140 reads as 320 in the step.
void ApplyMainMenu(uint32_t from, uint32_t to) { Step("applyMainMenuOptions " + std::to_string(from) + " " + std::to_string(to)); }
// Gives the caller a new string: the path unchanged, or the scripted result whatever was typed.
RcString Normalize(const RcString& path, WindowBase*) {
    RcString text;
    if (g_OptionsRecord.normalizeAsTyped) {
        text.InitCopy(path);
    } else {
        text.InitCStr(g_OptionsRecord.normalized.c_str());
    }
    return text;
}
bool Existing(const RcString&) { return g_OptionsRecord.existingFile; }
void RegistryValue(const RcString& path) { Step("setConfigPathValue " + std::string(path.CStr())); }
void ConfigFile(const RcString& path) { Step("setConfigFilePath " + std::string(path.CStr())); }
void Modified() { ++g_ConfigModified; }
void Restart() { Step("requestRestart"); }

}  // namespace

void InstallRecordingOptionsNeighbours() {
    // The members are filled by position. Many share one signature, so two exchanged names would
    // still compile and record the wrong steps.
    g_OptionsNeighbours = OptionsNeighbours{Message,    Ask,        RunAtOnce, ApplyDrives, TempDrive, Refresh,
                                            Relayout,   Desktops,   DriveIcons, Owners,     Generation, Buttons,
                                            ModeMenu,   Hotkeys,    Placement, Remember,    HasEntry,  SetEntry,
                                            MainMenu,   ApplyMainMenu, Normalize, Existing, RegistryValue,
                                            ConfigFile, Modified,   Restart};
}

namespace {
// The fonts are globals that may hold a face from an earlier test: a held text is assigned over,
// an empty one initialised.
void SetFace(FontSetting* font, const char* face, int32_t height) {
    if (font->face.text) {
        font->face.AssignCStr(face);
    } else {
        font->face.InitCStr(face);
    }
    font->height = height;
    font->weight = 400;
}
}  // namespace

void OptionsDialogTest::SetUp() {
    DialogTest::SetUp();
    // The program as it stands after its start: fonts, colours, drives A:
    // and C:, no recent directories.
    SetFace(&g_UiSettings.windowFont, "MS Sans Serif", -11);
    SetFace(&g_UiSettings.fixedFont, "Courier New", -12);
    for (int32_t i = 0; i < kConfiguredColourCount; ++i) g_UiSettings.colours[i] = DefaultColour(i);
    // Emptied first, so that drives added by an earlier test do not stay beside the two added
    // here.
    ResetDriveTable();
    SetDriveTableKind(0, kDriveKindRemovable);
    SetDriveTableKind(2, kDriveKindFixed);
    AddPresentDrive(0);
    AddPresentDrive(2);
    LoadSystemDirectories();
    RecentDirectories::Reset();
    ResetNumericSettings();
    RefreshNumericSettingFlags();
    // A fresh record also brings back the default answers, not just empty lists.
    g_OptionsRecord = OptionsRecord{};
    g_ConfigModified = 0;
    // The same path as the record's default normalized text, so a scripted normalization gives the
    // current path unless a test changes it.
    if (g_ConfigPath.text) {
        g_ConfigPath.AssignCStr("C:\\VELWIN\\VELWIN.INI");
    } else {
        g_ConfigPath.InitCStr("C:\\VELWIN\\VELWIN.INI");
    }
    InstallOptionsDialog();
    InstallRecordingOptionsNeighbours();
    // Every window type openable, as the settings name them.
    g_SettingsWordsNeighbours.openableWindowType = [](int32_t type) { return type; };
}

// The base goes first, while the recording functions are still installed.
void OptionsDialogTest::TearDown() {
    DialogTest::TearDown();
    RecentDirectories::Reset();
    ResetDriveTable();
    ResetOptionsNeighbours();
    ResetSettingsWordsNeighbours();
    ResetNumericSettings();
}

OptionsDialog* OptionsDialogTest::OpenAt(int32_t page) {
    AutoString title(RcString{});
    title->InitCStr("Settings");
    OptionsDialog::Open(title, kIconDialog, page);
    Settle();
    return OptionsDialog::Current();
}

// The event carries the state the box has after the click: a checked box is set to 0 and 0 is
// sent. The lock is given back before Send, so the event is not handled under the lock taken here.
void OptionsDialogTest::Toggle(OptionsDialog* dialog, int32_t id) {
    const WindowSerialId serial = dialog->GetId();
    ASSERT_EQ(dialog, LockWindowBySerial(serial));
    ASSERT_TRUE(dialog->FindControlById(id)) << id;
    const int32_t state = dialog->GetCheckById(id) ? 0 : 1;
    dialog->SetCheckById(id, state);
    UnlockWindowBySerial(serial);
    Send(dialog, ControlEvent{0, 0, id, state});
}

bool OptionsDialogTest::Checked(OptionsDialog* dialog, int32_t id) { return dialog->GetCheckById(id) != 0; }

void OptionsDialogTest::ShowPage(OptionsDialog* dialog, int32_t page) {
    const WindowSerialId serial = dialog->GetId();
    ASSERT_EQ(dialog, LockWindowBySerial(serial));
    dialog->ShowPage(page);
    // Changing the page may end the dialog; its serial then no longer finds it, and there is
    // nothing left to unlock.
    if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
    Settle();
}

// Each step ends in a newline, the last one too; no steps give an empty string.
std::string OptionsDialogTest::Steps() {
    std::string all;
    for (const std::string& step : g_OptionsRecord.steps) all += step + "\n";
    return all;
}
