// The copy driver's target-directory and source-path-part dialogs, opened
// through their entries in a task as the driver opens them and answered by
// their buttons: the proposal (the next numbered disk image with Nummer),
// the job's target let go only while held, a new target opened, an invalid
// one refused; the rows of a common part and the part a row gives, and an
// empty part that opens nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/text_metrics.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "operations/copy/target_directory_dialog.h"
#include "operations/copy/copy_dialog.h"
#include "operations/copy/copy_options.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/operations/copy_progress_screenshot.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"
#include "tests/windows/drawn_text.h"
#include "tests/ui/ui_test_support.h"

namespace {

// A box numbers its buttons 1, 2, ... from the left and gives the last one,
// which Esc also chooses, the id 0: the OK of a one-button box is 0.
constexpr int32_t kBoxOkButton = 0;
// Window serials count up from 0.
constexpr WindowSerialId kNoBox = -1;

// One opening of the dialog through the copy driver's entry: the job's
// target and path go in, the choice comes back into the job. The test
// releases what the job ends up holding itself.
struct TargetRun {
    TargetRun(FileSystem* fs, const char* path, bool number) : targetFs(job.targetFileSystem) {
        job.targetFileSystem = fs;
        job.targetPath.AssignCStr(path);
        job.options = number ? kCopyOptionNumberImages : 0;
    }
    ~TargetRun() { job.targetFileSystem = nullptr; }
    CopyJob job;
    FileSystem*& targetFs;
    int result = 0;
    std::string chosen;
    bool done = false;
};

void TargetTask(void* argument) {
    auto* run = static_cast<TargetRun*>(argument);
    run->result = g_OpenTargetDirectoryDialog(&run->job, nullptr);
    if (run->result == kTargetDirectoryChosen) run->chosen = Str(run->job.targetPath);
    SetTaskError(kErrNone);
    run->done = true;
}

struct PartRun {
    explicit PartRun(const char* text) : part(text) {}
    std::string part;
    bool cancelled = false;
    std::string chosen;
    bool done = false;
};

void PartTask(void* argument) {
    auto* run = static_cast<PartRun*>(argument);
    AutoString part;
    part->AssignCStr(run->part.c_str());
    run->cancelled = g_ChooseSourcePathPart(&part.Get(), nullptr) == 0;
    if (!run->cancelled) run->chosen = Str(part);
    SetTaskError(kErrNone);
    run->done = true;
}

WindowBase* DialogTitled(int textId) {
    return FindProgramWindow([&](WindowBase& w) { return w.GetTitle().Equals(GetText(textId)); });
}

class TargetDirectoryDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallTargetDirectoryDialog();
        drive = MemoryFileSystem::Create("M:", 1, true);
        drive->AddFile("\\DISK1.VEL");
        drive->AddDirectory("\\Other");
        image = MemoryFileSystem::Create("M:\\DISK1.VEL:", 1, true);
        image->SetKindForTest(kFsKindDiskImage);
        image->SetParentForTest(drive, "\\DISK1.VEL");
        image->AddDirectory("\\Work");
    }
    void TearDown() override {
        for (int round = 0; round < 4; ++round) {
            WindowBase* box = OpenBox();
            if (!box) break;
            Press(box, kBoxOkButton);
        }
        for (int title : {287, 290}) {
            if (WindowBase* dialog = DialogTitled(title)) Press(dialog, 0);
        }
        // A press waits in its handler while the box it opened is open; its
        // record is freed only after the task is done with it.
        EXPECT_TRUE(SettleUntil([&] {
            return std::all_of(presses.begin(), presses.end(), [](const PressRun* press) { return press->done; });
        })) << "a press is still waiting in its handler";
        for (PressRun* press : presses)
            if (press->done) delete press;
        image->Lock();
        image->Release(1);
        drive->Lock();
        drive->Release(1);
        ResetOpenTargetDirectoryDialog();
        ResetChooseSourcePathPart();
        WindowTest::TearDown();
    }
    // Waits until the press is handled, or until the box it opened is open
    // (its handler then waits for the answer); a box open before does not count.
    void Press(WindowBase* window, int32_t id) {
        const WindowSerialId boxBefore = OpenBox() ? OpenBox()->GetId() : kNoBox;
        auto* press = new PressRun{window->GetId(), id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done || (OpenBox() && OpenBox()->GetId() != boxBefore); }));
    }
    WindowBase* OpenTarget(TargetRun* run) {
        CreateTask(TargetTask, run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([] { return DialogTitled(287) != nullptr; }));
        return DialogTitled(287);
    }
    static std::string Field(WindowBase* dialog) {
        return Str(AutoString(dialog->GetEditTextById(kTargetDirectoryField)));
    }

    MemoryFileSystem* drive = nullptr;
    MemoryFileSystem* image = nullptr;
    std::vector<PressRun*> presses;
};

