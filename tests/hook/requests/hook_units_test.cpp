// The library's taskbar-side units run in one process: the handles a
// request may carry, the capture's message handling and its application-bar
// probe, the list of top windows and the drop source's answers.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hook/taskbar/desktop_capture.h"
#include "hook/taskbar/drag_feedback.h"
#include "hook/taskbar/drop_source.h"
#include "hook/hook_install.h"
#include "hook/requests/received_mapping.h"
#include "hook/shared_section.h"
#include "hook/taskbar/shell_cursors.h"
#include "hook/velwin32.h"

namespace {

// Only an upper bound: PumpUntil returns as soon as its condition holds, so a long limit costs
// time only in a test that is going to fail.
constexpr DWORD kPatienceMs = 20000;

// Dispatches messages until the condition holds; false only on a hang.
template <typename Condition>
bool PumpUntil(Condition condition) {
    // The difference of two unsigned tick counts stays right when GetTickCount wraps to zero
    // during the wait.
    const DWORD start = GetTickCount();
    // The condition is asked before anything is dispatched. One that holds already leaves the
    // queue untouched, and one that reads messages itself, as in DropsBeforeMarker, gets them
    // before the loop below can dispatch them.
    while (!condition()) {
        if (GetTickCount() - start > kPatienceMs) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // A change of the foreground window or of the z-order need not put a message in this
        // thread's queue, so the wait ends after 50 ms at the latest and the condition is asked
        // again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}

// Tells whether the value names some open handle, not which object it names. A closed value can be
// given out again, so callers ask right after the step that may have closed it, before anything
// else opens a handle.
bool HandleIsOpen(HANDLE handle) {
    DWORD flags;
    return GetHandleInformation(handle, &flags) != 0;
}

// Makes an unnamed section backed by the paging file and filled with zeros. The caller owns the
// handle until a ReceivedMapping or the hook takes it over. Views of it come in whole pages, so
// 4096 bytes give exactly one page.
HANDLE Section(DWORD bytes) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr);
}

TEST(ReceivedMapping, MapsAndClosesOnlySectionsOfTheDeclaredSize) {
    char tempPath[MAX_PATH];
    char filePath[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(MAX_PATH, tempPath));
    // With 0 as the unique number the call also creates the file, empty, which is why the table
    // below can open it with OPEN_EXISTING.
    ASSERT_TRUE(GetTempFileNameA(tempPath, "vrm", 0, filePath));
    struct Case {
        const char* what;
        HANDLE handle;
        uint64_t asked;
        bool mapped;
        bool closed;
    };
    // All five handles are opened while the table is built, before any case closes one, so no
    // later entry can take over the value of a closed section and make it look open.
    const Case cases[] = {
        {"a section of the declared size", Section(4096), 4096, true, true},
        {"a section smaller than declared", Section(4096), 3 * 4096, false, true},
        {"a section whose size failed its bounds", Section(4096), 0, false, true},
        {"an event", CreateEventA(nullptr, TRUE, FALSE, nullptr), 4096, false, false},
        {"a file", CreateFileA(filePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), 16,
         false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.handle && c.handle != INVALID_HANDLE_VALUE) << c.what;
        {
            // The inner block destroys the mapping before the handle is looked at: what counts is
            // the state after the destructor. A section must be closed even when Map returned
            // null, while a handle of another type must survive both.
            ReceivedMapping received(c.handle);
            EXPECT_EQ(received.Map(c.asked) != nullptr, c.mapped) << c.what;
        }
        EXPECT_EQ(!HandleIsOpen(c.handle), c.closed) << c.what;
        // Handles that were rightly left open belong to the test. The file was opened without
        // sharing, so DeleteFileA below works only once its handle is closed here.
        if (HandleIsOpen(c.handle)) CloseHandle(c.handle);
    }
    DeleteFileA(filePath);
}

TEST(ReceivedMapping, WholeViewCoversTheSection) {
    HANDLE section = Section(3 * 4096);
    ReceivedMapping received(section);
    uint64_t bytes = 0;
    ASSERT_NE(received.MapWhole(&bytes), nullptr);
    // The size may be reported in whole pages, so more than the 12288 bytes asked for is accepted
    // and less is not.
    EXPECT_GE(bytes, uint64_t(3 * 4096));
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes a visible top-level window of 200 by 150 pixels at the given screen position. The window
// class is registered on the first call and kept for the whole process, since a second
// registration under the same name would fail. The caller destroys the window.
HWND MakeWindow(const char* title, int x, int y, DWORD exStyle = 0) {
    static ATOM atom;
    if (!atom) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "HookUnitsTestWindow";
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        atom = RegisterClassA(&windowClass);
    }
    HWND window = CreateWindowExA(exStyle, "HookUnitsTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 200,
                                  150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return window;
}

// The capture's side of the section, pointed at windows of this process.
class CaptureInThisProcess : public testing::Test {
protected:
    void SetUp() override {
        taskbar_ = MakeWindow("stand-in taskbar", 10, 10);
        notify_ = MakeWindow("notify", 300, 10);
        // The shared section outlives the test, so its contents are kept here and written back in
        // TearDown. The fields are then set from zero, so nothing an earlier test recorded can
        // decide a result.
        saved_ = g_ShellHookShared;
        g_ShellHookShared = {};
        // Any value but 0 marks a hook as recorded. With 0 the hook lets requests pass untouched,
        // as HookLeavesMessagesAloneWhenPeekedOrNoHookIsRecorded shows.
        g_ShellHookShared.hook = 1;
        g_ShellHookShared.taskbar = ToShared(taskbar_);
        g_ShellHookShared.message = RegisterWindowMessageA(kShellMessageName);
        g_ShellHookShared.notifyWindow = ToShared(notify_);
        g_ShellHookShared.notifyValue = 42;
    }
    void TearDown() override {
        // A test that stopped halfway may leave the mouse captured; it is let go while the windows
        // still exist.
        ReleaseCapture();
        g_ShellHookShared = saved_;
        DestroyWindow(taskbar_);
        DestroyWindow(notify_);
    }
    // Builds a mouse message as the hook would see it for the taskbar window. The point is in
    // client coordinates, packed as two 16-bit words: (5, -3) becomes 0xFFFD0005, so a reader must
    // take each word as signed.
    MSG Retrieved(UINT message, int x, int y) {
        MSG retrieved = {};
        retrieved.hwnd = taskbar_;
        retrieved.message = message;
        retrieved.lParam = MAKELPARAM(x, y);
        return retrieved;
    }
    // The drops posted to the notify window before a later marker arrives.
    int DropsBeforeMarker(MSG* drop) {
        // Posted messages come out in the order they were posted. A drop that the tested code
        // posted therefore precedes this marker, and reaching the marker proves a count of 0
        // without waiting for a time to pass.
        const UINT marker = WM_APP + 7;
        PostMessageA(notify_, marker, 0, 0);
        int drops = 0;
        bool markerSeen = false;
        EXPECT_TRUE(PumpUntil([&] {
            MSG message;
            // The loop stops at the marker, so anything posted later stays in the queue and is not
            // counted.
            while (!markerSeen && PeekMessageA(&message, notify_, 0, 0, PM_REMOVE)) {
                if (message.message == kDesktopDropMessage) {
                    // The caller's message is written only here: with a result of 0 it keeps what
                    // it held, and with several drops it holds the last one.
                    ++drops;
                    *drop = message;
                }
                markerSeen = message.message == marker;
            }
            return markerSeen;
        }));
        return drops;
    }
    HWND taskbar_ = nullptr;
    HWND notify_ = nullptr;
    ShellHookShared saved_;
};

TEST_F(CaptureInThisProcess, ReleasePostsTheScreenPointAndReachesTheTaskbarAsAMove) {
    // A request value of 1 starts the capture. It travels in wParam of the registered message,
    // addressed to the taskbar window.
    MSG request = {taskbar_, g_ShellHookShared.message, WPARAM(1), 0, 0, {}};
    ShellHook(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(request.message, UINT(WM_NULL)) << "a carried-out request reaches no further copy of the hook";
    ASSERT_EQ(g_ShellHookShared.captureActive, 1u);
    ASSERT_EQ(GetCapture(), taskbar_);
    // The mouse is captured, so it can be released outside the window; -3 lies above the client
    // area and checks that negative coordinates survive the packing.
    MSG release = Retrieved(WM_RBUTTONUP, 5, -3);
    ShellHook(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&release));
    EXPECT_EQ(release.message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(g_ShellHookShared.captureActive, 0u);
    EXPECT_NE(GetCapture(), taskbar_);
    POINT expected = {5, -3};
    ClientToScreen(taskbar_, &expected);
    MSG drop = {};
    ASSERT_EQ(DropsBeforeMarker(&drop), 1);
    // The screen point is packed into two 16-bit words as well, and the cast to short brings back
    // the sign of a coordinate left of or above the primary screen.
    EXPECT_EQ(short(LOWORD(drop.wParam)), expected.x);
    EXPECT_EQ(short(HIWORD(drop.wParam)), expected.y);
    EXPECT_EQ(drop.lParam, 42);
}

TEST_F(CaptureInThisProcess, EndsWithoutAMessageWhenPressedOrRobbed) {
    struct Case {
        const char* what;
        bool pressFirst;
        bool captureTaken;
    };
    const Case cases[] = {{"a right press", true, false}, {"the mouse capture taken away", false, true}};
    for (const Case& c : cases) {
        StartDesktopCapture();
        // Another window takes the mouse while the section may still say that a capture is active.
        // The release that follows must notice this and end the capture without posting a drop.
        if (c.captureTaken) SetCapture(notify_);
        if (c.pressFirst) {
            MSG press = Retrieved(WM_RBUTTONDOWN, 1, 1);
            OnCaptureMouseMessage(&press);
            EXPECT_EQ(press.message, UINT(WM_RBUTTONDOWN)) << c.what;
        }
        MSG release = Retrieved(WM_RBUTTONUP, 1, 1);
        OnCaptureMouseMessage(&release);
        // The release keeps its type. Only a release that ends a live capture is turned into a
        // mouse move, as the test above checks.
        EXPECT_EQ(release.message, UINT(WM_RBUTTONUP)) << c.what;
        EXPECT_EQ(g_ShellHookShared.captureActive, 0u) << c.what;
        MSG drop;
        EXPECT_EQ(DropsBeforeMarker(&drop), 0) << c.what;
        // In the second case the notify window still holds the mouse; it is let go so that nothing
        // carries over past this case.
        ReleaseCapture();
    }
}

TEST_F(CaptureInThisProcess, HookLeavesMessagesAloneWhenPeekedOrNoHookIsRecorded) {
    struct Case {
        const char* what;
        WPARAM removal;
        SharedHandle hook;
    };
    // A message looked at with PM_NOREMOVE stays in the queue and is seen again when it is
    // removed. Acting on the peek too would carry out one request twice.
    const Case cases[] = {{"a peeked request", PM_NOREMOVE, 1}, {"a hook whose installer removed it", PM_REMOVE, 0}};
    for (const Case& c : cases) {
        g_ShellHookShared.hook = c.hook;
        MSG request = {taskbar_, g_ShellHookShared.message, WPARAM(1), 0, 0, {}};
        ShellHook(HC_ACTION, c.removal, reinterpret_cast<LPARAM>(&request));
        EXPECT_EQ(request.message, g_ShellHookShared.message) << c.what;
        EXPECT_EQ(g_ShellHookShared.captureActive, 0u) << c.what;
    }
}

// Learns the state by trying: ABM_NEW fails for a window that is registered already. When it
// succeeds the window was no bar, and the registration just made is taken back, so the state is
// the same before and after.
bool IsRegisteredAppBar(HWND window) {
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = WM_APP;
    if (SHAppBarMessage(ABM_NEW, &bar)) {
        SHAppBarMessage(ABM_REMOVE, &bar);
        return false;
    }
    return true;
}

TEST_F(CaptureInThisProcess, CursorTellsTargetsFromSkippedWindowsAndBars) {
    HWND plain = MakeWindow("plain", 600, 300);
    HWND bar = MakeWindow("bar", 600, 10);
    HWND childOfSkipped = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, notify_, nullptr, nullptr,
                                        nullptr);
    APPBARDATA registration = {};
    registration.cbSize = sizeof(registration);
    registration.hWnd = bar;
    registration.uCallbackMessage = WM_APP;
    ASSERT_TRUE(SHAppBarMessage(ABM_NEW, &registration));
    // Every slot names the notify window, so the cases differ only in the count: 1000 must still
    // find it, and -5 must count as an empty list.
    for (SharedHandle& skipped : g_ShellHookShared.skipWindows) skipped = ToShared(notify_);
    // This test program has none of the library's images: the system's
    // stand-ins show which one was picked.
    HCURSOR noDrop = LoadCursorA(nullptr, IDC_NO);
    HCURSOR target = LoadCursorA(nullptr, IDC_ARROW);
    struct Case {
        const char* what;
        HWND window;
        int32_t skipCount;
        HCURSOR cursor;
    };
    const Case cases[] = {
        {"a skipped window, a count far past the array", notify_, 1000, noDrop},
        {"the child of a skipped window", childOfSkipped, kMaxSkipWindows, noDrop},
        {"a listed window, a negative count", notify_, -5, target},
        {"another window", plain, kMaxSkipWindows, target},
        {"an application bar", bar, 0, noDrop},
        {"no window", nullptr, 0, noDrop},
    };
    for (const Case& c : cases) {
        g_ShellHookShared.skipCount = c.skipCount;
        // Clears the cursor first, so that one left by the previous case cannot pass for the
        // answer to this one.
        SetCursor(nullptr);
        SetCaptureCursor(c.window);
        EXPECT_EQ(GetCursor(), c.cursor) << c.what;
    }
    // The probe registers no window as a bar and removes no bar.
    EXPECT_FALSE(IsRegisteredAppBar(plain));
    // The bar went through SetCaptureCursor in the cases above and must still be registered, so a
    // probe that undoes its own registration must not undo one it did not make.
    EXPECT_TRUE(IsRegisteredAppBar(bar));
    SHAppBarMessage(ABM_REMOVE, &registration);
    // The bar's registration is removed before its window goes. The child window needs no call of
    // its own, as it is destroyed with its parent in TearDown.
    DestroyWindow(bar);
    DestroyWindow(plain);
}

TEST(ListTopWindows, TakesVisibleNotTopmostWindowsOnTheScreenInZOrder) {
    HWND lower = MakeWindow("lower", 50, 50);
    HWND upper = MakeWindow("upper", 80, 80);
    HWND topmost = MakeWindow("topmost", 110, 110, WS_EX_TOPMOST);
    HWND offScreen = MakeWindow("off screen", 5000, 5000);
    // Creation alone need not settle the order of the two windows, so the upper one is put on top
    // explicitly, without moving, sizing or activating it.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND found[64];
    // Filled with a value that is not null, so the check of the tail below can tell entries that
    // were cleared from entries never written.
    for (HWND& window : found) window = HWND(1);
    const int32_t count = ListTopWindows(found, 64);
    // A full array could have cut off the windows looked for, and would leave no tail to check.
    ASSERT_LT(count, 64);
    int upperAt = -1, lowerAt = -1;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NE(found[i], topmost);
        EXPECT_NE(found[i], offScreen);
        if (found[i] == upper) upperAt = i;
        if (found[i] == lower) lowerAt = i;
    }
    EXPECT_GE(upperAt, 0);
    // Also proves that the lower window was found: a missing one stays at -1, which cannot be
    // greater than an index of 0 or more.
    EXPECT_GT(lowerAt, upperAt);
    for (int32_t i = count; i < 64; ++i) EXPECT_EQ(found[i], nullptr) << "entry " << i << " is cleared";
    HWND one[1];
    EXPECT_EQ(ListTopWindows(one, 1), 1) << "stops when the array is full";
    for (HWND window : {lower, upper, topmost, offScreen}) DestroyWindow(window);
}

TEST(ShellDropSource, AnswersByKeysAndCursorKind) {
    ShellDropSource* source = new ShellDropSource(kDragFile, -3);
    source->AddRef();
    struct KeyCase {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    const KeyCase keys[] = {
        {TRUE, MK_RBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_RBUTTON, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_LBUTTON, DRAGDROP_S_DROP},
    };
    // Escape is looked at first and cancels even with the right button down. Otherwise the right
    // button alone decides: the drag goes on while it is held and drops once it is up, even if the
    // left button is pressed.
    for (const KeyCase& c : keys) EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.answer) << c.keys;
    // S_OK says that the source has set a cursor itself, also when no drop is possible. A kind it
    // does not know, such as 9 below, leaves the cursor to OLE.
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_NONE), S_OK);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();
    void* other = nullptr;
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    source->Release();
    ShellDropSource* unknownKind = new ShellDropSource(9, 0);
    unknownKind->AddRef();
    EXPECT_EQ(unknownKind->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    unknownKind->Release();
}

