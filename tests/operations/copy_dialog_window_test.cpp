// The copy dialog on screen, driven by its buttons' events: a tree copied
// and moved on the in-memory drive M: through the whole start and driver,
// the start's refusals (bad pattern, bad target) answered by text id, the
// default button chosen by the order the start buttons are made in, and
// properties mode saving the options section.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/command_property_editor.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_detection.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "operations/copy/copy_dialog.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "operations/copy/copy_driver.h"
#include "operations/frame/operation_questions.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr int32_t kTextBadPattern = 222;
constexpr int32_t kTextBadTarget = 224;
constexpr const char* kSection = "CopyDialogTest";

RcString Text(const char* text) {
    RcString result;
    result.InitCStr(text);
    return result;
}

constexpr int32_t kTextNotEnoughSpace = 252;
constexpr int32_t kTextFailed = 278;
constexpr int32_t kTextReadOnlyCdRom = 223;
constexpr int32_t kPlainClick = 1;
int32_t g_CdRomAnswer = 2;
constexpr int32_t kAnswerCopyAnyway = 1;
constexpr int32_t kAnswerOtherTarget = 3;

std::vector<int32_t> g_Asked;

// Answers the room questions of a full target so that the run asks for
// another target; every other question takes its last button.
int32_t RecordQuestion(const OperationQuestion& question) {
    g_Asked.push_back(question.textId);
    if (question.textId == kTextNotEnoughSpace) return kAnswerCopyAnyway;
    if (question.textId == kTextFailed) return kAnswerOtherTarget;
    if (question.textId == kTextReadOnlyCdRom) return g_CdRomAnswer;
    return OperationQuestionButtonCount(question);
}

// The target-directory dialog as the driver meets it: it releases the
// job's target and either leaves the job without one (cancelled) or gives
// it the target of g_NextTarget.
const char* g_NextTarget = nullptr;
int g_TargetDialogCalls = 0;

int32_t ChooseOrCancelTarget(CopyJob* job, WindowBase*) {
    ++g_TargetDialogCalls;
    job->ReleaseTarget();
    if (!g_NextTarget) return 0;
    AutoString root(Text(g_NextTarget));
    job->targetFileSystem = OpenFileSystem(root, 0);
    job->targetPath.AssignCStr("\\dst");
    return job->targetFileSystem ? kTargetDirectoryChosen : 0;
}

struct OpenRun {
    const char* source;
    const char* target;
    const char* section;
    bool move;
    bool properties;
    WindowSerialId dialog = kNoWindow;
};

void OpenTask(void* argument) {
    auto* run = static_cast<OpenRun*>(argument);
    AutoString source(Text(run->source)), target(Text(run->target)), section(Text(run->section)),
        title(Text("Copy Test"));
    CopyDialog* dialog = CopyDialog::New(source, target, kPathIsDirectory, section, nullptr, title, kIconDialog,
                                         run->move, run->properties);
    if (dialog) run->dialog = dialog->GetId();
    SetTaskError(kErrNone);
}

UINT CdRomDriveD(const char* root) { return root[0] == 'D' ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR; }

// A plain left click on a button (the framework's event code 1).
struct ClickRun {
    WindowSerialId window;
    int32_t id;
    bool done;
};

void ClickTask(void* argument) {
    auto* click = static_cast<ClickRun*>(argument);
    if (WindowBase* window = LockWindowBySerial(click->window)) {
        window->OnEvent(ControlEvent{0, 0, click->id, kPlainClick});
        if (FindWindowBySerial(click->window) == window) UnlockWindowBySerial(click->window);
    }
    SetTaskError(kErrNone);
    click->done = true;
}

std::string g_OfferedPart;

int32_t RecordPathPart(RcString* part, WindowBase*) {
    g_OfferedPart = part->CStr();
    return 1;
}

struct DropRun {
    WindowSerialId window;
    DragItem item;
    bool done;
};