TEST_F(TargetDirectoryDialogTest, NummerProposesTheNextImageAndCancelLeavesTheJobWithoutTarget) {
    image->AddRef();  // the job's reference, which the dialog lets go
    const int32_t references = image->GetReferenceCount();
    TargetRun run(image, "\\Work", true);
    WindowBase* dialog = OpenTarget(&run);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Field(dialog), "M:\\DISK2.VEL:\\Work");
    KeepScreenshot(dialog, "target_directory_dialog.bmp");
    EXPECT_EQ(run.targetFs, nullptr) << "the job's target is let go while the user chooses";
    EXPECT_EQ(image->GetReferenceCount(), references - 1);
    Press(dialog, kTargetDirectoryCancel);
    ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_EQ(run.result, kTargetDirectoryCancelled);
    EXPECT_EQ(run.targetFs, nullptr) << "nothing is left for the driver to release";
    EXPECT_EQ(image->GetReferenceCount(), references - 1) << "released once";
}

TEST_F(TargetDirectoryDialogTest, WithoutNummerTheTargetIsProposedAgainAndOkOpensTheTypedOne) {
    TargetRun run(nullptr, "M:\\DISK1.VEL:\\Work", false);  // the job holds no target any more
    WindowBase* dialog = OpenTarget(&run);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Field(dialog), "M:\\DISK1.VEL:\\Work");
    dialog->SetEditTextById(kTargetDirectoryField, Text("M:\\Other"));
    Press(dialog, kTargetDirectoryOk);
    ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_EQ(run.result, kTargetDirectoryChosen);
    ASSERT_EQ(run.targetFs, drive);
    EXPECT_EQ(run.chosen, "\\Other");
    run.targetFs->Lock();
    run.targetFs->Release(1);
}

// The drives read afresh, recorded without allocating: the hook runs in
// the dialog's event task.
char g_reloaded[64];
void RecordReload(const RcString& path) {
    const size_t used = std::strlen(g_reloaded);
    std::snprintf(g_reloaded + used, sizeof g_reloaded - used, "%s;", path.CStr());
}

TEST_F(TargetDirectoryDialogTest, TheOldTargetsUnwatchedDriveIsReadAfreshWhenNamedAgain) {
    const struct Case {
        const char* name;
        int32_t listingPolicy;  // both keep listings; 3 is also watched
        const char* typed;
        const char* reloaded;
    } cases[] = {
        {"a removable drive named again", 1, "M:\\Other", "M:;"},
        {"a watched drive named again", 3, "M:\\Other", ""},
    };
    const FileSystemFactoryHooks savedHooks = g_FactoryHooks;
    g_FactoryHooks.reloadWindowsOfPath = RecordReload;
    const int32_t policy = drive->GetListingPolicy();
    for (const Case& c : cases) {
        drive->SetListingPolicy(c.listingPolicy);
        g_reloaded[0] = 0;
        TargetRun run(nullptr, "M:\\DISK1.VEL:\\Work", false);
        WindowBase* dialog = OpenTarget(&run);
        ASSERT_NE(dialog, nullptr) << c.name;
        dialog->SetEditTextById(kTargetDirectoryField, Text(c.typed));
        Press(dialog, kTargetDirectoryOk);
        ASSERT_TRUE(SettleUntil([&] { return run.done; })) << c.name;
        EXPECT_EQ(run.result, kTargetDirectoryChosen) << c.name;
        EXPECT_STREQ(g_reloaded, c.reloaded) << c.name;
        if (run.targetFs) {
            run.targetFs->Lock();
            run.targetFs->Release(1);
        }
    }
    drive->SetListingPolicy(policy);
    g_FactoryHooks = savedHooks;
}

