// Where a file window goes: another path here or in a new window, the
// parent when the shown container or directory vanished.
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/input/drag_item.h"
#include "ui/ui_upcalls.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"

namespace {

constexpr int kTextPathNotOpened = 533;
constexpr int kTextOk = 1;
constexpr int kTextBrowseTitle = 534;

// After the prefix and its '\': the next component, up to ':' or '\'.
RcString ComponentBelow(const RcString& prefix, const RcString& path) {
    // The path must reach past the prefix and its '\', which LiesBelow checks first. With prefix
    // C:\A (4 characters) and path C:\A\B\D, start is 5, end stops at the '\' at 6 and the result
    // is B.
    const int32_t start = prefix.GetLength() + 1;
    int32_t end = start;
    while (end < path.GetLength() && path.CStr()[end] != ':' && path.CStr()[end] != '\\') ++end;
    return path.Mid(start, end - start);
}

bool LiesBelow(const RcString& prefix, const RcString& path) {
    // The length test comes first: it keeps the index below inside the path and leaves at least
    // one character after the '\' for ComponentBelow.
    return path.GetLength() > prefix.GetLength() + 1 && IsPathPrefix(prefix, path) &&
           path.CStr()[prefix.GetLength()] == '\\';
}

}  // namespace

// A file system whose case rule is still undecided is treated as ignoring case. The caller
// releases the returned name.
FileNameString InnerPathFor(FileSystem* fileSystem, const RcString& inner) {
    FileNameString name;
    const int32_t mode = fileSystem->GetCaseMode();
    name.Init(inner, mode == kCaseUndecided ? kCaseInsensitive : mode);
    return name;
}

void FileWindow::OpenPath(const RcString& path, int32_t mode, const RcString& currentName) {
    AutoString name(RcString{});
    name->InitCopy(currentName);
    AutoString shown(GetFullPath());
    // Going up without a given name makes the directory just left the current entry: from C:\A\B\D
    // to C:\A the name becomes B.
    if (name->IsEmpty() && mode != kOpenInNewWindow && description_.type != kSearchResultWindow &&
        LiesBelow(path, shown))
        name.Reset(ComponentBelow(path, shown));

    // Only kOpenHere in a directory window changes this window itself. Every other case opens a
    // window from a copy of the description, with the fields that must differ overwritten.
    if (mode != kOpenHere || description_.type != kDirectoryWindow) {
        auto* opened = new WindowDescription(description_);
        opened->x = GetLeft();
        opened->y = GetTop();
        if (mode == kOpenInNewWindow) {
            const int32_t step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFRAME);
            opened->x += step;
            opened->y += step;
        }
        opened->rootPart.Assign(AutoString(GetContainerPart(path)));
        opened->innerPath.Assign(AutoString(GetInnerPart(path)));
        opened->reportMissing = mode != kOpenQuietly;
        // The copy took over this window's pointers. This one and entries are cleared so that the
        // new window does not share them.
        opened->doneFlag = nullptr;
        opened->currentName.Assign(name);
        opened->settingsSource = kSettingsAlreadyLoaded;
        opened->entries = nullptr;
        // Only a window that is not a directory window gets here with kOpenHere. The other modes
        // open theirs in a separate task, so the caller goes on at once.
        if (mode == kOpenHere) {
            OpenFileWindowAndWait(opened, GetId());
        } else {
            CreateTask(OpenFileWindowTask, opened, kTaskOrdinary);
        }
        return;
    }
    NavigateInPlace(path, name);
}

