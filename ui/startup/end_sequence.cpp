/*
 * Carries the program's end from the request to the closed windows. OnExitRequest records what was
 * asked and wakes the input loop; ProgramEndSequence then waits for running work, decides about
 * saving and closes the windows. A pending end lives in g_QuitRequested and g_SavedConfigPath,
 * which CancelEnd and GoAheadWithEnd both clear. Both also release the end-session waiter, which
 * reads g_UserInterfaceEnding to learn the outcome, so that flag has to be right before the
 * release.
 */
#include "ui/startup/end_sequence.h"

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/startup/end_session.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

bool g_QuitRequested;
RcString g_SavedConfigPath;
bool g_SaveRequested;
bool g_RestartRequested;
bool g_RestartChosen;

namespace {

constexpr LPARAM kExitSaveBit = 1;
constexpr LPARAM kExitRestartBit = 2;
// Word 0 of the numeric settings: save the configuration at every exit.
constexpr int32_t kSaveAtExitSetting = 0x100;
constexpr int kMaxBusyTries = 1000;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextSentenceEnd = 95;
constexpr int kTextEndSectionPrefix = 1696;
constexpr int kTextWindowStaysOpen = 1729;
constexpr int kTextBackgroundWorkRuns = 1939;
constexpr int kTextCannotEndWhile = 1940;
constexpr int kTextSaveToNewFile = 1941;
constexpr int kTextSaveToNewFileEnd = 1942;
constexpr int kTextSaveChanges = 1943;

// Answers of the save questions, by button number.
constexpr int kNewFileNo = 1, kNewFileYes = 2;
constexpr int kChangedYes = 1, kChangedNo = 2;

enum SaveDecision { kDontSave, kSave, kCancelEnd };

// A null text marks that no request is pending, which is why FreeSavedPath resets the field after
// releasing it.
bool SavedPathPending() { return g_SavedConfigPath.text != nullptr; }

void FreeSavedPath() {
    if (SavedPathPending()) g_SavedConfigPath.Release();
    g_SavedConfigPath = RcString{nullptr, 0};
}

void WakeLoop() {
    if (g_MainWindow) PostMessageA(g_MainWindow, WakeMessage, 0, 0);
}

// g_UserInterfaceEnding has not been set by this sequence yet, so the released waiter answers the
// system's query with no. An activityOwner of -1 means there is no window to bring forward.
void CancelEnd(int32_t activityOwner) {
    ReleaseEndSessionWaiter();
    FreeSavedPath();
    g_QuitRequested = false;
    if (activityOwner != -1) ActivateWindowBySerial(activityOwner, false);
}

void RefuseWhileRunning(const RcString& activity) {
    AutoString text(RcString{});
    text->InitCopy(GetText(kTextCannotEndWhile));
    AppendStr(text.Get(), activity);
    AppendStr(text.Get(), GetText(kTextSentenceEnd));
    const int buttons[] = {kTextOk};
    ShowComposedErrorBox(kTextCannotEndWhile, text.CStr(), buttons, 1);
}

// Waits while only ordinary work runs; false (the end cancelled, with the
// owner of what runs) when an operation or a modal activity runs or the
// work never ends.
bool NothingRunsAnyMore(int32_t* owner) {
    EnterNoSwitch();
    for (int tries = 0;; ++tries) {
        int busy = 0;
        RcString* name = nullptr;
        const int idle = FindRunningActivity(&busy, &name, owner);
        if (idle) {
            LeaveNoSwitch();
            return true;
        }
        if (!busy) {
            RefuseWhileRunning(*name);
            DeleteString(name);
            LeaveNoSwitch();
            return false;
        }
        // The name is needed only for the refusal text; for ordinary work it is freed unused.
        if (name) DeleteString(name);
        // tries starts at 0, so the box comes on the 1000th busy look, after 999 yields.
        if (tries + 1 >= kMaxBusyTries) {
            ShowErrorBox1(kTextBackgroundWorkRuns, kTextOk);
            *owner = -1;
            LeaveNoSwitch();
            return false;
        }
        // Switching is allowed only around the yield, so that other tasks can finish their work
        // while each look at the activities runs undisturbed.
        LeaveNoSwitch();
        YieldWaiting();
        EnterNoSwitch();
    }
}

SaveDecision AskAboutNewFile() {
    AutoString text(RcString{});
    text->InitCopy(GetText(kTextSaveToNewFile));
    AppendStr(text.Get(), g_SavedConfigPath);
    AppendStr(text.Get(), GetText(kTextSaveToNewFileEnd));
    const int buttons[] = {kTextNo, kTextYes, kTextCancel};
    const int answer = ShowComposedErrorBox(kTextSaveToNewFile, text.CStr(), buttons, 3);
    // Buttons count from 1 in the order of the array. Cancel, like any answer other than No or
    // Yes, cancels the end.
    return answer == kNewFileYes ? kSave : answer == kNewFileNo ? kDontSave : kCancelEnd;
}

SaveDecision DecideSaving(bool savedPathExists) {
    // With no file at the saved path the configuration is saved without a question.
    if (!savedPathExists) return kSave;
    // This test comes before g_SaveRequested is looked at, so a differing path asks even when
    // saving was requested.
    if (CompareNamesNoCase(g_SavedConfigPath.CStr(), g_ConfigPath.CStr(), false) != 0) return AskAboutNewFile();
    // The question below is reached only with a modified configuration and no request to save;
    // otherwise the request alone decides.
    if (!g_ConfigModified || g_SaveRequested) return g_SaveRequested ? kSave : kDontSave;
    const int answer = ShowErrorBox3(kTextSaveChanges, kTextYes, kTextNo, kTextCancel);
    return answer == kChangedYes ? kSave : answer == kChangedNo ? kDontSave : kCancelEnd;
}

// The window closed next: the current desktop's windows (at -1) first, then
// the hidden ones by list position; among equals the lowest in the z-order.
WindowBase* NextWindowToClose() {
    WindowBase* chosen = nullptr;
    int32_t chosenIndex = 0;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        const int32_t index = FindInDesktopLists(window);
        // The smaller index wins: among 2, -1 and 0 the window at -1 is chosen.
        if (chosen && index > chosenIndex) continue;
        if (chosen && index == chosenIndex && SelectByZOrder(chosen, window) == window) continue;
        chosen = window;
        chosenIndex = index;
    }
    return chosen;
}