TEST(DragFeedback, PicksTheCursorOfTheDraggedItem) {
    struct Case {
        int32_t kind;
        int32_t mode;
        bool nothing;
        int cursor;
    };
    // The mode picks among the cursors of a directory: kModeDriveRoot and -1 have their own, while
    // 0 and 7 share one. When nothing can take the drop, the no-drop cursor replaces that of the
    // kind.
    const Case cases[] = {
        {kDragFile, -3, false, kCursorFile},         {kDragDirectory, kModeDriveRoot, false, kCursorDriveRoot},
        {kDragDirectory, -1, false, kCursorDirectory}, {kDragDirectory, 0, false, kCursorModeDirectory},
        {kDragDirectory, 7, false, kCursorModeDirectory}, {kDragTextLines, 0, false, kCursorTextLines},
        {kDragCommands, 12, false, kCursorCommands},    {kDragFile, -3, true, kCursorNoDrop},
        {4, 0, false, kUseDefaultCursors},              {-1, 0, false, kUseDefaultCursors},
    };
    for (const Case& c : cases) EXPECT_EQ(DragFeedbackCursor(c.kind, c.mode, c.nothing), c.cursor) << c.kind;
}

TEST(ShellDropSource, LeftClicksCycleTheForegroundWindow) {
    HWND back = MakeWindow("back", 100, 100);
    HWND front = MakeWindow("front", 120, 120);
    SetForegroundWindow(front);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == front; }));
    HWND topTwo[2];
    // The foreground window and the z-order can settle at different moments, so both are waited
    // for. The two windows must also lead the list, or a click could bring some other program's
    // window forward.
    ASSERT_TRUE(PumpUntil([&] { return ListTopWindows(topTwo, 2) == 2 && topTwo[0] == front; }));
    // The point lies in both windows: the back one spans 100 to 300 across and 100 to 250 down,
    // the front one 120 to 320 and 120 to 270. Whichever is in front is therefore the one under
    // the cursor.
    ASSERT_TRUE(SetCursorPos(200, 200));
    ShellDropSource* source = new ShellDropSource(kDragFile, -3);
    source->AddRef();
    // The front window under the cursor goes back and the next comes forward.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == back; }));
    // Holding the left button does nothing more; the next press cycles again.
    source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON);
    EXPECT_EQ(GetForegroundWindow(), back);
    // The source learns of buttons only through these calls. Without this one, which reports the
    // left button up, the next call would look like the same press still held.
    source->QueryContinueDrag(FALSE, MK_RBUTTON);
    source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == front; }));
    source->Release();
    DestroyWindow(back);
    DestroyWindow(front);
}

}  // namespace

