#include "hook/requests/taskbar_handover.h"

#include "hook/hook_install.h"

namespace {

// Scoped owner of a handle of this process.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (handle_) CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool FillMapping(HANDLE mapping, uint32_t bytes, FillRequestCall fill, const void* context) {
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, bytes);
    if (!view) return false;
    fill(static_cast<uint8_t*>(view), context);
    UnmapViewOfFile(view);
    return true;
}

HANDLE OpenTaskbarProcess() { return OpenProcess(PROCESS_DUP_HANDLE, FALSE, OwnHookTaskbarProcess()); }

}  // namespace

HANDLE HandOverToTaskbar(uint32_t bytes, FillRequestCall fill, const void* context) {
    OwnedHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr));
    if (!mapping.get() || !FillMapping(mapping.get(), bytes, fill, context)) return nullptr;
    OwnedHandle taskbarProcess(OpenTaskbarProcess());
    if (!taskbarProcess.get()) return nullptr;
    HANDLE handedOver = nullptr;
    // The hook only reads the request.
    if (!DuplicateHandle(GetCurrentProcess(), mapping.get(), taskbarProcess.get(), &handedOver, FILE_MAP_READ, FALSE,
                         0))
        return nullptr;
    return handedOver;
}

bool PostToTaskbar(int32_t value, HANDLE handedOver) {
    const UINT message = RegisterWindowMessageA(kShellMessageName);
    if (PostMessageA(OwnHookTaskbar(), message, WPARAM(INT_PTR(value)), LPARAM(handedOver))) return true;
    if (handedOver) {
        OwnedHandle taskbarProcess(OpenTaskbarProcess());
        if (taskbarProcess.get())
            DuplicateHandle(taskbarProcess.get(), handedOver, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    }
    return false;
}