RcString EndSectionName(int32_t number) {
    RcString name;
    name.InitCopy(GetText(kTextEndSectionPrefix));
    AppendDecimal(name, number);
    return name;
}

// Closes every window; false when one stayed open (the end is then cancelled).
bool CloseAllWindows() {
    int32_t section = kFirstEndSection;
    for (;;) {
        EnterNoSwitch();
        WindowBase* next = NextWindowToClose();
        // Only the id is carried past LeaveNoSwitch, since another task may close the window from
        // then on. LockWindowBySerial then gives null and the search starts again.
        const WindowSerialId id = next ? next->GetId() : kNoWindow;
        LeaveNoSwitch();
        if (!next) return true;
        WindowBase* window = LockWindowBySerial(id);
        if (!window) continue;
        AutoString name(EndSectionName(section));
        // The number advances only when SaveState reports true, so the sections have no gaps: if
        // the second of three windows declines, the third is saved under 10001.
        if (window->SaveState(name)) ++section;
        window->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
        SetTaskError(0);
        // Looked up again by id, because the pointer may no longer be valid after the close
        // request.
        WindowBase* stayed = FindWindowBySerial(id);
        if (!stayed) continue;
        stayed->Lock().Unlock();
        return false;
    }
}

void GoAheadWithEnd(bool save) {
    SaveConfigChosen = save ? 1 : 0;
    g_RestartChosen = g_RestartRequested;
    // The path has to be handed over before FreeSavedPath drops its text.
    g_ConfigUpcalls.setConfigFilePath(g_SavedConfigPath);
    FreeSavedPath();
    // Set before the waiter is released; the other way round the end-session thread could read
    // false and refuse the system's query.
    g_UserInterfaceEnding = true;
    g_QuitRequested = false;
    ReleaseEndSessionWaiter();
    g_UiUpcalls.resetIconUseMarks();
}

// A window that would not close leaves the program running: the end-session
// query waiting for the program's end is answered no.
void TakeBackEnd() {
    // Cleared before the box is shown: WaitForProgramEnd polls this flag and can answer while the
    // user is still reading.
    g_UserInterfaceEnding = false;
    SaveConfigChosen = 0;
    g_RestartChosen = false;
    ShowErrorBox1(kTextWindowStaysOpen, kTextOk);
}

}  // namespace

LRESULT OnExitRequest(LPARAM flags) {
    if (!g_QuitRequested && !SavedPathPending()) {
        g_SavedConfigPath.InitCopy(g_ConfigPath);
        // The setting or bit 0 is enough to save. Flags of 3 ask for save and restart, flags of 2
        // for a restart with saving left to the setting.
        g_SaveRequested = (g_NumericSettings[0] & kSaveAtExitSetting) != 0 || (flags & kExitSaveBit) != 0;
        g_QuitRequested = true;
        g_RestartRequested = (flags & kExitRestartBit) != 0;
    } else {
        // A request during a pending end changes neither its path nor its flags.
        ReleaseEndSessionWaiter();
    }
    WakeLoop();
    return 1;
}

void ProgramEndSequence() {
    if (!SavedPathPending()) g_SavedConfigPath.InitCopy(g_ConfigPath);
    // Checked before the wait for running work, so DecideSaving sees the state from before that
    // wait.
    const bool savedPathExists = g_ConfigUpcalls.isExistingFile(g_SavedConfigPath);
    int32_t owner = -1;
    if (!NothingRunsAnyMore(&owner)) {
        CancelEnd(owner);
        return;
    }
    const SaveDecision decision = DecideSaving(savedPathExists);
    if (decision == kCancelEnd) {
        CancelEnd(-1);
        return;
    }
    GoAheadWithEnd(decision == kSave);
    if (!CloseAllWindows()) TakeBackEnd();
}
