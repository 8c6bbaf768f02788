/*
 * Walks the path to its shell item, asks the item's folder for an icon extractor, and turns the
 * icon location that names into a large and a small icon. If the extractor does not deliver them
 * itself, they are taken from the named file. Both handles are null until extraction starts, and
 * the caller gets either the pair or none.
 */
#include "app/shell/shell_icon_extract.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/shell/my_computer_path.h"
#include "app/shell/shell_objects.h"
#include "ui/window/window_list.h"

namespace {

constexpr UINT kOneIcon = 1;
constexpr UINT kOneItem = 1;

// Whether both handles are there; a single one is destroyed.
bool KeepPair(HICON* largeIcon, HICON* smallIcon) {
    if (*largeIcon && *smallIcon) return true;
    if (*largeIcon) DestroyIcon(*largeIcon);
    if (*smallIcon) DestroyIcon(*smallIcon);
    *largeIcon = *smallIcon = nullptr;
    return false;
}

}  // namespace

bool ExtractShellIcons(const char* path, HICON* largeIcon, HICON* smallIcon, int32_t which) {
    *largeIcon = *smallIcon = nullptr;
    ComPointer<IShellFolder> folder;
    ShellItem item;
    IShellFolder* boundFolder = nullptr;
    LPITEMIDLIST boundItem = nullptr;
    if (!BindMyComputerPath(path, &boundFolder, &boundItem)) return false;
    folder.Adopt(boundFolder);
    *item.Out() = boundItem;
    ComPointer<IExtractIconA> extractor;
    LPCITEMIDLIST items[kOneItem] = {item.Get()};
    if (FAILED(folder->GetUIObjectOf(g_MainWindow, kOneItem, items, IID_IExtractIconA, nullptr, extractor.Out())))
        return false;
    char file[MAX_PATH] = "";
    int index = 0;
    UINT returned = 0;
    const UINT flags = which == kOpenFolderPicture ? GIL_OPENICON : 0;
    if (FAILED(extractor->GetIconLocation(flags, file, MAX_PATH, &index, &returned))) return false;
    const UINT sizes = MAKELONG(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON));
    // S_FALSE is a success code by which an extractor tells its caller to extract the icon from
    // the location itself, so the test is for S_OK and not for SUCCEEDED.
    if (extractor->Extract(file, index, largeIcon, smallIcon, sizes) != S_OK) {
        KeepPair(largeIcon, smallIcon);
        ExtractIconExA(file, index, largeIcon, smallIcon, kOneIcon);
    }
    return KeepPair(largeIcon, smallIcon);
}
