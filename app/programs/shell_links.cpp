#include "app/programs/shell_links.h"

#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "app/programs/path_checks.h"
#include "foundation/system/com_pointer.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextDirectorySeparator = 9;
constexpr int32_t kShellPathLength = MAX_PATH;
constexpr int32_t kDriveLength = 2;  // "X:"
// No user interface, and the search for a moved target given up after
// 5,120 ms (the time-out sits in the high word).
constexpr DWORD kResolveTimeoutMs = 5120;
constexpr DWORD kResolveFlags = SLR_NO_UI | (kResolveTimeoutMs << 16);

// The link path in wide characters; false when it does not fit the shell's
// limit (a cut path would save the shortcut under another name).
bool ToShellWidePath(const RcString& path, WCHAR (&wide)[kShellPathLength]) {
    return MultiByteToWideChar(CP_ACP, 0, path.CStr(), -1, wide, kShellPathLength) > 0;
}

// The target's directory, a drive with its backslash.
RcString WorkingDirectoryOf(const RcString& target) {
    AutoString directory(GetDirPart(target));
    if (directory->GetLength() == kDriveLength && EndsInRootMark(directory))
        AppendStr(directory.Get(), GetText(kTextDirectorySeparator));
    return directory.Detach();
}

bool NewShellLink(ComPointer<IShellLinkA>& link) {
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out()));
}

bool IsShellLinkFile(const RcString& path) {
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(path.CStr(), 0, &info, sizeof(info), SHGFI_ATTRIBUTES)) return false;
    return (info.dwAttributes & SFGAO_LINK) != 0;
}

// A path the shortcut names, normalised; the empty text when it is no
// valid path or (with noRoot) a root.
RcString AcceptedLinkPath(const char* text, bool noRoot) {
    AutoString raw;
    raw->AssignCStr(text);
    if (noRoot) return UsablePath(raw);
    return NormalizeValidPath(raw);
}

}  // namespace

int CreateShellLink(const RcString& target, const RcString& linkPath, const RcString& description,
                    const RcString& arguments) {
    WCHAR wideLinkPath[kShellPathLength];
    if (!ToShellWidePath(linkPath, wideLinkPath)) return 0;
    ComPointer<IShellLinkA> link;
    if (!NewShellLink(link)) return 0;
    AutoString directory(WorkingDirectoryOf(target));
    if (FAILED(link->SetPath(target.CStr()))) return 0;
    if (FAILED(link->SetDescription(description.CStr()))) return 0;
    if (FAILED(link->SetArguments(arguments.CStr()))) return 0;
    if (FAILED(link->SetWorkingDirectory(directory.CStr()))) return 0;
    ComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return 0;
    return SUCCEEDED(file->Save(wideLinkPath, TRUE)) ? 1 : 0;
}

RcString ResolveShellLink(const RcString& path, uint32_t flags) {
    RcString result;
    result.InitCopy(path);
    if (!IsOnPlainDrive(path) || !IsShellLinkFile(path)) return result;
    WCHAR widePath[kShellPathLength];
    if (!ToShellWidePath(path, widePath)) return result;
    ComPointer<IShellLinkA> link;
    if (!NewShellLink(link)) return result;
    ComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return result;
    if (FAILED(file->Load(widePath, STGM_READ))) return result;
    // A target that moved and is not found again keeps its stored path.
    link->Resolve(g_MainWindow, kResolveFlags);
    char text[kShellPathLength];
    if (SUCCEEDED(link->GetPath(text, kShellPathLength, nullptr, 0))) {
        AutoString target(AcceptedLinkPath(text, (flags & kResolveNoRoot) != 0));
        if (!target->IsEmpty()) result.Assign(target);
    }
    int iconIndex = 0;
    if ((flags & kResolveIconFile) && SUCCEEDED(link->GetIconLocation(text, kShellPathLength, &iconIndex))) {
        AutoString iconFile(AcceptedLinkPath(text, true));
        if (!iconFile->IsEmpty()) result.Assign(iconFile);
    }
    return result;
}