namespace {

// Wine's explorer keeps a hidden taskbar window even without a shell desktop.
TEST(InstallShellHook, KeepsOneHookPerProcessAndRemovesOnlyItsOwn) {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    ASSERT_NE(taskbar, nullptr);
    const ShellHookShared saved = g_ShellHookShared;
    ASSERT_TRUE(InstallShellHook());
    const SharedHandle ownHook = g_ShellHookShared.hook;
    EXPECT_NE(ownHook, 0u);
    EXPECT_EQ(FromShared<HWND>(g_ShellHookShared.taskbar), taskbar);
    EXPECT_EQ(g_ShellHookShared.installerProcess, GetCurrentProcessId());
    EXPECT_EQ(g_ShellHookShared.message, RegisterWindowMessageA(kShellMessageName));
    // Another process asked since (its hook may have gone with it): this
    // process records its own hook again instead of adding one.
    g_ShellHookShared.installerProcess = GetCurrentProcessId() + 4;
    // Together with the foreign process id this makes the section look as if another process had
    // installed a hook; the value only has to differ from ownHook.
    g_ShellHookShared.hook = 0x999;
    ASSERT_TRUE(InstallShellHook());
    EXPECT_EQ(g_ShellHookShared.hook, ownHook);
    EXPECT_EQ(g_ShellHookShared.installerProcess, GetCurrentProcessId());
    // A hook another process recorded stays recorded.
    g_ShellHookShared.installerProcess = GetCurrentProcessId() + 4;
    g_ShellHookShared.hook = 0x999;
    RemoveOwnShellHook();
    EXPECT_EQ(g_ShellHookShared.hook, SharedHandle(0x999));
    // Records this process's own hook again, because RemoveOwnShellHook leaves a foreign record
    // alone. Without this step the last removal would find nothing of its own to take out.
    ASSERT_TRUE(InstallShellHook());
    EXPECT_NE(g_ShellHookShared.hook, SharedHandle(0x999));
    RemoveOwnShellHook();
    EXPECT_EQ(g_ShellHookShared.hook, 0u);
    g_ShellHookShared = saved;
}

}  // namespace

