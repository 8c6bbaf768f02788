/*
 * Installs the real icon chooser and then swaps in a shortcut reader that takes the icon file from
 * the first line of a text file. A path without the ending, a file that cannot be opened and a
 * failed read each give an empty answer.
 */
#include "tests/menus/icon_chooser_rec.h"

#include <windows.h>

#include <cstring>

#include "menus/icon_chooser/file_icons.h"
#include "menus/icon_chooser/icon_chooser_module.h"

namespace {

constexpr char kShortcutEnding[] = ".lnk";
constexpr DWORD kMaxLocation = MAX_PATH;

bool EndsAsShortcut(const RcString& path) {
    const int32_t ending = int32_t(sizeof(kShortcutEnding) - 1);
    // The path must be longer than the ending, which also keeps the pointer inside the text.
    return path.GetLength() > ending && lstrcmpiA(path.CStr() + path.GetLength() - ending, kShortcutEnding) == 0;
}

RcString IconLocationOfTestShortcut(const RcString& path) {
    char location[kMaxLocation + 1] = {};
    DWORD got = 0;
    if (EndsAsShortcut(path)) {
        HANDLE file = CreateFileA(path.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            if (!ReadFile(file, location, kMaxLocation, &got, nullptr)) got = 0;
            CloseHandle(file);
        }
    }
    DWORD length = 0;
    while (length < got && location[length] != '\r' && location[length] != '\n') ++length;
    RcString answer;
    answer.InitBuffer(location, int32_t(length));
    return answer;
}

}  // namespace

void InstallIconChooserRecording() {
    InstallIconChooser();
    g_IconChooserNeighbours.shortcutIconFile = IconLocationOfTestShortcut;
}
