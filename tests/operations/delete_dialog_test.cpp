// The delete dialog on an in-memory drive, driven by its events as the user
// drives it: a run the user stops in its waiting progress window brings the
// dialog back as it was and deletes nothing, a finished run closes it; the
// options load with the rules of their keys, and in properties mode the
// start button reads OK and writes the options into the owner's section.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "operations/delete/delete_dialog.h"
#include "operations/delete/delete_walk.h"
#include "operations/frame/single_line_progress.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/ui/ui_test_support.h"
#include "ui/input/drag_item.h"

namespace {

constexpr int32_t kQuickStartBit = 4;
constexpr int32_t kMinimizeBit = 8;
constexpr int32_t kYesButton = 1;
constexpr int kTextOk = 1;

// Callers hand the result to an AutoString rather than releasing it themselves.
RcString Text(const char* text) {
    RcString result;
    result.InitCStr(text);
    return result;
}

// The dialog and its progress window carry the same title, so the title alone can't tell them
// apart; the control id does, and Dialog() relies on it for its downcast.
WindowBase* FindTitled(const char* title, int32_t controlId) {
    return FindProgramWindow(
        [&](WindowBase& w) { return Str(w.GetTitle()) == title && w.FindControlById(controlId); });
}

DeleteDialog* Dialog() { return static_cast<DeleteDialog*>(FindTitled("Delete Test", kDeleteStartId)); }
// During a run the dialog still exists, only not shown, so both windows can be found at once; the
// one with the start button is ruled out.
WindowBase* Progress() {
    return FindProgramWindow([](WindowBase& w) {
        return Str(w.GetTitle()) == "Delete Test" && !w.FindControlById(kDeleteStartId) &&
               w.FindControlById(kProgressMainButton);
    });
}

struct OpenRun {
    const char* source;
    const char* section;
    WindowBase* owner;
    bool done = false;
    bool ownerLockedAfter = false;
};

// The two branches end at different times: New returns with the dialog still open, EditOptions
// only after it has closed. So done means opened in one case and closed in the other.
void OpenTask(void* argument) {
    auto* run = static_cast<OpenRun*>(argument);
    AutoString source(Text(run->source)), section(Text(run->section)), title(Text("Delete Test"));
    if (run->owner) {
        // The properties window is locked by the task that opens the
        // dialog, and is its again when the dialog has closed.
        LockWindowBySerial(run->owner->GetId());
        DeleteDialog::EditOptions(section, run->owner, title, kIconDialog);
        // Both parts are needed: a lock count above 0 could belong to another task.
        run->ownerLockedAfter = run->owner->Lock().count > 0 && run->owner->Lock().owner == CurrentTask();
        UnlockWindowBySerial(run->owner->GetId());
    } else {
        DeleteDialog::New(source, kPathIsDirectory, section, title, kIconDialog);
    }
    SetTaskError(kErrNone);
    run->done = true;
}

class DeleteDialogTest : public WindowTest {
protected:
    // With the quick-start bit cleared the progress window waits for its main button, which gives
    // the first test a run it can stop before anything is deleted.
    void SetUp() override {
        WindowTest::SetUp();
        savedWord0 = g_NumericSettings[0];
        g_NumericSettings[0] &= ~(kQuickStartBit | kMinimizeBit);
        RefreshNumericSettingFlags();
        fs = MemoryFileSystem::Create("M:", 1, true);
        fs->AddDirectory("\\DIR");
        fs->AddFile("\\DIR\\A.TXT", "a");
        fs->AddFile("\\DIR\\B.TXT", "b");
    }
    // Closes what a test left open, in the order question box, progress window, dialog, and
    // searches anew after each press because the windows may have changed. Ten rounds bound the
    // loop if a window does not go. The run objects are deleted after that, since their tasks
    // write into them until they end.
    void TearDown() override {
        for (int round = 0; round < 10; ++round) {
            if (WindowBase* box = OpenBox()) {
                Press(box, 0);
                continue;
            }
            if (WindowBase* progress = Progress()) {
                Press(progress, kProgressCancelButton);
                continue;
            }
            if (DeleteDialog* dialog = Dialog()) {
                Press(dialog, kDeleteCancelId);
                continue;
            }
            break;
        }
        Settle();
        for (PressRun* press : presses) delete press;
        for (OpenRun* run : opens) delete run;
        fs->Lock();
        fs->Release(1);
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        WindowTest::TearDown();
    }
    // With an owner the opening task sits inside EditOptions until the dialog closes, so waiting
    // for done would time out; there the dialog's appearance is enough.
    DeleteDialog* Open(const char* source, const char* section = "", WindowBase* owner = nullptr) {
        auto* run = new OpenRun{source, section, owner};
        opens.push_back(run);
        CreateTask(OpenTask, run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return (run->done || owner) && Dialog() != nullptr; }));
        return Dialog();
    }
    // Returns after settling even when the press isn't finished: a press of the start button lasts
    // for the whole run, and the caller must meanwhile work the progress window. Callers wait on
    // done where the end matters.
    PressRun* Press(WindowBase* window, int32_t id) {
        auto* press = new PressRun{window->GetId(), id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        Settle();
        return press;
    }

    int32_t savedWord0 = 0;
    MemoryFileSystem* fs = nullptr;
    std::vector<PressRun*> presses;
    std::vector<OpenRun*> opens;
};

