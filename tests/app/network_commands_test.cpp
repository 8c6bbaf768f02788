// The network items of the main window's system menu: the network library
// is kept only with all five of its functions, each dialog runs on its own
// thread under a hidden "NetParent" owner while the modal activity holds the
// program's windows back, and the no-network message shows when the system
// reports no network or no dialog was offered. The companion programs run
// as Execute Commands.
#include "app/network/network_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/commands/system_menu_commands.h"
#include "app/network/network_dialog_job.h"
#include "app/network/network_library.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_detection.h"
#include "tests/ui/ui_test_support.h"
#include "ui/boxes/message_box.h"

namespace {

// Bounds the scripted dialog's wait for its release as well as each PumpUntil loop, so a signal
// that doesn't come ends the wait after 30 seconds instead of stopping the test run.
constexpr DWORD kHangGuardMs = 30000;
constexpr int kTextNetworkActivity = 1740;

// What the library access hands out: the real library, or none, and which
// function names it withholds.
struct LibraryStub {
    bool loads = true;
    std::string withheld;
    std::vector<std::string> loaded, freed;
};
LibraryStub g_Library;

// The name is recorded before the outcome is decided, so a refused load counts as an attempt too.
// The tests read loaded.size() as the number of attempts.
HMODULE StubLoad(const char* name) {
    g_Library.loaded.push_back(name);
    return g_Library.loads ? LoadLibraryA(name) : nullptr;
}
// Only the withheld name is refused; the others resolve from the real library. One missing
// function is thus enough to test whether the whole library is turned down.
FARPROC StubBind(HMODULE library, const char* name) {
    return g_Library.withheld == name ? nullptr : GetProcAddress(library, name);
}
// The path has to be read before FreeLibrary, because afterwards the handle may no longer stand
// for a loaded module.
BOOL StubFree(HMODULE library) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(library, path, sizeof(path));
    g_Library.freed.push_back(path);
    return FreeLibrary(library);
}

// The size check comes first, since a text shorter than the ending would put the compare pointer
// before its start. With "\\mpr.dll" the last 8 characters are compared, and the leading backslash
// makes the whole file name match, not just its tail.
bool EndsWithNoCase(const std::string& text, const char* end) {
    const size_t length = strlen(end);
    return text.size() >= length && lstrcmpiA(text.c_str() + text.size() - length, end) == 0;
}

// The dialog as the replaced entry sees it; it holds the dialog open until
// the test lets it answer.
struct DialogScript {
    DWORD answer = NO_ERROR;
    HANDLE entered = nullptr;
    HANDLE release = nullptr;
    int calls = 0;
    bool connect = false;
    DWORD resourceType = 0;
    HWND owner = nullptr;
};
DialogScript g_Dialog;

// Runs on the dialog's thread. The fields are filled before entered is signalled, so a test that
// has waited for that event reads finished values. The call then blocks, which gives the test time
// to look at the owner window and the activity while the dialog counts as open.
DWORD ScriptedDialog(bool connect, HWND owner, DWORD resourceType) {
    ++g_Dialog.calls;
    g_Dialog.connect = connect;
    g_Dialog.resourceType = resourceType;
    g_Dialog.owner = owner;
    SetEvent(g_Dialog.entered);
    WaitForSingleObject(g_Dialog.release, kHangGuardMs);
    return g_Dialog.answer;
}

class StandInMainMenu : public WindowBase {
public:
    StandInMainMenu() : WindowBase(10, 200, 200, 40, nullptr, kStyleAllDesktops, kIconDialog, kNoHelpContext, 0) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};
// Read through MainMenu() at each call, so a test can take the main menu away by clearing this
// pointer and leave the upcall installed.
WindowBase* g_MainMenu;
WindowBase* MainMenu() { return g_MainMenu; }

std::vector<std::string> g_Commands;
// Flattens a command into "kind path|mode|key=value;key=value" so that a test can compare it as
// one string. The first pair follows a bar and later ones a semicolon: kind 14 with an empty path,
// mode -1 and two parameters gives "14 |-1|Flags=FFFFFFFFT;Program=ORDER.EXE".
void RecordCommand(const Command& command) {
    std::string line = std::to_string(command.kind) + " " + command.path.CStr() + "|" + std::to_string(command.mode);
    for (int32_t i = 0; i < command.parameters.count; ++i) {
        const auto* pair = static_cast<const ConfigPair*>(command.parameters.items[i]);
        line += std::string(i ? ";" : "|") + pair->key.CStr() + "=" + pair->value.CStr();
    }
    g_Commands.push_back(line);
}
void RecordRunDialog(const CommandOperands& operands) {
    g_Commands.push_back("runProgramDialog " + std::to_string(operands.kind));
}