void DropTask(void* argument) {
    auto* drop = static_cast<DropRun*>(argument);
    if (WindowBase* window = LockWindowBySerial(drop->window)) {
        window->OnDrop(&drop->item);
        if (FindWindowBySerial(drop->window) == window) UnlockWindowBySerial(drop->window);
    }
    SetTaskError(kErrNone);
    drop->done = true;
}

class CopyDialogWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        g_Asked.clear();
        g_AskOperationQuestion = RecordQuestion;
        fs = MemoryFileSystem::Create("M:", 1, true);
        fs->AddDirectory("\\src");
        fs->AddDirectory("\\src\\sub");
        fs->AddFile("\\src\\a.txt", "alpha");
        fs->AddFile("\\src\\sub\\b.txt", "beta");
        fs->AddDirectory("\\dst");
    }
    void TearDown() override {
        for (PressRun* press : presses) delete press;
        ResetOpenTargetDirectoryDialog();
        ResetDriveSeam();
        ResetChooseSourcePathPart();
        ResetOperationQuestion();
        WindowTest::TearDown();
        FreeConfigStore();
    }

    CopyDialog* Open(const char* source, const char* target, bool move = false, bool properties = false,
                     const char* section = "") {
        run = OpenRun{source, target, section, move, properties};
        CreateTask(OpenTask, &run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return Dialog() != nullptr; }));
        return Dialog();
    }
    CopyDialog* Dialog() { return static_cast<CopyDialog*>(FindWindowBySerial(run.dialog)); }
    void Press(int32_t id) {
        auto* press = new PressRun{run.dialog, id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done; }));
    }
    void Click(int32_t id) {
        ClickRun click{run.dialog, id, false};
        CreateTask(ClickTask, &click, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return click.done; }));
    }
    void SetField(int32_t id, const char* text) { Dialog()->SetEditTextById(id, AutoString(Text(text))); }

    MemoryFileSystem* fs = nullptr;
    OpenRun run{};
    std::vector<PressRun*> presses;
};

TEST_F(CopyDialogWindowTest, CopyAndMoveCarryTheTreeAndCloseTheDialog) {
    ASSERT_TRUE(Open("M:\\src", "M:\\dst"));
    EXPECT_EQ("M:\\src", Str(AutoString(Dialog()->GetEditTextById(kCopySourceField))));
    EXPECT_EQ("M:\\dst", Str(AutoString(Dialog()->GetEditTextById(kCopyTargetField))));
    Press(kCopyButton);
    EXPECT_EQ(nullptr, Dialog()) << "a finished copy closes the dialog";
    EXPECT_EQ("alpha", fs->FileBytes("\\dst\\src\\a.txt"));
    EXPECT_EQ("beta", fs->FileBytes("\\dst\\src\\sub\\b.txt"));
    EXPECT_EQ("alpha", fs->FileBytes("\\src\\a.txt"));

    fs->AddDirectory("\\moved");
    ASSERT_TRUE(Open("M:\\src", "M:\\moved", true));
    Press(kMoveButton);
    EXPECT_EQ(nullptr, Dialog());
    EXPECT_EQ("beta", fs->FileBytes("\\moved\\src\\sub\\b.txt"));
    EXPECT_FALSE(fs->Exists("\\src\\a.txt")) << "a move leaves no source";
    EXPECT_TRUE(g_Asked.empty()) << "nothing to ask on a free target";
}

