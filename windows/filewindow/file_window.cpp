/*
 * Keeps what a directory window shows in step with its description and its listing. The
 * constructor copies the description, computes the columns and enters the window in the
 * file-window list before it builds title and menus. A derived window then attaches its file
 * system and listing through TakeListing, which notes the path's measures for the list. Later
 * changes of path go through SetPath, which updates the window list, the description, the recent
 * directories and the title together. Options and state are loaded from and saved to a
 * configuration section, and a loaded change runs the same column and menu steps again.
 */
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_work.h"

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/recent_directories.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/filewindow/saved_state_section.h"
#include "windows/titles/window_titles.h"

namespace {

// The keys of a saved window's section.
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextDesktopKey = 567;
constexpr int kTextMinimisedKey = 73;
constexpr int kTextPathKey = 74;

constexpr int32_t kPathIconId = 9038;

TitleKind KindOfType(int32_t type) {
    if (type == kMultiDirectoryWindow) return TitleKind::kMultiDirectory;
    if (type == kSearchResultWindow) return TitleKind::kSearchResult;
    return TitleKind::kDirectory;
}

}  // namespace

CountedEntry CountedOf(const DirEntry& entry) {
    return CountedEntry{entry.IsDirectory(), entry.size, entry.packedSize, IsMarkedState(entry.stateFlags)};
}

FileWindow::FileWindow(const WindowDescription& description, int32_t paneInset, int32_t x, int32_t y,
                       uint32_t style, int32_t iconId, int32_t helpContext)
    : WindowBase(x, y, description.width, description.height, nullptr, style, iconId, helpContext,
                 description.desktop),
      description_(description),
      holder_(this, this),
      paneInset_(paneInset) {
    selectionFilter_.Init();
    selectionFilter_.directoryMode = kFilterNoDirs;
    // From here the copied description serves only this window: the desktop, the current entry's
    // name and the done flag applied to its opening and must not carry over to later uses of the
    // copy.
    description_.desktop = kCurrentDesktopIndex;
    description_.currentName.Assign(SharedEmptyText());
    description_.doneFlag = nullptr;
    ComputeColumns();
    {
        AutoString full(GetFullPath());
        RecentDirectories::Push(full);
    }
    AddFileWindow(this);
    // The factory's no-switch level and the window base's: the window is in
    // the list before any other task runs.
    LeaveNoSwitch();
    LeaveNoSwitch();
    // The title contains the instance number, so it is composed only after AddFileWindow has
    // entered the window in the list.
    UpdateTitle();
    RebuildMenus();
}

FileWindow::~FileWindow() {
    // The rows are the listing's own entries, so only the vector and its array are freed here.
    if (entries_) {
        entries_->FreeArray();
        delete entries_;
        entries_ = nullptr;
    }
    RemoveFileWindow(this);
    selectionFilter_.Destroy();
}

DirEntry* FileWindow::GetEntryAt(int32_t index) const {
    return entries_ ? static_cast<DirEntry*>(entries_->GetAt(index)) : nullptr;
}

int32_t FileWindow::GetCurrentIndex() const {
    if (!entryList_ || GetEntryCount() == 0) return -1;
    return entryList_->GetCurrent();
}

// Packs the three display switches into bits 0 to 2: with the first and third on, the result is 1
// | 4 = 5.
uint32_t FileWindow::GetDisplayFlags() const {
    uint32_t flags = 0;
    for (int i = 0; i < 3; ++i)
        if (description_.filter.switches[i]) flags |= 1u << i;
    return flags;
}

RcString FileWindow::GetInnerPath() const {
    RcString copy;
    copy.InitCopy(description_.innerPath);
    return copy;
}

RcString FileWindow::GetFullPath() const { return ConcatStr(description_.rootPart, description_.innerPath); }

int32_t FileWindow::SelectionMarkState() const {
    return counters_.markedDirectories + counters_.markedFiles > 0 ? 1 : 0;
}

SortedVector* FileWindow::NewShownListings() const {
    if (!holder_.listing) return nullptr;
    auto* listings = new SortedVector;
    listings->Init(kVectorNotOwning);
    listings->Append(holder_.listing);
    return listings;
}

SortedVector* FileWindow::NewMarkedEntriesOf(DirListingCache* listing) {
    // A listing the window does not show gives null, while a shown one without marks gives an
    // empty vector. The caller deletes the vector.
    if (!listing || holder_.listing != listing) return nullptr;
    return GetMarkedEntries();
}

SortedVector* FileWindow::NewMarkedRows(const DirListingCache* listing) const {
    auto* marked = new SortedVector;
    marked->Init(kVectorNotOwning, CompareEntriesDirsFirst, 0);
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        DirEntry* entry = GetEntryAt(i);
        // Only bit 0 counts: an entry at 3 is taken, one at 2 is left out because its mark is
        // still pending.
        if ((entry->stateFlags & 1) && (!listing || entry->owner == listing)) marked->Insert(entry);
    }
    return marked;
}

bool FileWindow::ListsSeveralDirectories() const {
    return description_.type == kMultiDirectoryWindow || description_.type == kSearchResultWindow;
}

void FileWindow::ComputeColumns() {
    ColumnMetrics metrics;
    FillColumnMetrics(description_, &metrics);
    // The directory mode picks which pair of column words applies; an index of 2 would decode
    // words 2 and 3.
    const LayoutChoice choice = ChooseLayout(description_.filter.directoryMode);
    DecodeColumnLayout(description_.filter.columnWords[choice.columnWordIndex],
                       description_.filter.columnWords[choice.columnWordIndex + 1], choice.positionCount, &layout_);
    ::ComputeColumns(metrics, layout_, &columns_);
    // The constructor gets here before there is a list, hence the test. An existing list takes the
    // new layout first and then its item count, which stays 0 until the rows may be shown.
    if (auto* list = static_cast<EntryListBox*>(entryList_)) {
        list->OnLayoutChanged();
        list->SetItemCount(listShown_ ? GetEntryCount() : 0);
    }
}

