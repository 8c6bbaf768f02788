#pragma once
// The options dialog under test: every neighbour of OK recorded in the
// order it was called, answers to its questions scripted, and the dialog
// driven through its controls.
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/settings/options/options_neighbours.h"
#include "tests/menus/dialog_test_support.h"

struct OptionsRecord {
    std::vector<std::string> steps;
    std::vector<int> messages;
    std::vector<std::string> messageTexts;
    std::vector<int> questions;
    bool answerYes = false;
    bool startEntry = false;
    bool existingFile = false;
    int32_t tempDriveInUse = 2;
    uint32_t mainMenuOptions = 0x140;
    std::string normalized = "C:\\VELWIN\\VELWIN.INI";
    bool normalizeAsTyped = true;
};
extern OptionsRecord g_OptionsRecord;

// Neighbours that record; tasks run at once.
void InstallRecordingOptionsNeighbours();

class OptionsDialogTest : public DialogTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the dialog at a page and answers it.
    static OptionsDialog* OpenAt(int32_t page);
    // A box clicked: its state turned and the event sent.
    static void Toggle(OptionsDialog* dialog, int32_t id);
    static bool Checked(OptionsDialog* dialog, int32_t id);
    static void ShowPage(OptionsDialog* dialog, int32_t page);
    static std::string Steps();
};