namespace {

// Hostile requests reach the hook in this process the way they reach it in
// the taskbar's: each is dropped, a section it carried is closed and any
// other handle stays open for its owner.
class HostileRequests : public testing::Test {
protected:
    void SetUp() override {
        // OLE's own handles exist before any request frees a handle value
        // that they could take and make look still open.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        saved_ = g_ShellHookShared;
        taskbar_ = MakeWindow("stand-in taskbar", 10, 10);
        g_ShellHookShared = {};
        g_ShellHookShared.hook = 1;
        g_ShellHookShared.taskbar = ToShared(taskbar_);
        g_ShellHookShared.message = RegisterWindowMessageA(kShellMessageName);
    }
    void TearDown() override {
        g_ShellHookShared = saved_;
        DestroyWindow(taskbar_);
        OleUninitialize();
    }
    // Hands one request to the hook as if it had just been removed from the queue. Going through
    // INT_PTR extends the sign, so -1 stays -1 in a 64-bit wParam. The message must become WM_NULL
    // even when the request is refused.
    void Post(int32_t value, HANDLE handle) {
        MSG request = {taskbar_, g_ShellHookShared.message, WPARAM(INT_PTR(value)), LPARAM(handle), 0, {}};
        ShellHook(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&request));
        EXPECT_EQ(request.message, UINT(WM_NULL));
    }
    HWND taskbar_ = nullptr;
    ShellHookShared saved_;
};

