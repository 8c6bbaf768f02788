/*
 * Keeps a registry note for a parked window: the value's name is the handle in hexadecimal, its
 * data the owning process id. RecordParkedWindow and ForgetParkedWindow add and remove single
 * values, while ShowWindowsLeftParked reads them all back, checks each against the live windows
 * and then deletes the key. Registry failures are not reported, so parking goes on without a note.
 */
#include "ui/window/desktops/parked_windows_record.h"

#include <cinttypes>
#include <cstdio>

#include "foundation/system/later_calls.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextProgramKey = 37;
constexpr char kParkedWindowsKeyName[] = "Parked Windows";
// A handle written as hexadecimal digits, and its terminating NUL.
constexpr size_t kValueNameSize = 20;

// Owns one open key and closes it at the end of the scope. Out() overwrites the handle without
// closing it, so use an object for one open only.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Recording and forgetting must build the same name, or the delete would miss its value. Handle
// 0x1A2B gives "1a2b", without prefix or leading zeros.
void ValueNameOf(HWND window, char (&name)[kValueNameSize]) {
    snprintf(name, sizeof(name), "%" PRIxPTR, reinterpret_cast<uintptr_t>(window));
}

bool OpenParkedKey(REGSAM access, bool create, RegistryKey& key) {
    char path[MAX_PATH];
    ParkedWindowsKeyPath(path, sizeof(path));
    // Without create a missing key is a plain failure, so forgetting or reading never makes an
    // empty key.
    if (!create) return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, key.Out()) == ERROR_SUCCESS;
    return RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_VOLATILE, access, nullptr, key.Out(),
                           nullptr) == ERROR_SUCCESS;
}

// A handle's value from the lower-case hexadecimal digits ValueNameOf
// writes; false for any other text or one too long for a handle. (The C
// library's conversion would bind calls the oldest systems lack.)
bool ParseHandleName(const char* name, uintptr_t* value) {
    constexpr size_t kMaxDigits = sizeof(uintptr_t) * 2;
    uintptr_t parsed = 0;
    size_t digits = 0;
    for (; name[digits]; ++digits) {
        const char c = name[digits];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        // Tested before the shift, so no digit is pushed out at the top: a 64-bit build takes 16
        // digits and refuses a 17th. "1a2b" grows through 0x1, 0x1a and 0x1a2 to 0x1a2b.
        if (digits == kMaxDigits) return false;
        parsed = parsed << 4 | static_cast<uintptr_t>(digit);
    }
    // An empty name, as the key's default value has, is no handle.
    if (digits == 0) return false;
    *value = parsed;
    return true;
}

// A value this program wrote: a handle as its name, the window's process
// as a DWORD. Anything else in the key is passed over.
bool ReadRecord(const char* name, DWORD type, const DWORD& process, DWORD size, HWND* window) {
    if (type != REG_DWORD || size != sizeof(process)) return false;
    uintptr_t value = 0;
    if (!ParseHandleName(name, &value)) return false;
    *window = reinterpret_cast<HWND>(value);
    return true;
}

bool StillParked(HWND window, DWORD process) {
    DWORD owner = 0;
    // A window already visible needs no help, and a handle now owned by another process has been
    // reused.
    if (!IsWindow(window) || IsWindowVisible(window)) return false;
    GetWindowThreadProcessId(window, &owner);
    return owner == process;
}

}  // namespace

void ParkedWindowsKeyPath(char* path, size_t size) {
    snprintf(path, size, "%s\\%s", GetText(kTextProgramKey).CStr(), kParkedWindowsKeyName);
}

void RecordParkedWindow(HWND window) {
    RegistryKey key;
    if (!OpenParkedKey(KEY_SET_VALUE, true, key)) return;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[kValueNameSize];
    ValueNameOf(window, name);
    RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&process), sizeof(process));
}

void ForgetParkedWindow(HWND window) {
    RegistryKey key;
    if (!OpenParkedKey(KEY_SET_VALUE, false, key)) return;
    char name[kValueNameSize];
    ValueNameOf(window, name);
    RegDeleteValueA(key.Get(), name);
}

int32_t ShowWindowsLeftParked() {
    int32_t shown = 0;
    {
        RegistryKey key;
        if (!OpenParkedKey(KEY_QUERY_VALUE, false, key)) return 0;
        for (DWORD index = 0;; ++index) {
            char name[kValueNameSize * 2];
            // RegEnumValueA overwrites both sizes with the lengths it found, so they are set
            // afresh for each value.
            DWORD nameSize = sizeof(name);
            DWORD type = 0;
            DWORD process = 0;
            DWORD size = sizeof(process);
            const LONG status = RegEnumValueA(key.Get(), index, name, &nameSize, nullptr, &type,
                                              reinterpret_cast<BYTE*>(&process), &size);
            if (status == ERROR_NO_MORE_ITEMS) break;
            HWND window = nullptr;
            // A name or data too large for its buffer gives a status other than success and is
            // passed over here.
            if (status != ERROR_SUCCESS || !ReadRecord(name, type, process, size, &window)) continue;
            if (!StillParked(window, process)) continue;
            ShowWindowWithoutWaiting(window, SW_SHOW);
            ++shown;
        }
    }
    // The inner block has closed the key by now. Deleting it also drops the values that were
    // passed over.
    char path[MAX_PATH];
    ParkedWindowsKeyPath(path, sizeof(path));
    RegDeleteKeyA(HKEY_CURRENT_USER, path);
    return shown;
}
