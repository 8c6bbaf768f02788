/*
 * Posts mismatched requests to the taskbar window and later checks what became of the handles they
 * carried. A case is picked by name from a table, its object is made here and duplicated into the
 * taskbar's process, and the resulting handle value travels in lParam with a signed size in
 * wParam. Event and file handles are remembered in g_posted for the later check; section handles
 * are not. FindTaskbarTarget has to succeed first, since the other two calls use what it fills in.
 * Posting does not wait, so the taskbar needs time to handle a request before the check means
 * anything.
 */
#include "tests/hook/shell/hostile_requests.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/hook/shell/driver_log.h"

namespace {

enum class HostileObject { kEvent, kFile, kSection, kNoHandle };

// What a section holds: a well-formed menu request for C:'s properties at
// its start, or bytes without any NUL, or a request whose item never ends.
enum class SectionBytes { kNone, kGoodMenuRequest, kNoNul, kItemWithoutEnd };

constexpr DWORD kPageSection = 4096;
constexpr int32_t kSmallMenu = 64;
constexpr int32_t kCsidlDrives = 17;

// `name` is the lookup key, and `bytes` is read only when the object is a section.
struct HostileCase {
    const char* name;
    HostileObject object;
    SectionBytes bytes;
    // The low 32 bits of wParam as the request's size and form: negative
    // for a menu request, positive for a drag.
    uint32_t size;
};

// Sections are 4096 bytes long, so -16384 claims four times what is there, while -4096 fits
// exactly and leaves the missing NUL as the only problem. 0xFFFFFFF8 becomes -8 once it is read as
// signed.
const HostileCase kHostileCases[] = {
    {"event-menu", HostileObject::kEvent, SectionBytes::kNone, static_cast<uint32_t>(-kSmallMenu)},
    {"event-drag", HostileObject::kEvent, SectionBytes::kNone, kSmallMenu},
    {"file-menu", HostileObject::kFile, SectionBytes::kNone, static_cast<uint32_t>(-kSmallMenu)},
    {"file-drag", HostileObject::kFile, SectionBytes::kNone, kSmallMenu},
    {"bogus-handle", HostileObject::kNoHandle, SectionBytes::kNone, static_cast<uint32_t>(-kSmallMenu)},
    {"small-section-menu", HostileObject::kSection, SectionBytes::kGoodMenuRequest, static_cast<uint32_t>(-16384)},
    {"small-section-drag", HostileObject::kSection, SectionBytes::kGoodMenuRequest, 16384},
    {"no-nul-menu", HostileObject::kSection, SectionBytes::kNoNul, static_cast<uint32_t>(-int32_t(kPageSection))},
    {"item-without-end", HostileObject::kSection, SectionBytes::kItemWithoutEnd,
     static_cast<uint32_t>(-int32_t(kPageSection))},
    {"huge-menu", HostileObject::kSection, SectionBytes::kGoodMenuRequest, 0x80000001u},
    {"huge-stream", HostileObject::kSection, SectionBytes::kNoNul, 0x7FFFFFF0u},
    {"wrapping-stream", HostileObject::kSection, SectionBytes::kNoNul, 0xFFFFFFF8u},
};

// A handle posted into the taskbar's process that must outlive the request.
struct PostedHandle {
    std::string name;
    HostileObject object;
    // Kept open so that the check has the original object to compare with.
    HANDLE own;
    // A value in the taskbar's handle table, to be used only together with that process's handle.
    HANDLE remote;
};
std::vector<PostedHandle> g_posted;

// Lays the fields back to back: the number at offset 0, the verb with its NUL at 4 to 14, the item
// from 15.
void FillSection(void* view, SectionBytes bytes) {
    auto* at = static_cast<char*>(view);
    // The filler holds no zero byte, so nothing behind the written fields can end a string by
    // chance.
    memset(at, 'A', kPageSection);
    if (bytes == SectionBytes::kNoNul) return;
    const int32_t csidl = kCsidlDrives;
    memcpy(at, &csidl, sizeof(csidl));
    const char verb[] = "properties";
    memcpy(at + 4, verb, sizeof(verb));
    const char item[] = "C:\\";
    // For kItemWithoutEnd only three of the four bytes are copied, so the item runs on through the
    // filler to the end of the page.
    memcpy(at + 4 + sizeof(verb), item, sizeof(item) - (bytes == SectionBytes::kItemWithoutEnd ? 1 : 0));
}

HANDLE MakeSection(SectionBytes bytes) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kPageSection, nullptr);
    if (!section) return nullptr;
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kPageSection);
    if (!view) {
        CloseHandle(section);
        return nullptr;
    }
    FillSection(view, bytes);
    // The bytes stay with the section object, so the view can go as soon as they are written.
    UnmapViewOfFile(view);
    return section;
}

