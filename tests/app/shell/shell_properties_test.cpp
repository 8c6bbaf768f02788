// The Properties command as the command runner runs it, in a task of its
// own, with a recorder in the shell-hook library's entries: what request
// the library is handed, and the refusal of items of two folders.
#include "app/shell/shell_properties.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command_runner.h"
#include "app/shell/shell_install.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/drawn_text.h"
#include "ui/boxes/message_box.h"
#include "ui/input/drag_item.h"
#include "ui/startup/shell_hook_library.h"

namespace {

constexpr int kTextItemsOfTwoFolders = 1916;
constexpr int32_t kLastBoxButton = 0;
constexpr int32_t kPropertiesKind = 28;
constexpr int32_t kMyComputer = 17;

struct MenuRequest {
    int32_t csidl;
    std::string verb;
    std::string items;
    bool operator==(const MenuRequest& other) const {
        return csidl == other.csidl && verb == other.verb && items == other.items;
    }
};
// Item lists contain NUL characters, which would be invisible in a failure message, so each is
// printed as '|': "C:\", NUL shows as [C:\|].
std::ostream& operator<<(std::ostream& out, const MenuRequest& request) {
    std::string shown;
    for (char c : request.items) shown += c ? std::string(1, c) : std::string("|");
    return out << request.csidl << " " << request.verb << " [" << shown << "]";
}

std::vector<MenuRequest> g_Requests;

void WINAPI RecordMenuCommand(int32_t csidl, const char* verb, const char* items, int32_t itemsLength) {
    // The explicit length keeps the embedded NULs; building the string from the pointer alone
    // would stop after the first item.
    g_Requests.push_back({csidl, verb, std::string(items, size_t(itemsLength))});
}

std::string LongName(size_t length) { return std::string(length, 'n'); }

// One run of the command's body in a task, as the runner gives it one.
struct PropertiesRun {
    std::vector<std::string> paths;
    bool done = false;
};

// Appending at Count() keeps the order of the paths, which the expected item lists depend on. The
// done flag is set last, once the list is freed and the task error cleared, so a test that sees it
// may let the run object go.
void ShowPathsTask(void* argument) {
    auto* run = static_cast<PropertiesRun*>(argument);
    CountedList* list = NewCountedList();
    for (const std::string& path : run->paths) list->InsertAt(NewStringFromCStr(path.c_str()), list->Count());
    ShowPropertiesOfPaths(*list);
    DeleteStringList(list);
    SetTaskError(kErrNone);
    run->done = true;
}

class ShellPropertiesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        GetText(0);
        g_Requests.clear();
        ResetShellHookLibrary();
        ResetCommandTargets();
        InstallShellNamespace();
        // The recorder goes in after the reset and the namespace installation, so neither can
        // displace it, and requests end in g_Requests instead of opening a real property sheet.
        g_ShellHookLibrary.invokeMenuCommand = RecordMenuCommand;
    }
    void TearDown() override {
        // A test that stopped early may leave a box open with its task waiting on it; answering it
        // comes before the hooks and targets are reset.
        if (WindowBase* box = OpenBox()) Answer(box);
        ResetShellHookLibrary();
        ResetCommandTargets();
        WindowTest::TearDown();
    }

    // The window list is circular with g_WindowList as its head, so reaching the head again means
    // no window carries the box title. The first match is returned.
    static WindowBase* OpenBox() {
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
            if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) return link->window;
        return nullptr;
    }
    // Acts as a click on the box's button: the event is delivered while the window is locked by
    // its serial. Settle then lets the waiting task continue, so callers should not use the box
    // pointer afterwards.
    static void Answer(WindowBase* box) {
        const WindowSerialId serial = box->GetId();
        ASSERT_EQ(box, LockWindowBySerial(serial));
        box->OnEvent(ControlEvent{0, 0, kLastBoxButton, 0});
        UnlockWindowBySerial(serial);
        SetTaskError(kErrNone);
        Settle();
    }
    // Runs the body on the paths until it ends or a box asks.
    void Run(PropertiesRun& run) {
        CreateTask(ShowPathsTask, &run, kTaskOrdinary);
        // A refusal leaves the task waiting inside its box with done still false, so waiting for
        // done alone would not be enough. Callers check which of the two happened.
        ASSERT_TRUE(SettleUntil([&] { return run.done || OpenBox() != nullptr; }));
    }
};