// The same dialog starts twice: the first run is cancelled while it waits, the second is let go.
// The no-subdirectories box stays set throughout and doesn't spare A.TXT and B.TXT, which lie
// directly in DIR.
TEST_F(DeleteDialogTest, AStoppedRunBringsTheDialogBackAndAFinishedOneClosesIt) {
    DeleteDialog* dialog = Open("M:\\DIR");
    ASSERT_NE(dialog, nullptr);
    dialog->SetCheckById(kDeleteNoSubDirsId, 1);
    PressRun* start = Press(dialog, kDeleteStartId);
    ASSERT_TRUE(SettleUntil([] { return Progress() != nullptr; }));
    EXPECT_EQ(Str(AutoString(Progress()->GetButtonLabelById(kProgressMainButton))), Unmarked(TextOf(291)));
    EXPECT_NE(Dialog()->GetShowState(), kShowNormal) << "the dialog stayed visible during the run";
    Press(Progress(), kProgressCancelButton);
    ASSERT_TRUE(SettleUntil([] { return OpenBox() != nullptr; }));
    Press(OpenBox(), kYesButton);
    ASSERT_TRUE(SettleUntil([&] { return start->done; }));
    ASSERT_NE(Dialog(), nullptr) << "the stopped run closed the dialog";
    EXPECT_EQ(Progress(), nullptr);
    EXPECT_EQ(Dialog()->GetShowState(), kShowNormal);
    EXPECT_EQ(Dialog()->GetCheckById(kDeleteNoSubDirsId), 1) << "the settings changed";
    EXPECT_TRUE(fs->Exists("\\DIR\\A.TXT") && fs->Exists("\\DIR\\B.TXT"));

    start = Press(Dialog(), kDeleteStartId);
    ASSERT_TRUE(SettleUntil([] { return Progress() != nullptr; }));
    Press(Progress(), kProgressMainButton);
    ASSERT_TRUE(SettleUntil([&] { return start->done; }));
    EXPECT_EQ(Dialog(), nullptr) << "the finished run left the dialog open";
    EXPECT_FALSE(fs->Exists("\\DIR\\A.TXT") || fs->Exists("\\DIR\\B.TXT"));
}

// The boxes in the order of kBoxKeys, with the keys they store.
constexpr int32_t kBoxIds[] = {kDeleteNoSubDirsId,  kDeleteContentsId,    kDeleteFilterId, kDeleteEveryFileId,
                               kDeleteAttributesId, kDeleteDirectoriesId, kDeleteUseBinId};
// The index ties a key to its box in kBoxIds, and WriteSection and Boxes use the same order, so a
// new option must take the same place in both lists.
constexpr const char* kBoxKeys[] = {"NoSubDirs", "NurInhalt", "Muster", "Fragen", "Attribute", "Verzeichnisse",
                                    "UseBin"};

// A null value leaves its key out of the section, which is how the tests build incomplete ones; a
// null source leaves out the source key, whose name is text 74.
void WriteSection(const char* name, const std::vector<const char*>& values, const char* source) {
    AutoString section(Text(name));
    CreateConfigSection(section);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i]) WriteConfigString(section, AutoString(Text(kBoxKeys[i])), AutoString(Text(values[i])));
    }
    if (source) WriteConfigString(section, GetText(74), AutoString(Text(source)));
}

std::vector<int32_t> Boxes(WindowBase* dialog) {
    std::vector<int32_t> states;
    for (int32_t id : kBoxIds) states.push_back(dialog->GetCheckById(id));
    return states;
}