// The new listing is fetched before the old one is released, so a path that cannot be opened
// leaves the window with what it showed.
void FileWindow::NavigateInPlace(const RcString& path, const RcString& currentName) {
    auto* info = new InfoWindow(SharedEmptyText(), this, false);
    AutoString root(GetContainerPart(path));
    AutoString inner(GetInnerPart(path));
    DirListingCache* listing = nullptr;
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    if (fileSystem) {
        // The lock spans both normalising and listing. On failure the file system is given up with
        // Release; on success it is only unlocked, because TakeListing needs it below.
        fileSystem->Lock();
        FileNameString innerName = InnerPathFor(fileSystem, inner);
        FileNameString normalized = fileSystem->NormalizePath(innerName, 0, 0);
        innerName.Release();
        if (TakeTaskError(0) == 0) listing = fileSystem->GetListing(normalized, 0);
        normalized.Release();
        if (!listing) {
            fileSystem->Release(1);
            fileSystem = nullptr;
        } else {
            fileSystem->Unlock();
        }
    }
    info->Delete(1);
    if (!listing) {
        SetTaskError(0);
        ShowErrorBox1(kTextPathNotOpened, kTextOk);
        AfterNestedDialog(0);
        return;
    }
    viewClosed_ = false;
    holder_.ReleaseListing();
    ReleaseFileSystem();
    if (entries_) {
        entries_->FreeArray();
    } else {
        entries_ = new SortedVector;
    }
    // The vector only points at the entries and does not own them, so freeing its array above
    // leaves the entries themselves alone.
    entries_->Init(kVectorNotOwning, CompareEntriesBySortWord, description_.filter.sortWords[0]);
    TakeListing(fileSystem, listing);
    ShowListingPath();
    RebuildMenus();
    // The new directory's list starts at its top.
    savedCurrent_ = savedTop_ = savedOffset_ = 0;
    entryList_ = nullptr;
    Relayout();
    // The name is built for the new file system, whose case rule may differ from the old one's.
    FileNameString keep = InnerPathFor(fileSystem, currentName);
    Reload(keep);
    keep.Release();
}

void FileWindow::ShowListingPath() {
    FileNameString inner = holder_.listing->GetPathFor(holder_.fileSystem);
    AutoString full(ConcatStr(holder_.fileSystem->RootPath(), inner));
    inner.Release();
    SetPath(full);
}

void FileWindow::OnPathGone(const RcString& path) {
    // Roots end in ':', so a root that begins with the path lies on it.
    if (!holder_.fileSystem) return;
    const RcString& root = holder_.fileSystem->RootPath();
    // A root shorter than the path cannot begin with it, so the window stays open.
    if (root.GetLength() < path.GetLength()) return;
    AutoString start(root.Mid(0, path.GetLength()));
    if (CompareNamesNoCase(start.CStr(), path.CStr(), false) != 0) return;
    // A bare drive such as D: has no parent to show. For C:\T\A.ZIP: the colon goes first, so that
    // the directory part is taken from C:\T\A.ZIP. kOpenQuietly opens the parent in another task,
    // which lets this window close right after.
    if (description_.type == kDirectoryWindow && path.GetLength() > 2) {
        AutoString parent(GetDirPart(AutoString(StripContainerColon(path))));
        if (!parent->IsEmpty()) OpenPath(parent, kOpenQuietly, SharedEmptyText());
    }
    CloseView();
}

bool FileWindow::ChooseInDirectoryBrowser(AutoString* path, int32_t* kind) {
    path->Reset(GetFullPath());
    // Directories, containers and files alike.
    *kind = kPathIsDirectory;
    const int chosen =
        g_UiUpcalls.browseForDirectory(this, &path->Get(), kind, SharedEmptyText(), GetText(kTextBrowseTitle));
    // AfterNestedDialog stands first so that it runs even when the user cancelled. A result other
    // than 0 counts as no choice.
    return AfterNestedDialog(0) == 0 && chosen && !(*path)->IsEmpty();
}

void FileWindow::BrowseDirectory() {
    AutoString path;
    int32_t kind = 0;
    if (!ChooseInDirectoryBrowser(&path, &kind)) return;
    if (kind == kPathIsFile) {
        // The file's directory, with the file made current.
        AutoString directory(GetDirPart(path));
        AutoString name(GetNamePart(path));
        OpenPath(directory, kOpenHere, name);
        return;
    }
    OpenPath(path, kOpenHere, SharedEmptyText());
}

void FileWindow::GoToPath(const RcString& path) {
    if (FileWindowShowsPath(*this, path)) {
        holder_.GoToPath(path);
        return;
    }
    OpenPath(path, kOpenHere, SharedEmptyText());
}

RcString StripContainerColon(const RcString& path) {
    // The length test keeps a drive such as C: whole, while C:\A.ZIP: becomes C:\A.ZIP. Either way
    // the caller gets a new string.
    if (path.GetLength() > 2 && path.CStr()[path.GetLength() - 1] == ':') return path.Mid(0, path.GetLength() - 1);
    RcString copy;
    copy.InitCopy(path);
    return copy;
}