// A full image asks for another target. Cancelled, the dialog comes back
// and the target the dialog released is not released again; chosen, the
// run goes on into the new target and ends.
TEST_F(CopyDialogWindowTest, AFullTargetAsksForAnotherAndReleasesOnlyATargetStillHeld) {
    MemoryFileSystem* image = MemoryFileSystem::Create("N:", 1, true);
    image->SetKindForTest(kFsKindDiskImage);
    image->AddDirectory("\\dst");
    image->SetSpace(2, 1474560);
    g_OpenTargetDirectoryDialog = ChooseOrCancelTarget;
    for (const char* next : {static_cast<const char*>(nullptr), "M:"}) {
        g_NextTarget = next;
        g_TargetDialogCalls = 0;
        g_Asked.clear();
        const int32_t imageReferences = image->GetReferenceCount();
        ASSERT_TRUE(Open("M:\\src", "N:\\dst"));
        Press(kCopyButton);
        EXPECT_EQ(1, g_TargetDialogCalls);
        EXPECT_EQ(imageReferences, image->GetReferenceCount()) << "one release of the image, by its dialog";
        if (!next) {
            ASSERT_NE(nullptr, Dialog()) << "cancelled: the dialog comes back";
            EXPECT_TRUE(IsWindowVisible(Dialog()->GetHandle())) << "and shows again";
            Press(kCopyCancelButton);
        } else {
            EXPECT_EQ(nullptr, Dialog()) << "the resumed run ends";
            EXPECT_EQ("alpha", fs->FileBytes("\\dst\\src\\a.txt"));
            EXPECT_EQ("beta", fs->FileBytes("\\dst\\src\\sub\\b.txt"));
        }
        EXPECT_EQ(kTextNotEnoughSpace, g_Asked.empty() ? 0 : g_Asked[0]);
    }
}

// Files from a CD-ROM drive are read-only: the start asks whether the
// copies lose the attribute, unless the read-only button already clears it.
TEST_F(CopyDialogWindowTest, ACdRomSourceAsksToClearReadOnlyUnlessTheButtonClearsIt) {
    constexpr uint32_t kReadOnly = 0x01;
    struct Case {
        const char* what;
        const char* target;  // a fresh directory of M: each
        int clicks;  // on the read-only button: one click clears
        int32_t answer;
        bool asked;
        bool copyReadOnly;
    } cases[] = {
        {"asked, yes", "\\yes", 0, 1, true, false},
        {"asked, no", "\\no", 0, 2, true, true},
        {"button clears", "\\clear", 1, 2, false, false},
    };
    g_DriveSeam.getDriveType = CdRomDriveD;
    MemoryFileSystem* cd = MemoryFileSystem::Create("D:", 1, true);
    cd->AddDirectory("\\disc");
    cd->AddFile("\\disc\\r.txt", "read only", 0x21);
    for (const Case& c : cases) {
        g_Asked.clear();
        g_CdRomAnswer = c.answer;
        fs->AddDirectory(c.target);
        const std::string target = std::string("M:") + c.target;
        const std::string copy = std::string(c.target) + "\\disc\\r.txt";
        ASSERT_TRUE(Open("D:\\disc", target.c_str()));
        for (int i = 0; i < c.clicks; ++i) Click(kCopyFirstAttributeButton);
        Press(kCopyButton);
        ASSERT_EQ(nullptr, Dialog()) << c.what << " " << (g_Asked.empty() ? 0 : g_Asked.back());
        EXPECT_EQ(c.asked, !g_Asked.empty() && g_Asked[0] == kTextReadOnlyCdRom) << c.what;
        ASSERT_EQ("read only", fs->FileBytes(copy.c_str())) << c.what;
        EXPECT_EQ(c.copyReadOnly, (fs->StoredAttributes(copy.c_str()) & kReadOnly) != 0) << c.what;
    }
}

// With the source path part rebuilt, the directory of the source comes
// below the target: the part offered is the source's directory.
TEST_F(CopyDialogWindowTest, APartOfTheSourcePathIsRebuiltBelowTheTarget) {
    g_ChooseSourcePathPart = RecordPathPart;
    ASSERT_TRUE(Open("M:\\src\\sub", "M:\\dst"));
    Dialog()->SetCheckById(11, 1);
    Press(kCopyButton);
    EXPECT_EQ(nullptr, Dialog());
    EXPECT_EQ("\\src", g_OfferedPart);
    EXPECT_EQ("beta", fs->FileBytes("\\dst\\src\\sub\\b.txt"));
}