TEST_F(TargetDirectoryDialogTest, AnInvalidTargetIsRefusedAndTheDialogStays) {
    TargetRun run(nullptr, "M:\\Other", false);
    WindowBase* dialog = OpenTarget(&run);
    ASSERT_NE(dialog, nullptr);
    dialog->SetEditTextById(kTargetDirectoryField, Text("M:\\a\"b"));
    Press(dialog, kTargetDirectoryOk);
    ASSERT_TRUE(SettleUntil([] { return OpenBox() != nullptr; }));
    const std::string refusal = TextOf(224);
    EXPECT_NE(DrawnText(*OpenBox()).find(refusal.substr(0, refusal.find('.'))), std::string::npos)
        << DrawnText(*OpenBox());
    Press(OpenBox(), kBoxOkButton);
    ASSERT_TRUE(SettleUntil([&] { return presses.front()->done; })) << "OK answers the refusal";
    EXPECT_EQ(OpenBox(), nullptr);
    EXPECT_FALSE(run.done);
    EXPECT_EQ(DialogTitled(287), dialog) << "the dialog stays for another try";
    Press(dialog, kTargetDirectoryCancel);
    ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_EQ(run.result, kTargetDirectoryCancelled);
}

TEST_F(TargetDirectoryDialogTest, TheRowsOfACommonPartAndThePartTheChosenRowRebuilds) {
    PartRun run("\\Data\\Work\\Old");
    CreateTask(PartTask, &run, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([] { return DialogTitled(290) != nullptr; }));
    auto* dialog = static_cast<SourcePathPartDialog*>(DialogTitled(290));
    SourcePathPartList* list = dialog->GetList();
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        ListItem item;
        list->GetItem(row, &item);
        rows.push_back(Str(item.text));
        item.text.Release();
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Data", "Work", "Old", "\\"}));
    EXPECT_EQ(list->ItemWidth(1) - list->ItemWidth(0), 19 + TextWidth(Text("Work")) - TextWidth(Text("Data")))
        << "each level is indented by 19 pixels";
    EXPECT_EQ(dialog->GetShowState(), kShowNormal) << "shown once laid out";
    EXPECT_GE(list->GetVisibleRows(), 4) << "every row in view";
    list->SetCurrent(1, true);
    Settle();
    KeepScreenshot(dialog, "source_path_part_dialog.bmp");
    Press(dialog, kSourcePathPartOk);
    ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.chosen, "\\Work\\Old\\");

    PartRun cancelled("\\Data\\Work\\Old");
    CreateTask(PartTask, &cancelled, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([] { return DialogTitled(290) != nullptr; }));
    Press(DialogTitled(290), kSourcePathPartCancel);
    ASSERT_TRUE(SettleUntil([&] { return cancelled.done; }));
    EXPECT_TRUE(cancelled.cancelled);
}

TEST_F(TargetDirectoryDialogTest, AnEmptyPartOpensNothingAndRebuildsNothing) {
    PartRun run("");
    CreateTask(PartTask, &run, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.chosen, "");
    EXPECT_EQ(DialogTitled(290), nullptr);
}

}  // namespace