// Options load before the operand goes in: the stored source fills an empty
// field only; UseBin may be missing (the setting's default), the others may
// not; the empty section gives the defaults.
TEST_F(DeleteDialogTest, OptionsLoadByTheRulesOfTheirKeys) {
    // A missing UseBin falls back to bit 0 of this word. It is read here because SetUp leaves that
    // bit as it finds it.
    const int32_t binDefault = g_NumericSettings[0] & 1;
    WriteSection("Full", {"Yes", "No", "No", "Yes", "No", "Yes", "Yes"}, "M:\\STORED");
    WriteSection("NoBin", {"No", "Yes", "No", "No", "Yes", "No", nullptr}, nullptr);
    WriteSection("NoAsk", {"No", "No", "No", nullptr, "No", "No", "No"}, nullptr);
    DeleteDialog* dialog = Open("", "Full");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Boxes(dialog), (std::vector<int32_t>{1, 0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(Str(AutoString(dialog->GetEditTextById(kDeleteSourceId))), "M:\\STORED");
    // Four checked boxes give five flags: the directories box sets both the enter and the remove
    // question.
    EXPECT_EQ(dialog->FlagsFromBoxes(), kDeleteNoSubDirs | kDeleteAskEveryFile | kDeleteAskEnterDirectory |
                                            kDeleteAskRemoveDirectory | kDeleteUseBin);

    EXPECT_EQ(dialog->LoadOptions(AutoString(Text("NoBin")), 0), 1);
    EXPECT_EQ(Boxes(dialog), (std::vector<int32_t>{0, 1, 0, 0, 1, 0, binDefault}));
    // NoAsk lacks its fourth key, so the load must fail as a whole. Its second value is No while
    // the contents box is on from NoBin, so a load that set boxes one by one would show up as a 0
    // there.
    EXPECT_EQ(dialog->LoadOptions(AutoString(Text("NoAsk")), 0), 0);
    EXPECT_EQ(Boxes(dialog), (std::vector<int32_t>{0, 1, 0, 0, 1, 0, binDefault})) << "a failed load changed boxes";
    EXPECT_EQ(dialog->LoadOptions(SharedEmptyText(), 0), 1);
    EXPECT_EQ(Boxes(dialog), (std::vector<int32_t>{0, 0, 0, 0, 1, 0, binDefault}));
    SetTaskError(kErrNone);
}

// Loading and saving use different sections: the boxes are filled from Stored, and the start
// button writes them to the section set on the owner window.
TEST_F(DeleteDialogTest, InPropertiesModeTheStartButtonReadsOkAndSavesIntoTheOwnersSection) {
    WriteSection("Stored", {"No", "No", "No", "No", "Yes", "No", "No"}, nullptr);
    auto* owner = new ProbeWindow(10, 10, 100, 60, 0, "Owner");
    AutoString ownerSection(Text("OwnerSection"));
    owner->SetOptionsSection(ownerSection);
    DeleteDialog* dialog = Open("", "Stored", owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Str(AutoString(dialog->GetButtonLabelById(kDeleteStartId))), Unmarked(TextOf(kTextOk)));
    dialog->SetCheckById(kDeleteUseBinId, 1);
    dialog->SetCheckById(kDeleteNoSubDirsId, 1);
    // The directory exists, so a start button that deleted instead of saving would show in the
    // check of A.TXT.
    dialog->SetEditTextById(kDeleteSourceId, AutoString(Text("M:\\DIR")));
    EXPECT_FALSE(opens.back()->done) << "the editor did not wait for the dialog";
    PressRun* press = Press(dialog, kDeleteStartId);
    ASSERT_TRUE(SettleUntil([&] { return press->done && opens.back()->done; }));
    EXPECT_TRUE(opens.back()->ownerLockedAfter);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(owner->GetModalChild(), nullptr);
    EXPECT_TRUE(fs->Exists("\\DIR\\A.TXT")) << "properties mode deleted";
    // Stored's values with the first and last turned to Yes by the two boxes checked above; the
    // Yes in fifth place comes from Stored itself and must survive the round trip.
    const char* wanted[] = {"Yes", "No", "No", "No", "Yes", "No", "Yes"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Str(AutoString(ReadConfigString(ownerSection, AutoString(Text(kBoxKeys[i]))))), wanted[i])
            << kBoxKeys[i];
    }
    EXPECT_EQ(Str(AutoString(ReadConfigString(ownerSection, GetText(74)))), "M:\\DIR");
    SetTaskError(kErrNone);
}

}  // namespace