// What a drop sets depends on the area and the item: the pattern area
// takes a name, elsewhere a directory or a container becomes the target and
// a plain file gives its name to the pattern and its directory to the
// target.
TEST_F(CopyDialogWindowTest, ADropFillsTheFieldOfItsAreaAndItem) {
    constexpr int32_t kWindowArea = -1;
    struct Case {
        int32_t area;
        int32_t kind;
        int32_t mode;
        const char* path;
        const char* target;
        const char* pattern;
    } cases[] = {
        {kCopyPatternField, kDragFile, kPathIsFile, "M:\\src\\a.txt", "M:\\dst", "a.txt"},
        {kWindowArea, kDragDirectory, kPathIsDirectory, "M:\\other", "M:\\other", "*.*"},
        {kCopyTargetField, kDragFile, kPathIsFile, "M:\\pack.zip", "M:\\pack.zip:", "*.*"},
        {kWindowArea, kDragFile, kPathIsFile, "M:\\src\\sub\\b.txt", "M:\\src\\sub", "b.txt"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open("M:\\src", "M:\\dst"));
        AutoString path(Text(c.path));
        DropRun drop{run.dialog, DragItem{&path.Get(), 0, 0, c.kind, c.area, c.mode}, false};
        CreateTask(DropTask, &drop, kTaskOrdinary);
        ASSERT_TRUE(SettleUntil([&] { return drop.done; }));
        EXPECT_EQ(c.target, Str(AutoString(Dialog()->GetEditTextById(kCopyTargetField)))) << c.path;
        EXPECT_EQ(c.pattern, Str(AutoString(Dialog()->GetEditTextById(kCopyPatternField)))) << c.path;
        Press(kCopyCancelButton);
    }
}

TEST_F(CopyDialogWindowTest, ABadPatternOrTargetIsRefusedAndTheDialogStays) {
    struct Case {
        const char* pattern;
        const char* target;
        int32_t textId;
    } cases[] = {
        {"a|b", "M:\\dst", kTextBadPattern},
        {"*.*", "relative\\dir", kTextBadTarget},
    };
    ASSERT_TRUE(Open("M:\\src", "M:\\dst"));
    for (const Case& c : cases) {
        g_Asked.clear();
        SetField(kCopyPatternField, c.pattern);
        SetField(kCopyTargetField, c.target);
        Press(kCopyButton);
        ASSERT_NE(nullptr, Dialog()) << c.pattern << " " << c.target;
        EXPECT_EQ(std::vector<int32_t>({c.textId}), g_Asked) << c.pattern << " " << c.target;
    }
    EXPECT_TRUE(fs->Names("\\dst").empty()) << "nothing started";
}

TEST_F(CopyDialogWindowTest, TheFirstStartButtonMadeIsTheDefaultButton) {
    ASSERT_TRUE(Open("M:\\src", "M:\\dst", false));
    EXPECT_EQ(kCopyButton, Dialog()->GetDefaultButton());
    Press(kCopyCancelButton);
    ASSERT_TRUE(Open("M:\\src", "M:\\dst", true));
    EXPECT_EQ(kMoveButton, Dialog()->GetDefaultButton());
}

TEST_F(CopyDialogWindowTest, PropertiesModeSavesTheOptionsAndTheAttributeWord) {
    CreateConfigSection(AutoString(Text(kSection)));
    ASSERT_TRUE(Open("", "", false, true, kSection));
    EXPECT_EQ(nullptr, Dialog()->FindControlById(kMoveButton)) << "properties mode has no move button";
    SetField(kCopyTargetField, "C:\\SAVED");
    Dialog()->SetCheckById(14, 1);  // ask for every file
    Press(kCopyButton);
    EXPECT_EQ(nullptr, Dialog()) << "OK closes the dialog";
    AutoString section(Text(kSection));
    EXPECT_EQ(1, ReadConfigBool(section, AutoString(Text("Fragen"))));
    EXPECT_EQ(0, ReadConfigBool(section, AutoString(Text("Sammeln"))));
    EXPECT_EQ("C:\\SAVED", Str(AutoString(ReadConfigString(section, AutoString(Text("Target"))))));
    EXPECT_EQ(0, ReadConfigInt(section, AutoString(Text("AttributeChanges")), INT32_MIN, INT32_MAX));
    EXPECT_EQ(kErrNone, TakeTaskError(1)) << "the attribute word is written";
}

}  // namespace