void FileWindow::UpdateTitle() {
    const TitleTexts texts = {GetText(kTitleNumberOpenText).CStr(), GetText(kTitleNumberCloseText).CStr(),
                              GetText(kTitleResultOpenText).CStr(), GetText(kTitleResultCloseText).CStr()};
    AutoString path(GetFullPath());
    const TitleKind kind = KindOfType(description_.type);
    // The first call has no buffer and only measures; the second writes the text. A title of 20
    // characters needs 21 for the final zero.
    const int32_t length =
        ComposeFileWindowTitle(path.CStr(), instance_, kind, description_.resultText.CStr(), texts, nullptr, 0);
    char* buffer = new char[length + 1];
    ComposeFileWindowTitle(path.CStr(), instance_, kind, description_.resultText.CStr(), texts, buffer, length + 1);
    AutoString title(RcString{});
    title->InitCStr(buffer);
    delete[] buffer;
    SetTitle(title, SharedEmptyText());
}

void FileWindow::SetPath(const RcString& fullPath) {
    AutoString shown(GetFullPath());
    // An unchanged path ends here, so it is not pushed to the recent directories again and the
    // instance numbers stay.
    if (shown->Equals(fullPath)) return;
    AutoString root(GetContainerPart(fullPath));
    AutoString inner(GetInnerPart(fullPath));
    EnterNoSwitch();
    // The window list is told while the description still holds the old path. Both change in one
    // no-switch region, so no other task finds them disagreeing.
    MoveFileWindow(this, root, inner);
    description_.rootPart.Assign(root);
    description_.innerPath.Assign(inner);
    LeaveNoSwitch();
    RecentDirectories::Push(fullPath);
    UpdateTitle();
}

void FileWindow::RebuildMenus() {
    holder_.settingsGeneration = g_SettingsGeneration;
    g_FileWindowWork.rebuildMenus(*this);
    // Only the root of a file system that is already attached gets the root's own icon; an inner
    // path, or no file system yet, gets the plain path icon.
    SetIconId(description_.innerPath.IsEmpty() && holder_.fileSystem
                  ? GetRootIconId(description_.rootPart, 1)
                  : kPathIconId);
}

int FileWindow::LoadOptions(const RcString& section, int configLocked) {
    if (!description_.Load(section)) return 0;
    // The caller's configuration lock is given up only once loading has succeeded, and before the
    // rows are read again. On a result of 0 the caller still holds it.
    if (configLocked) UnlockConfig();
    ComputeColumns();
    RebuildMenus();
    if (holder_.listing) Reload(SharedEmptyText());
    Resize(description_.width, description_.height, kResizeMoveTo);
    return 1;
}

void FileWindow::SaveOptions(const RcString& section) { description_.Save(section); }

int FileWindow::SaveState(const RcString& section) {
    const SavedStateSection saving(section);
    SaveOptions(section);
    WriteConfigInt(section, GetText(kTextWindowTypeKey), description_.type);
    // The description's own desktop was reset by the constructor, so the real one is asked of the
    // window and written separately.
    WriteConfigInt(section, GetText(kTextDesktopKey), GetDesktop());
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() != kShowNormal);
    SavePosition(section);
    AutoString full(GetFullPath());
    WriteConfigString(section, GetText(kTextPathKey), full);
    return 1;
}

int FileWindow::AfterNestedDialog(intptr_t configLocked) {
    // A view closed while the dialog was open is finished here. A result of 1 tells the caller
    // that the lock is released and that the window may be gone.
    if (!viewClosed_) return 0;
    if (configLocked) UnlockConfig();
    CloseView();
    return 1;
}

int32_t FileWindow::IndexOfEntry(const DirEntry* entry) const {
    if (!entries_ || !entry) return -1;
    const int32_t index = entries_->IndexOf(entry);
    return index >= 0 ? index : -1;
}

int32_t FileWindow::InsertEntry(DirEntry* entry) {
    if (!entries_) return -1;
    return entries_->Insert(entry);
}

int32_t FileWindow::ItemWidthOf(int32_t index) const {
    return entryList_ && listShown_ ? entryList_->ItemWidth(index) : 0;
}

void FileWindow::TakeListing(FileSystem* fileSystem, DirListingCache* listing) {
    holder_.fileSystem = fileSystem;
    holder_.listing = listing;
    // The context must be set before AddListener, since events may arrive as soon as the listing
    // knows the listener.
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
    listing->lock.Lock();
    listing->AddListener(&holder_.listener);
    listing->lock.Unlock();
    NoteListingPath();
}

void FileWindow::NoteListingPath() {
    // Needs a listing. Both measures are copies, so they have to be taken again whenever the
    // listing's path changes, as OnDirectoryMoved does.
    rootPathLength_ = holder_.listing->GetPath().GetLength();
    pathPixelWidth_ = holder_.listing->GetPathWidth();
}

void FileWindow::ReleaseFileSystem() {
    FileSystem* fileSystem = holder_.fileSystem;
    if (!fileSystem) return;
    // Clearing the member first makes a second call do nothing, so the reference is given back
    // once.
    holder_.fileSystem = nullptr;
    fileSystem->ReleaseWhenIdle();
}
