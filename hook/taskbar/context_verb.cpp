#include "hook/taskbar/context_verb.h"

#include <vector>

namespace {

// Converts an ANSI name to a wide one; false when it does not fit.
bool ToWideName(const char* name, int32_t length, wchar_t (&wide)[kMaxWideNameChars]) {
    if (length <= 0) return false;
    const int needed = MultiByteToWideChar(CP_ACP, 0, name, length, nullptr, 0);
    if (needed <= 0 || !WideNameFits(int64_t(needed) + 1)) return false;
    if (MultiByteToWideChar(CP_ACP, 0, name, length, wide, kMaxWideNameChars) != needed) return false;
    wide[needed] = 0;
    return true;
}

LPITEMIDLIST ParseName(IShellFolder* folder, const char* name, int32_t length) {
    wchar_t wide[kMaxWideNameChars];
    if (!ToWideName(name, length, wide)) return nullptr;
    LPITEMIDLIST item = nullptr;
    if (FAILED(folder->ParseDisplayName(GetDesktopWindow(), nullptr, wide, nullptr, &item, nullptr))) return nullptr;
    return item;
}

// Item ids come from the shell's allocator and go back to it.
void FreeItemId(LPITEMIDLIST id) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return;
    allocator->Free(id);
    allocator->Release();
}

// The ids of one verb's items.
class ItemIds {
public:
    ~ItemIds() {
        for (LPITEMIDLIST id : ids_) FreeItemId(id);
    }
    void Add(LPITEMIDLIST id) { ids_.push_back(id); }
    UINT Count() const { return UINT(ids_.size()); }
    LPCITEMIDLIST* Array() { return const_cast<LPCITEMIDLIST*>(ids_.data()); }

private:
    std::vector<LPITEMIDLIST> ids_;
};

void InvokeVerb(IShellFolder* folder, ItemIds& ids, const char* verb) {
    IContextMenu* menu = nullptr;
    if (FAILED(folder->GetUIObjectOf(GetDesktopWindow(), ids.Count(), ids.Array(), IID_IContextMenu, nullptr,
                                     reinterpret_cast<void**>(&menu))))
        return;
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof(info);
    info.hwnd = GetDesktopWindow();
    info.lpVerb = verb;
    info.nShow = SW_SHOWNORMAL;
    menu->InvokeCommand(&info);
    menu->Release();
}

void RunVerbOnItems(const ShellMenuRequestParts& parts) {
    IShellFolder* folder = nullptr;
    LPITEMIDLIST first = nullptr;
    if (!BindShellFolderPath(parts.csidl, parts.folderPath, parts.folderPathLength, &folder, &first)) return;
    ItemIds ids;
    ids.Add(first);
    bool allFound = true;
    FurtherNameWalk names(parts);
    const char* name;
    int32_t length;
    while (allFound && names.Next(&name, &length)) {
        LPITEMIDLIST item = ParseName(folder, name, length);
        if (item) ids.Add(item);
        else allFound = false;
    }
    if (allFound) InvokeVerb(folder, ids, parts.verb);
    folder->Release();
}

}  // namespace

bool BindShellFolderPath(int32_t csidl, const char* path, int32_t pathLength, IShellFolder** folder,
                         LPITEMIDLIST* item) {
    IShellFolder* current = nullptr;
    if (FAILED(SHGetDesktopFolder(&current))) return false;
    LPITEMIDLIST currentItem = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &currentItem)) || !currentItem) {
        current->Release();
        return false;
    }
    FolderPathWalk walk(path, pathLength);
    FolderPathComponent component;
    while (walk.Next(&component)) {
        IShellFolder* inner = nullptr;
        const HRESULT bound = current->BindToObject(currentItem, nullptr, IID_IShellFolder,
                                                    reinterpret_cast<void**>(&inner));
        current->Release();
        FreeItemId(currentItem);
        if (FAILED(bound) || !inner) return false;
        current = inner;
        currentItem = ParseName(current, component.text, component.length);
        if (!currentItem) {
            current->Release();
            return false;
        }
    }
    *folder = current;
    *item = currentItem;
    return true;
}

void RunShellContextVerb(const ShellMenuRequestParts& parts) {
    const HRESULT ole = OleInitialize(nullptr);
    RunVerbOnItems(parts);
    if (SUCCEEDED(ole)) OleUninitialize();
}