// A task entry takes one pointer, so the menu id travels inside it and is unpacked by way of
// intptr_t, the integer type as wide as a pointer.
void ShowDialogTask(void* menuId) { ShowNetworkDialog(static_cast<int32_t>(reinterpret_cast<intptr_t>(menuId))); }

class NetworkCommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        ResetCommandTargets();
        ResetDriveSeam();
        ConnectSystemMenuToRunner();
        ConnectNetworkCommands();
        // The recorders go in after ResetCommandTargets and the two Connect calls, so that none of
        // these can replace them.
        g_CommandTargets.accepted = RecordCommand;
        g_CommandTargets.runProgramDialog = RecordRunDialog;
        g_Commands.clear();
        g_Library = LibraryStub{};
        // Done before the stubs are installed, so that letting go of a library from earlier
        // doesn't show up in g_Library.freed.
        FreeNetworkLibrary();
        SetNetworkLibraryAccessForTesting({StubLoad, StubBind, StubFree});
        g_Dialog = DialogScript{};
        // Both events reset themselves when a wait succeeds. One signal therefore lets one dialog
        // through, and a test can run several dialogs in turn with the same pair.
        g_Dialog.entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        g_Dialog.release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        SetNetworkDialogCallForTesting(ScriptedDialog);
        g_MainMenu = new StandInMainMenu;
        g_UiUpcalls.mainMenuWindow = MainMenu;
        Settle();
    }
    void TearDown() override {
        // Lets a dialog go that is still waiting because an assertion ended the test early. Settle
        // then gives its thread the chance to finish before the stubs are removed and the events
        // closed.
        SetEvent(g_Dialog.release);
        Settle();
        g_MainMenu = nullptr;
        // Comes before the access is put back, so the library is released through the same
        // functions that loaded it.
        FreeNetworkLibrary();
        SetNetworkLibraryAccessForTesting({});
        SetNetworkDialogCallForTesting(nullptr);
        CloseHandle(g_Dialog.entered);
        CloseHandle(g_Dialog.release);
        ResetDriveSeam();
        ResetCommandTargets();
        FreeConfigStore();
        WindowTest::TearDown();
    }

    // Keeps tasks and messages going until the condition holds or the guard
    // against a hang runs out.
    template <typename Condition>
    static bool PumpUntil(Condition condition) {
        const DWORD start = GetTickCount();
        // The condition is tested before any pumping and not again once it has held. Conditions
        // with a side effect, such as a wait that uses up an event, are therefore fine here.
        while (!condition()) {
            // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0
            // and a present count of 0x10 give 0x20, or 32 ms.
            if (GetTickCount() - start > kHangGuardMs) return false;
            Settle();
        }
        return true;
    }

    // The visible box window, if one is open (the hidden blocker carries the
    // same title).
    static WindowBase* VisibleBox() {
        // The list is a ring with g_WindowList as its head, so the walk ends on coming back to the
        // head, at once if there are no windows.
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            WindowBase* window = link->window;
            if (window->GetTitle().Equals(GetText(kTextBoxTitle)) && IsWindowVisible(window->GetHandle()))
                return window;
        }
        return nullptr;
    }

    // Waits until the network task is done or asks with a box; answers the
    // box with OK. True when a box was shown.
    static bool FinishAndAnswerBox() {
        EXPECT_TRUE(PumpUntil([] { return TaskCount() <= 1 || VisibleBox() != nullptr; }));
        WindowBase* box = VisibleBox();
        if (box) {
            // The serial is taken before the answer, since the box may be gone once OnEvent
            // returns. From there on the pointer serves only for the null test in the result.
            const WindowSerialId serial = box->GetId();
            EXPECT_EQ(box, LockWindowBySerial(serial));
            box->OnEvent(ControlEvent{0, 0, 0, 0});
            UnlockWindowBySerial(serial);
        }
        EXPECT_TRUE(PumpUntil([] { return TaskCount() <= 1; }));
        return box != nullptr;
    }

    static void Choose(UINT id) { SendMessageA(g_MainWindow, WM_SYSCOMMAND, id, 0); }
};