HANDLE MakeObject(const HostileCase& row, const char* scratchFile) {
    switch (row.object) {
        case HostileObject::kEvent:
            return CreateEventA(nullptr, TRUE, FALSE, nullptr);
        case HostileObject::kFile: {
            // Sharing for read and write lets both file cases open the same path in one run, while
            // the first case's handle is still open.
            HANDLE file = CreateFileA(scratchFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            // CreateFileA does not fail with null as the other makers do, so its failure value is
            // mapped to the null the caller tests for.
            return file == INVALID_HANDLE_VALUE ? nullptr : file;
        }
        case HostileObject::kSection:
            return MakeSection(row.bytes);
        case HostileObject::kNoHandle:
            break;
    }
    return nullptr;
}

// Volume serial number and file index together identify a file; a handle that cannot be queried
// counts as different.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// The event signalled through the handle taken back is the one made here.
bool SameEvent(HANDLE own, HANDLE back) {
    // The event is manual-reset, so the signal lasts until the zero-timeout wait on `own` sees it.
    // Resetting it afterwards lets the check run again from an unsignalled state.
    if (!SetEvent(back)) return false;
    const bool same = WaitForSingleObject(own, 0) == WAIT_OBJECT_0;
    ResetEvent(own);
    return same;
}

// A value no process of a fresh prefix has handed out as a handle.
constexpr uintptr_t kBogusHandle = 0x7FF0;

}  // namespace

bool FindTaskbarTarget(TaskbarTarget* target) {
    target->window = FindWindowA("Shell_TrayWnd", nullptr);
    if (!target->window) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(target->window, &processId);
    target->process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
    // Registering the same string gives the same number in every process of the session, which is
    // how both sides agree on the message.
    target->message = RegisterWindowMessageA("VELShellMessage");
    return target->process != nullptr && target->message != 0;
}

bool PostHostileRequest(const TaskbarTarget& target, const char* name, const char* scratchFile) {
    for (const HostileCase& row : kHostileCases) {
        if (strcmp(row.name, name) != 0) continue;
        HANDLE remote = reinterpret_cast<HANDLE>(kBogusHandle);
        HANDLE own = nullptr;
        if (row.object != HostileObject::kNoHandle) {
            own = MakeObject(row, scratchFile);
            if (!own) return false;
            if (!DuplicateHandle(GetCurrentProcess(), own, target.process, &remote, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS)) {
                CloseHandle(own);
                return false;
            }
        }
        // Recorded before the post, so the check covers the handle even if posting fails.
        if (row.object == HostileObject::kEvent || row.object == HostileObject::kFile) {
            g_posted.push_back({row.name, row.object, own, remote});
        } else if (own) {
            // The duplicate in the taskbar's process keeps the section alive without this handle.
            CloseHandle(own);
        }
        // Sign-extended as a 32-bit size, the way the library posts it.
        const WPARAM wParam = static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<int32_t>(row.size)));
        return PostMessageA(target.window, target.message, wParam, reinterpret_cast<LPARAM>(remote)) != FALSE;
    }
    return false;
}

void CheckHostileHandlesOpen(const TaskbarTarget& target) {
    for (const PostedHandle& posted : g_posted) {
        HANDLE back = nullptr;
        bool open = DuplicateHandle(target.process, posted.remote, GetCurrentProcess(), &back, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS) != FALSE;
        if (open) {
            // Handle values are reused after a close, so a successful duplication alone does not
            // prove that the original object is still behind the value.
            open = posted.object == HostileObject::kEvent ? SameEvent(posted.own, back) : SameFile(posted.own, back);
            CloseHandle(back);
        }
        LogLine("! open %s %d", posted.name.c_str(), open ? 1 : 0);
    }
}