// Returns a section that starts with the given bytes. The view is unmapped again, so the handle
// alone keeps the section alive, and whoever receives it owns it. The size must not be 0, as no
// section can be made without one.
HANDLE SectionHolding(const void* bytes, DWORD size) {
    HANDLE section = Section(size);
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size);
    std::memcpy(view, bytes, size);
    UnmapViewOfFile(view);
    return section;
}

TEST_F(HostileRequests, AreDroppedClosingOnlySections) {
    // These 14 bytes end with the last letter of the verb. The rest of the section's page is zero,
    // so a NUL does follow in memory; only the length sent with the request, -14, shows that the
    // text is not terminated.
    const char unterminated[] = {17, 0, 0, 0, 'p', 'r', 'o', 'p', 'e', 'r', 't', 'i', 'e', 's'};
    // The first number is the length the stream claims, here 1073741824 bytes, in a section made
    // for 8.
    const int32_t hugeStreamHead[2] = {int32_t(1) << 30, 0};
    const char garbageStream[64] = {1, 2, 3};
    struct Case {
        const char* what;
        // The value picks the kind of request: -1 brings a drop target, the other negative values
        // here a menu request of that many bytes, and the positive ones a drag stream of that many
        // bytes. So 40 fits the 64-byte section and only the contents can fail, while -60000 asks
        // for far more than the section holds.
        int32_t value;
        HANDLE handle;
        bool closed;
    };
    const Case cases[] = {
        {"a menu request without a NUL after its verb", -int32_t(sizeof(unterminated)),
         SectionHolding(unterminated, sizeof(unterminated)), true},
        {"a menu request larger than its section", -60000, SectionHolding(unterminated, sizeof(unterminated)), true},
        {"a menu request in an event", -100, CreateEventA(nullptr, TRUE, FALSE, nullptr), false},
        {"a drag stream wrapping its size", INT32_MAX, SectionHolding(garbageStream, sizeof(garbageStream)), true},
        {"a drag stream that marshals nothing", 40, SectionHolding(garbageStream, sizeof(garbageStream)), true},
        {"a drag request in an event", 100, CreateEventA(nullptr, TRUE, FALSE, nullptr), false},
        {"a drop target larger than its section", -1, SectionHolding(hugeStreamHead, sizeof(hugeStreamHead)), true},
        {"a drop target in a mutex", -1, CreateMutexA(nullptr, FALSE, nullptr), false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.handle, nullptr) << c.what;
        Post(c.value, c.handle);
        EXPECT_EQ(!HandleIsOpen(c.handle), c.closed) << c.what;
        if (HandleIsOpen(c.handle)) CloseHandle(c.handle);
    }
    EXPECT_EQ(g_ShellHookShared.captureActive, 0u);
}

}  // namespace

