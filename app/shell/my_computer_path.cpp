#include "app/shell/my_computer_path.h"

#include <cstring>

#include "app/shell/shell_objects.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_list.h"

namespace {

constexpr char kSeparator = '\\';
constexpr char kSeparatorText[] = "\\";
constexpr int32_t kShortestWalkedPath = 2;

// The item of one component parsed in a folder. An empty component (two
// separators in a row) names no item.
bool ParseComponent(IShellFolder* folder, const char* text, int32_t count, ShellItem& item) {
    WCHAR wide[kShellWideNameLength];
    if (count == 0 || !ToShellWideName(text, count, wide)) return false;
    ULONG eaten = 0;
    return SUCCEEDED(folder->ParseDisplayName(g_MainWindow, nullptr, wide, &eaten, item.Out(), nullptr)) &&
           item.Get() != nullptr;
}

}  // namespace

bool BindMyComputerPath(const char* path, IShellFolder** folder, LPITEMIDLIST* item) {
    ComPointer<IShellFolder> current;
    if (FAILED(SHGetDesktopFolder(reinterpret_cast<IShellFolder**>(current.Out())))) return false;
    ShellItem currentItem;
    if (FAILED(SHGetSpecialFolderLocation(g_MainWindow, CSIDL_DRIVES, currentItem.Out()))) return false;
    const int32_t pathLength = static_cast<int32_t>(strlen(path));
    if (pathLength < kShortestWalkedPath) {
        *folder = current.Detach();
        *item = currentItem.Detach();
        return true;
    }
    // The walk ends at the last separator: the one the path ends in, or an
    // appended one.
    RcString copy;
    copy.InitBuffer(path, pathLength);
    AutoString walked(copy);
    if (path[pathLength - 1] != kSeparator) AppendCStr(walked.Get(), kSeparatorText);
    const char* text = walked.CStr();
    const int32_t last = walked->GetLength() - 1;
    int32_t start = 0;
    bool first = true;
    for (;;) {
        int32_t separator = start;
        while (text[separator] != kSeparator) ++separator;
        ComPointer<IShellFolder> next;
        if (FAILED(current->BindToObject(currentItem.Get(), nullptr, IID_IShellFolder, next.Out()))) return false;
        current.Adopt(next.Detach());
        // The first component keeps its separator, so a drive parses as its
        // root.
        const int32_t count = first ? separator + 1 - start : separator - start;
        if (!ParseComponent(current.Get(), text + start, count, currentItem)) return false;
        if (separator == last) break;
        start = separator + 1;
        first = false;
    }
    *folder = current.Detach();
    *item = currentItem.Detach();
    return true;
}