TEST_F(NetworkCommandsTest, WithoutAUsableLibraryOrMainMenuNothingShows) {
    // The last column tells the order of the checks: a missing main menu stops the command before
    // the library is even tried, while an incomplete library costs one load.
    const struct {
        const char* what;
        bool loads;
        const char* withheld;
        bool mainMenu;
        size_t loadAttempts;
    } cases[] = {
        {"no library", false, "", true, 1},
        {"no connection dialog", true, "WNetConnectionDialog", true, 1},
        {"no close of an enumeration", true, "WNetCloseEnum", true, 1},
        {"no main menu window", true, "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreeNetworkLibrary();
        g_Library = LibraryStub{c.loads, c.withheld, {}, {}};
        g_MainMenu = c.mainMenu ? g_MainMenu : nullptr;
        const size_t windowsBefore = [] {
            size_t count = 0;
            for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++count;
            return count;
        }();
        Choose(kNetworkConnectDrive);
        EXPECT_FALSE(FinishAndAnswerBox()) << "no message";
        EXPECT_EQ(0, g_Dialog.calls);
        EXPECT_EQ(c.loadAttempts, g_Library.loaded.size());
        size_t windowsAfter = 0;
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++windowsAfter;
        EXPECT_EQ(windowsBefore, windowsAfter) << "no blocker left";
        if (!c.mainMenu) g_MainMenu = new StandInMainMenu;
    }
}

TEST_F(NetworkCommandsTest, ALibraryLackingOneFunctionIsNotKept) {
    g_Library.withheld = "WNetEnumResourceA";
    EXPECT_FALSE(LoadNetworkLibrary());
    ASSERT_EQ(1u, g_Library.freed.size()) << "freed again at once";
    EXPECT_TRUE(EndsWithNoCase(g_Library.freed[0], "\\mpr.dll")) << g_Library.freed[0];
    // With the library dropped, the wrapper itself answers ERROR_NO_NETWORK instead of calling
    // through a stale pointer.
    EXPECT_EQ(DWORD(ERROR_NO_NETWORK), NetworkCloseEnum(nullptr)) << "nothing bound";
    EXPECT_FALSE(LoadNetworkLibrary()) << "tried again, not remembered as loaded";
    EXPECT_EQ(2u, g_Library.loaded.size());

    g_Library.withheld.clear();
    EXPECT_TRUE(LoadNetworkLibrary());
    EXPECT_TRUE(LoadNetworkLibrary());
    EXPECT_EQ(3u, g_Library.loaded.size()) << "kept once complete";
    EXPECT_EQ("MPR.DLL", g_Library.loaded[0]) << "by name";
    FreeNetworkLibrary();
    FreeNetworkLibrary();
    // Two frees come from the incomplete loads and one from the first FreeNetworkLibrary; the
    // second call finds nothing to free.
    EXPECT_EQ(3u, g_Library.freed.size()) << "freed once at the end";
}

TEST_F(NetworkCommandsTest, EachDialogRunsUnderAHiddenOwnerWhileTheActivityHoldsTheWindows) {
    const struct {
        UINT id;
        bool connect;
        DWORD resourceType;
        // Only ERROR_NO_NETWORK brings up the message; a cancelled dialog ends as quietly as a
        // successful one.
        DWORD answer;
        bool message;
    } cases[] = {
        {kNetworkConnectDrive, true, RESOURCETYPE_DISK, NO_ERROR, false},
        {kNetworkDisconnectDrive, false, RESOURCETYPE_DISK, ERROR_NO_NETWORK, true},
        {kNetworkConnectPrinter, true, RESOURCETYPE_PRINT, ERROR_CANCELLED, false},
        {kNetworkDisconnectPrinter, false, RESOURCETYPE_PRINT, NO_ERROR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " answering " << c.answer);
        g_Dialog.calls = 0;
        // The answer has to be set before the menu item is chosen, because from then on the
        // dialog's thread may read it.
        g_Dialog.answer = c.answer;
        Choose(c.id);
        ASSERT_TRUE(PumpUntil([] { return WaitForSingleObject(g_Dialog.entered, 0) == WAIT_OBJECT_0; }));

        // While the dialog runs.
        EXPECT_EQ(c.connect, g_Dialog.connect);
        EXPECT_EQ(c.resourceType, g_Dialog.resourceType);
        HWND parent = FindWindowA("VEL_POPUP", kNetworkParentTitle);
        ASSERT_NE(nullptr, parent);
        EXPECT_EQ(parent, g_Dialog.owner);
        EXPECT_NE(GetCurrentThreadId(), GetWindowThreadProcessId(parent, nullptr)) << "on a thread of its own";
        EXPECT_FALSE(IsWindowVisible(parent));
        RECT frame = {};
        GetWindowRect(parent, &frame);
        EXPECT_EQ(16000, frame.left);
        EXPECT_EQ(16000, frame.top);
        EXPECT_EQ(200, frame.right - frame.left);
        EXPECT_EQ(200, frame.bottom - frame.top);
        int busy = 0;
        RcString* name = nullptr;
        int32_t owner = -1;
        EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
        ASSERT_NE(nullptr, name);
        EXPECT_STREQ(GetText(kTextNetworkActivity).CStr(), name->CStr());
        // The name was handed out for the caller to delete.
        DeleteString(name);
        WindowBase* blocker = FindWindowBySerial(owner);
        ASSERT_NE(nullptr, blocker) << "the activity belongs to the blocker";
        EXPECT_FALSE(IsWindowVisible(blocker->GetHandle()));
        EXPECT_TRUE(blocker->GetTitle().Equals(GetText(kTextBoxTitle)));

        // The checks on the owner window and the blocker stand before this line, since both go
        // away once the dialog returns.
        SetEvent(g_Dialog.release);
        EXPECT_EQ(c.message, FinishAndAnswerBox());
        EXPECT_EQ(1, g_Dialog.calls);
        EXPECT_EQ(nullptr, FindWindowA("VEL_POPUP", kNetworkParentTitle)) << "the owner is destroyed";
        EXPECT_FALSE(ModalActivityOpen());
        EXPECT_EQ(nullptr, FindWindowBySerial(owner)) << "the blocker is closed";
    }
}

TEST_F(NetworkCommandsTest, AnIdOutsideTheTableOffersNoDialogAndShowsTheMessage) {
    // The job's result starts as "not offered", whatever the record held.
    NetworkDialogJob job = {29008, NO_ERROR};
    RunNetworkDialogJob(&job);
    EXPECT_EQ(kNetworkDialogNotOffered, job.result);
    EXPECT_EQ(0, g_Dialog.calls);
    EXPECT_EQ(nullptr, FindWindowA("VEL_POPUP", kNetworkParentTitle));

    // Now the same id takes the whole path through ShowNetworkDialog, on a task that can wait for
    // the box to be answered.
    CreateTask(ShowDialogTask, reinterpret_cast<void*>(intptr_t{29008}), kTaskOrdinary);
    EXPECT_TRUE(FinishAndAnswerBox()) << "the no-network message";
    EXPECT_EQ(0, g_Dialog.calls);
    EXPECT_FALSE(ModalActivityOpen());
}

TEST_F(NetworkCommandsTest, TheDriveNamesUseTheSameLibrary) {
    g_Library.loads = false;
    AutoString name(GetNetworkDriveName(2));
    // A failed load gives an empty string, not null, and isn't remembered: the next call loads
    // again, which makes the count 2.
    EXPECT_TRUE(name->IsEmpty());
    EXPECT_EQ(1u, g_Library.loaded.size());
    g_Library.loads = true;
    AutoString again(GetNetworkDriveName(2));
    EXPECT_TRUE(again->IsEmpty()) << "Wine's provider knows no network";
    EXPECT_EQ(2u, g_Library.loaded.size());
    ASSERT_TRUE(LoadNetworkLibrary());
    EXPECT_EQ(2u, g_Library.loaded.size()) << "the dialogs find it loaded";
}

TEST_F(NetworkCommandsTest, CompanionProgramsRunAsExecuteCommands) {
    const struct {
        UINT id;
        const char* program;
    } cases[] = {{28880, "MANDREX.EXE"}, {29024, "ORDER.EXE"}};
    for (const auto& c : cases) {
        g_Commands.clear();
        Choose(c.id);
        Settle();
        // The path stays empty and the program name travels as a parameter. The order matters too:
        // the command is recorded first, then the run dialog's target is called.
        EXPECT_EQ(std::vector<std::string>({std::string("14 |-1|Flags=FFFFFFFFT;Program=") + c.program,
                                            "runProgramDialog 14"}),
                  g_Commands)
            << c.id;
    }
}

}  // namespace
