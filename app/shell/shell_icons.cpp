/*
 * Gives a path its icon id by one of two routes. A .pif goes through the installed resolver, and
 * an icon location found there is extracted into the icon store. Other paths, and a .pif that
 * names only a program, are asked of the shell, whose image list index becomes a negative id. The
 * list of the last shell answer is kept for ShellSmallImageList to hand out.
 */
#include "app/shell/shell_icons.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

#include "app/icons/icon_store.h"
#include "app/shell/shell_objects.h"

namespace {

constexpr char kPifExtension[] = ".pif";
constexpr int32_t kPifExtensionLength = 4;
constexpr UINT kOneIcon = 1;

HIMAGELIST g_SmallImageList;
PifIconResolver g_PifIconResolver = ResolvePifIcon;

// A folder whose name ends in .pif is not one; a path whose attributes cannot be read still counts
// as a file.
bool IsPifFile(const char* path) {
    const size_t length = strlen(path);
    if (length < size_t(kPifExtensionLength)) return false;
    if (lstrcmpiA(path + length - kPifExtensionLength, kPifExtension) != 0) return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The icon a .pif names, put into the icon store; false when none could be
// taken from its file.
bool StorePifIcon(const char* file, int32_t index, int32_t* id) {
    HICON large = nullptr, small = nullptr;
    if (ExtractIconExA(file, index, &large, &small, kOneIcon) == 0 || !large) {
        if (large) DestroyIcon(large);
        if (small) DestroyIcon(small);
        return false;
    }
    // The store's lock is held for the add alone; reading the icon file happens before it.
    IconStoreLock().Lock();
    const int32_t stored = AddIcon(NewIconRecord(large, small));
    IconStoreLock().Unlock();
    if (stored < 0) return false;
    *id = stored;
    return true;
}

}  // namespace

int32_t ResolvePifIcon(const char* pifPath, char* file, int32_t* index) {
    WCHAR widePath[kShellWideNameLength];
    if (!ToShellWideName(pifPath, static_cast<int32_t>(strlen(pifPath)), widePath)) return kPifNothing;
    ComPointer<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out())))
        return kPifNothing;
    ComPointer<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.Out()))) return kPifNothing;
    if (FAILED(persist->Load(widePath, STGM_READ))) return kPifNothing;
    file[0] = 0;
    int iconIndex = 0;
    // The call can succeed and still leave the name empty, so the text is tested as well.
    if (SUCCEEDED(link->GetIconLocation(file, MAX_PATH, &iconIndex)) && file[0] != 0) {
        *index = iconIndex;
        return kPifIconLocation;
    }
    if (SUCCEEDED(link->GetPath(file, MAX_PATH, nullptr, 0)) && file[0] != 0) return kPifProgramPath;
    return kPifNothing;
}

void SetPifIconResolver(PifIconResolver resolver) { g_PifIconResolver = resolver ? resolver : ResolvePifIcon; }

bool GetShellIconId(const char* path, int32_t* id, bool openIcon) {
    if (IsPifFile(path)) {
        char file[MAX_PATH];
        int32_t index = 0;
        switch (g_PifIconResolver(path, file, &index)) {
        case kPifIconLocation: return StorePifIcon(file, index, id);
        // The shell is then asked about the .pif's own path, not about the program path now in
        // file.
        case kPifProgramPath: break;
        default: return false;
        }
    }
    SHFILEINFOA info = {};
    const UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (openIcon ? SHGFI_OPENICON : 0);
    const DWORD_PTR list = SHGetFileInfoA(path, 0, &info, sizeof(info), flags);
    if (list == 0) return false;
    g_SmallImageList = reinterpret_cast<HIMAGELIST>(list);
    *id = kFirstSystemImageIconId - info.iIcon;
    return true;
}

HIMAGELIST ShellSmallImageList() { return g_SmallImageList; }