TEST_F(ShellPropertiesTest, ItemsOfOneFolderGoToTheLibraryAsOneRequest) {
    struct Case {
        std::vector<std::string> paths;
        std::string items;
    };
    // The first item is a full path with a trailing backslash, later ones are bare names, and each
    // ends in NUL. The three-file case counts 11+1, 7+1 and 3+1 characters, 24 in all. Its
    // "c:\a\SUB" shows that folders are compared without regard to case. The explicit lengths keep
    // the NULs in the expected strings.
    const Case cases[] = {
        {{"C:\\A\\B.TXT"}, std::string("C:\\A\\B.TXT\\\0", 12)},
        {{"C:\\A\\B.TXT", "C:\\A\\C D.TXT", "c:\\a\\SUB"}, std::string("C:\\A\\B.TXT\\\0C D.TXT\0SUB\0", 24)},
        // A drive root gets its one backslash.
        {{"C:"}, std::string("C:\\\0", 4)},
        {{"C:\\"}, std::string("C:\\\0", 4)},
        // The longest name the shell takes whole.
        {{"C:\\A\\B", "C:\\A\\" + LongName(259)}, "C:\\A\\B\\" + std::string(1, '\0') + LongName(259) + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.back());
        g_Requests.clear();
        PropertiesRun run{c.paths};
        Run(run);
        ASSERT_TRUE(run.done) << "a box opened";
        EXPECT_EQ(nullptr, OpenBox());
        EXPECT_EQ((std::vector<MenuRequest>{{kMyComputer, "properties", c.items}}), g_Requests);
    }
}

TEST_F(ShellPropertiesTest, ItemsOfTwoFoldersAreRefusedWithTheMessage) {
    // A subfolder of the first item's folder counts as another folder, and so does the same name
    // on another drive.
    const std::vector<std::string> cases[] = {
        {"C:\\A\\B.TXT", "C:\\B\\C.TXT"},
        {"C:\\A\\B.TXT", "C:\\A\\SUB\\C.TXT"},
        {"C:\\A", "D:\\A"},
    };
    for (const std::vector<std::string>& paths : cases) {
        SCOPED_TRACE(paths.back());
        PropertiesRun run{paths};
        Run(run);
        WindowBase* box = OpenBox();
        ASSERT_NE(nullptr, box);
        EXPECT_NE(std::string::npos, DrawnText(*box).find(Str(GetText(kTextItemsOfTwoFolders)))) << DrawnText(*box);
        Answer(box);
        // The task still holds a pointer to run, which dies at the end of this pass, so the body
        // must finish first.
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
    }
    // Checked once after the loop: SetUp emptied the list and nothing clears it between cases, so
    // a request from any case would show here.
    EXPECT_TRUE(g_Requests.empty());
}

TEST_F(ShellPropertiesTest, NamesTheShellWouldCutAreNeverSent) {
    // 260 characters is one more than the longest name accepted above. The second case puts the
    // long name in the middle of the path, so parent folders count too. The third shows that one
    // name too long drops the whole request, including the item that fits.
    const std::vector<std::string> cases[] = {
        {"C:\\A\\" + LongName(260)},
        {"C:\\" + LongName(300) + "\\B.TXT"},
        {"C:\\A\\B.TXT", "C:\\A\\" + LongName(260)},
    };
    for (const std::vector<std::string>& paths : cases) {
        SCOPED_TRACE(paths.back().size());
        PropertiesRun run{paths};
        Run(run);
        ASSERT_TRUE(run.done) << "a box opened";
        // Unlike items of two folders, these are dropped without a message.
        EXPECT_EQ(nullptr, OpenBox());
    }
    EXPECT_TRUE(g_Requests.empty());
}

TEST_F(ShellPropertiesTest, TheCommandAsksForMyComputerOrItsOperand) {
    struct Case {
        std::string operand;
        int32_t mode;
        std::string items;
    };
    // File and directory operands both get the trailing backslash: "C:\A\SUB\" is 9 characters and
    // its NUL makes 10.
    const Case cases[] = {
        // No operand: My Computer's own sheet, its item list one NUL.
        {"", kPathIsFile, std::string(1, '\0')},
        {"C:\\A\\B.TXT", kPathIsFile, std::string("C:\\A\\B.TXT\\\0", 12)},
        {"C:\\A\\SUB", kPathIsDirectory, std::string("C:\\A\\SUB\\\0", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        g_Requests.clear();
        RunNewCommand(kPropertiesKind, Text(c.operand), c.mode, SharedEmptyText());
        // The runner creates the task itself, so there is no done flag to watch. Waiting for a box
        // as well ends the wait on a refusal, and the comparison below then fails on the empty
        // list. The extra Settle gives the command time to finish, so a second request would be
        // caught too.
        ASSERT_TRUE(SettleUntil([] { return !g_Requests.empty() || OpenBox() != nullptr; }));
        Settle();
        EXPECT_EQ((std::vector<MenuRequest>{{kMyComputer, "properties", c.items}}), g_Requests);
    }
}

}  // namespace