namespace {

// Lives on the test's stack, so Release only counts down and never deletes. The count starts at 1
// for the test itself.
class CountingDropTarget final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    LONG references = 1;
};

TEST_F(HostileRequests, DropTargetFormsRegisterAndRevokeOnTheTaskbarWindow) {
    CountingDropTarget target;
    // The stream is created without ownership of this memory, so the test frees it at the end,
    // after releasing the stream.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(memory, FALSE, &stream), S_OK);
    // Table marshaling keeps the target referenced until the data is released explicitly, however
    // often it is unmarshaled; CoReleaseMarshalData below does that.
    ASSERT_EQ(CoMarshalInterface(stream, IID_IDropTarget, &target, MSHCTX_LOCAL, nullptr, MSHLFLAGS_TABLESTRONG), S_OK);
    const DWORD streamBytes = DWORD(GlobalSize(memory));
    // The request is an 8-byte head, the stream length followed by 0, and then the stream itself
    // from offset 8.
    std::vector<uint8_t> request(8 + streamBytes);
    const int32_t head[2] = {int32_t(streamBytes), 0};
    std::memcpy(request.data(), head, sizeof(head));
    std::memcpy(request.data() + 8, GlobalLock(memory), streamBytes);
    GlobalUnlock(memory);
    HANDLE section = SectionHolding(request.data(), DWORD(request.size()));
    CountingDropTarget probe;
    // (Whether the section was closed is not asked here: the registration
    // opens handles of its own, which may take the freed value.)
    Post(-1, section);
    // A window takes one drop target at a time, so the refusal of a second one shows that the
    // request registered its own.
    EXPECT_EQ(RegisterDragDrop(taskbar_, &probe), DRAGDROP_E_ALREADYREGISTERED);
    Post(-2, nullptr);
    EXPECT_EQ(RegisterDragDrop(taskbar_, &probe), S_OK) << "the revoke form took the proxy off";
    // The successful check above has registered the probe, which must come off before it goes out
    // of scope.
    RevokeDragDrop(taskbar_);
    LARGE_INTEGER start = {};
    // CoReleaseMarshalData reads from the current position, which marshaling left behind the data,
    // so the stream is wound back first.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    CoReleaseMarshalData(stream);
    stream->Release();
    GlobalFree(memory);
}

}  // namespace
