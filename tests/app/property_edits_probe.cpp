#include "tests/app/property_edits_probe.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/dialogs/directory_command_dialog.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "ui/window/window_list.h"

namespace {

void (*g_Record)(const char* what, const char* text);
constexpr int kMostEdits = 8;
constexpr int kTextNamedSetTitle = 1581;

void EditTask(void* argument) {
    const int number = int(reinterpret_cast<intptr_t>(argument));
    RcString path, none;
    path.InitCStr("C:\\");
    none.InitCStr("");
    auto* command = new Command(kCommandShowDirectory, CommandPath{path}, CommandMode{1}, CommandArguments{none});
    path.Release();
    none.Release();
    const int32_t result = EditCommandProperties(nullptr, *command);
    const std::string line = std::to_string(number) + " " + std::to_string(result) + " " + command->setName.CStr();
    delete command;
    g_Record("properties", line.c_str());
}

// From a task of its own, so that the start goes on into the input loop.
void LaunchEdits(void* argument) {
    const int edits = int(reinterpret_cast<intptr_t>(argument));
    for (int i = 1; i <= edits && i <= kMostEdits; ++i) {
        CreateTask(EditTask, reinterpret_cast<void*>(intptr_t(i)), kTaskOrdinary);
        // Each dialog comes up before the next task starts, so the last one
        // made is the one on top.
        for (int turn = 0; turn < 50; ++turn) YieldTask();
    }
}

// The directory-command dialog made last (the one on top), or none.
WindowSerialId NewestDirectoryDialog() {
    WindowSerialId newest = kNoWindow;
    const RcString& title = GetText(kTextDirectoryDialogTitle);
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        if (!window->GetTitle().Equals(title) || window->GetModalChild()) continue;
        if (newest == kNoWindow || window->GetId() > newest) newest = window->GetId();
    }
    return newest;
}

// The naming dialog of the top directory dialog's family, over that dialog
// and with its chosen set's name, as a set dialog of that family opens it.
void NameSetTask(void*) {
    const WindowSerialId id = NewestDirectoryDialog();
    auto* owner = static_cast<DirectoryCommandDialog*>(id == kNoWindow ? nullptr : LockWindowBySerial(id));
    if (!owner) {
        g_Record("set-naming", "no directory dialog");
        return;
    }
    AutoString family(owner->GetPrefix().Mid(0, owner->GetPrefixLength() - 1));
    AutoString name(owner->SetListName(owner->SelectedSet()));
    const int32_t result = SetNameDialog::Run(family, GetText(kTextNamedSetTitle), name, owner, nullptr);
    if (FindWindowBySerial(id) == owner) UnlockWindowBySerial(id);
    g_Record("set-naming", std::to_string(result).c_str());
}

LRESULT CALLBACK NamingReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kSetNamingRequest) return DefWindowProcA(window, message, wParam, lParam);
    CreateTask(NameSetTask, nullptr, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

void CreateNamingReceiver() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NamingReceiverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kSetNamingReceiverClass;
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kSetNamingReceiverClass, kSetNamingReceiverClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        g_Record("probe-failure", "no set naming receiver");
}

}  // namespace

void StartPropertyEditsFromEnvironment(void (*record)(const char* what, const char* text)) {
    const char* count = getenv("VELWIN_REC_DIRECTORY_EDITS");
    if (!count) return;
    g_Record = record;
    CreateNamingReceiver();
    CreateTask(LaunchEdits, reinterpret_cast<void*>(intptr_t(atoi(count))), kTaskOrdinary);
}
