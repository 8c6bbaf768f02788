#include "ui/startup/instance_handover.h"

#include <cstring>

#include "ui/boxes/error_box.h"
#include "ui/input/handed_over_block.h"
#include "ui/window/window_messages.h"

namespace {

// A running instance busy for longer than this does not keep another from
// starting for ever.
constexpr DWORD kStartTurnWaitMs = 30000;
// Standard rights, synchronise and handle duplication.
constexpr DWORD kHandOverProcessAccess = STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | PROCESS_DUP_HANDLE;
constexpr int kTextHandOverFailed = 1727;
constexpr int kTextOk = 1;

// An unnamed mapping holding the text and its NUL; null when it cannot be made.
HANDLE MappingWithText(const char* text, size_t length) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(length + 1), nullptr);
    if (!mapping) return nullptr;
    NoteOwnMapping(mapping);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, length + 1);
    if (!view) {
        CloseOwnMapping(mapping);
        return nullptr;
    }
    std::memcpy(view, text, length + 1);
    UnmapViewOfFile(view);
    return mapping;
}

// The mapping duplicated into the running process (its handle value there).
HANDLE DuplicateInto(HANDLE process, HANDLE mapping) {
    HANDLE remote = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), mapping, process, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return remote;
}

}  // namespace

HandOverResult HandOverCommandLine(DWORD processId, DWORD threadId, const char* commandLine) {
    const size_t length = commandLine ? std::strlen(commandLine) : 0;
    HANDLE process = nullptr;
    HANDLE remote = nullptr;
    // A text the receiver would refuse is not sent at all.
    if (length > 0 && length <= static_cast<size_t>(kMaxHandedOverLength)) {
        process = OpenProcess(kHandOverProcessAccess, FALSE, processId);
        HANDLE mapping = process ? MappingWithText(commandLine, length) : nullptr;
        if (mapping) {
            remote = DuplicateInto(process, mapping);
            CloseOwnMapping(mapping);
        }
    }
    const bool carried = length == 0 || remote != nullptr;
    // Posted also when nothing could be carried, so that the running
    // instance at least comes forward.
    const bool posted = PostThreadMessageA(threadId, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(remote),
                                           remote ? static_cast<LPARAM>(length) : 0) != 0;
    if (remote && !posted)
        DuplicateHandle(process, remote, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    if (process) CloseHandle(process);
    return carried && posted ? kHandedOver : kHandOverFailed;
}

StartTurnResult TakeStartTurn(const UiOutsideNames& names, const char* commandLine,
                              HWND (*createMainWindow)(const UiOutsideNames& names)) {
    HANDLE turn = CreateSemaphoreA(nullptr, 1, 1, names.startSemaphore);
    if (!turn) return kStartTurnFailed;
    const bool ourTurn = WaitForSingleObject(turn, kStartTurnWaitMs) == WAIT_OBJECT_0;
    StartTurnResult result;
    if (HWND running = FindWindowA(names.mainClass, names.mainTitle)) {
        DWORD processId = 0;
        const DWORD threadId = GetWindowThreadProcessId(running, &processId);
        if (HandOverCommandLine(processId, threadId, commandLine) != kHandedOver)
            ShowErrorBox1(kTextHandOverFailed, kTextOk);
        result = kStartTurnHandedOver;
    } else {
        result = createMainWindow(names) ? kStartTurnFirstInstance : kStartTurnFailed;
    }
    if (ourTurn) ReleaseSemaphore(turn, 1, nullptr);
    CloseHandle(turn);
    return result;
}
