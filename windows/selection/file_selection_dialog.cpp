/*
 * Runs a modal dialog that lets the user choose a file or a directory, with a directory list and,
 * in file mode, a file list and a mask field. Init turns the start path into a valid one, lays the
 * window out, shows the directory and then waits until the dialog closes. Each change of directory
 * goes through ChangeDirectory, which climbs from the wanted path until a listing can be read and
 * passes it to ShowListing. Accepting writes the caller's variables and deletes the dialog.
 * Several steps can end in the dialog's deletion, so callers look it up again by its serial id
 * before they touch a member.
 */
#include "windows/selection/file_selection_dialog.h"

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/path_normalizer.h"
#include "fs/recent_directories.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_field.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_lists.h"
#include "windows/selection/selection_path_rules.h"

namespace {

constexpr uint32_t kSelectionDialogStyle = 1222;
constexpr int32_t kFileModeIcon = 9067;
constexpr int32_t kDirectoryModeIcon = 9068;
constexpr int32_t kSelectionHelp = int32_t(0xB1F044E0u);
constexpr int kTextDirectorySection = 636;
constexpr int kTextFileSection = 637;
constexpr int kTextActivity = 638;
constexpr int kTextOkButton = 639;
constexpr int kTextCancelButton = 640;
constexpr int kTextMaskLabel = 314;
constexpr int kTextPathLabel = 369;
constexpr int kTextWidthKey = 455;
constexpr int kTextHeightKey = 456;
// Both list areas and the path edit take files and directories; the window
// and its client area also take one command and several files.
constexpr uint32_t kWindowDropKinds = 0x33;
constexpr uint32_t kEditDropKinds = 0x3;
// These two index listState_, in the order in which BeforeLayout collects the lists.
constexpr int32_t kDirectoryListState = 0;
constexpr int32_t kFileListState = 1;

constexpr int32_t kMargin = 8;
constexpr int32_t kButtonSlack = 8;
constexpr int32_t kButtonPadding = 24;
constexpr int32_t kLabelGap = 6;
// Rows of the lists at the dialog's base height, and each list's width
// there in line heights.
constexpr int32_t kBaseRows = 12;
constexpr int32_t kListWidthLines = 15;
constexpr int32_t kListFrame = 4;

int32_t ButtonHeight() { return g_FontMetrics.lineHeight + kButtonSlack; }
int32_t EditRowHeight() { return g_FontMetrics.controlHeight; }

// The base size is that of directory mode; file mode adds a second list
// and the mask row.
int32_t ListWidth() { return std::max(g_MinListWidth, kListWidthLines * g_FontMetrics.lineHeight); }
int32_t BaseWidth() { return ListWidth() + 2 * kMargin; }
int32_t WidthStep() { return ListWidth() + kMargin; }
int32_t HeightStep() { return EditRowHeight() + kMargin; }
int32_t BaseHeight() {
    // The sum follows the rows that Layout places: bar insets, lists, path row and buttons, with a
    // margin after each of the last three. A row added there has to be added here too, or it takes
    // its room from the lists.
    const DriveBarInsets insets = GetDriveBarInsets();
    return insets.top + insets.bottom + kBaseRows * g_FontMetrics.lineHeight + kListFrame + kMargin + EditRowHeight() +
           kMargin + ButtonHeight() + kMargin;
}
// With lists 240 wide, directory mode gives 240 + 2 * 8 = 256, and file mode adds 240 + 8 for a
// width of 504.
int32_t DialogWidth(bool directoryMode) { return BaseWidth() + (directoryMode ? 0 : WidthStep()); }
int32_t DialogHeight(bool directoryMode, int32_t extraHeight) {
    return extraHeight + BaseHeight() + (directoryMode ? 0 : HeightStep());
}

int32_t LabelWidth(int text) { return TextWidth(GetText(text)) + kLabelGap; }

bool SameNames(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

void ReleaseFileSystem(FileSystem* fileSystem) {
    if (!fileSystem) return;
    fileSystem->Lock();
    fileSystem->Release(1);
}

// The listing of a composite directory, read with the file system's
// error reports switched off.
DirListingCache* ReadListingQuietly(FileSystem* fileSystem, const RcString& directory) {
    // The report mode belongs to the file system, not to this call, so the lock is held from
    // reading the old mode until it is restored. Otherwise another user of the file system could
    // run with its reports switched off. A null result means that the directory could not be read.
    fileSystem->Lock();
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    FileNameString inner = InnerPathFor(fileSystem, AutoString(GetInnerPart(directory)));
    DirListingCache* listing = fileSystem->GetListing(inner, 0);
    inner.Release();
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Unlock();
    return listing;
}

}  // namespace

FileSelectionDialog::FileSelectionDialog(RcString* resultPath, int32_t* pathKind, const RcString& maskText,
                                         const RcString& title, int32_t* resultFlag, WindowBase* owner,
                                         int32_t extraHeight, int32_t helpContext)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(*pathKind == kChooseDirectoryKind),
                 DialogHeight(*pathKind == kChooseDirectoryKind, extraHeight), &title, kSelectionDialogStyle,
                 *pathKind == kChooseDirectoryKind ? kDirectoryModeIcon : kFileModeIcon,
                 helpContext == kDefaultSelectionHelp ? kSelectionHelp : helpContext, -1),
      resultPath_(resultPath),
      pathKind_(pathKind),
      currentKind_(*pathKind),
      directoryMode_(*pathKind == kChooseDirectoryKind),
      resultFlag_(resultFlag),
      extraHeight_(extraHeight),
      helpContext_(helpContext == kDefaultSelectionHelp ? kSelectionHelp : helpContext),
      holder_(this, this) {
    // The constructor only prepares the members. The derived class calls Init from its own
    // constructor, since virtual calls made here would not reach its overrides yet. The caller's
    // path, kind and flag are kept as pointers and read again in the destructor, so they have to
    // outlive the dialog.
    maskText_.InitCopy(maskText);
    pathText_.InitCopy(*resultPath);
    selectedDirectory_.InitCopy(SharedEmptyText());
    layoutDrive_.InitCopy(SharedEmptyText());
    currentDirectory_.InitCopy(SharedEmptyText());
    InitNameLists(&nameLists_);
    directoryEntries_.Init(kVectorNotOwning, CompareEntriesDirsFirst, kDirectoryRowOrder);
    fileEntries_.Init(kVectorNotOwning, CompareEntriesDirsFirst, kFileRowOrder);
    *resultFlag_ = 0;
    holder_.listener.callback = OnListingEvent;
    holder_.listener.context = reinterpret_cast<uintptr_t>(this);
    holder_.alwaysShow = false;
    // Still inside the construction's no-switch region.
    AddFileSelectionDialog(this);
    SetModalOwner(owner);
    SetDefaultButton(kSelectionOkId);
}

void FileSelectionDialog::Init() {
    // The wait below yields to the input loop, which the main task runs.
    VEL_ASSERT(CurrentTask() != MainTask());
    DialogWait wait;
    waitLock_ = wait.GetLock();
    // The id is taken while the dialog surely exists. The later checks compare just the pointer
    // with what the id finds, which works even after the dialog has been freed.
    const WindowSerialId id = GetId();
    WindowBase* owner = GetModalOwner();
    // Reading directories passes switch points; the window stays locked.
    LeaveNoSwitch();

    AutoString start(NormalizePath(*resultPath_, kNormalizeThroughContainers, this));
    if (!IsValidCompositePath(start)) start.Reset(GetDefaultDriveRoot());
    // The drive alone, such as "C:", is enough for the first layout, which picks the drive bar's
    // entry from it. If the start directory then turns out to lie on the same drive, ShowListing
    // needs no second layout.
    currentDirectory_.Assign(AutoString(start->Mid(0, 2)));

    Relayout();
    LockConfig();
    // LoadOptions unlocks the configuration itself when its second argument is 1, on failure too,
    // so the second try has to lock it again. With an empty section it reads nothing and takes the
    // minimum size.
    if (!LoadOptions(GetText(directoryMode_ ? kTextDirectorySection : kTextFileSection), 1)) {
        SetTaskError(0);
        LockConfig();
        LoadOptions(SharedEmptyText(), 1);
    }
    Restore();

    SetMaskText(maskText_);
    if (FindWindowBySerial(id) != this) return;
    ChangeDirectory(start);
    // Giving up closed the dialog: the destructor has let the wait go.
    if (FindWindowBySerial(id) != this) return;
    SetTaskError(0);
    // Balances the LeaveNoSwitch above, so that the wait and the rest of the construction run in
    // the no-switch region again.
    EnterNoSwitch();
    wait.Wait(this, NewStringCopy(GetText(kTextActivity)), owner);
}

FileSelectionDialog::~FileSelectionDialog() {
    // The pending task error is put aside and set again below, because RememberChosenDirectory
    // clears it on the way.
    const int32_t savedError = TakeTaskError(1);
    // No release notice outlives its dialog.
    CloseReleaseNotice();
    EnterNoSwitch();
    // The dialog leaves the list before its members are taken down, so that a task walking the
    // open dialogs no longer finds it.
    RemoveFileSelectionDialog(this);
    LeaveNoSwitch();
    directoryEntries_.FreeArray();
    fileEntries_.FreeArray();
    ReleaseModalOwner();
    if (*resultFlag_ == 1) RememberChosenDirectory();
    TaskLock* lock = waitLock_;
    // The member is cleared before the lock is released. Releasing it ends the wait in which Init
    // still stands.
    waitLock_ = nullptr;
    ReleaseDialogWait(lock);
    SetTaskError(savedError);
    maskText_.Release();
    pathText_.Release();
    selectedDirectory_.Release();
    layoutDrive_.Release();
    currentDirectory_.Release();
    ReleaseNameLists(&nameLists_);
}

void FileSelectionDialog::RememberChosenDirectory() {
    // The result is normalised afresh, as it may be text that was typed into the path field. One
    // that gives no valid composite path is not remembered, and its error is dropped.
    AutoString chosen(NormalizePath(*resultPath_, 0, nullptr));
    SetTaskError(0);
    if (!IsValidCompositePath(chosen)) return;
    if (RemembersDirectoryPart(*pathKind_, chosen.CStr(), chosen->GetLength())) chosen.Reset(GetDirPart(chosen));
    RecentDirectories::Push(chosen);
}

// --- sizes, layout, options

void FileSelectionDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = DialogWidth(directoryMode_);
    *height = DialogHeight(directoryMode_, extraHeight_);
}

void FileSelectionDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    // The side insets count on both sides, as Layout applies the same one left and right.
    const int32_t restWidth = 2 * (holder_.leftInset + kMargin);
    // What remains is the height of everything except the lists: at a line height of 16 the
    // minimum less 12 * 16 + 4 = 196.
    const int32_t restHeight = leastHeight - kBaseRows * g_FontMetrics.lineHeight - kListFrame;
    // Before the first layout there are no rows to measure, and the given size stays.
    if (!directoryList_) return;
    if (directoryMode_ || !fileList_) {
        directoryList_->AdjustWindowSize(width, height, restWidth, restHeight, leastWidth, leastHeight);
        return;
    }
    // Both lists show their widest rows and as many rows as fit.
    const int32_t wanted = restWidth + kMargin + directoryList_->GetWidest() + fileList_->GetWidest() + 2 * kListFrame;
    const int32_t rows = std::max(directoryList_->GetCount(), fileList_->GetCount());
    // The given size is the upper limit and the minimum wins over both: with 800 given and a
    // minimum of 504, a wanted width of 600 gives 600, and a wanted width of 400 gives 504.
    const int32_t tall = restHeight + rows * directoryList_->GetPitch() + kListFrame;
    *width = std::max(leastWidth, std::min(*width, wanted));
    *height = std::max(leastHeight, std::min(*height, tall));
}

void FileSelectionDialog::BeforeLayout() {
    // Layout creates the controls anew, so what they show is carried over in members: each list's
    // current row, top row and offset, and the texts of the edit fields. A control that does not
    // exist, as at the first layout, leaves its member as it was. The list pointers are cleared
    // afterwards because they belong to the layout that is ending.
    ListBox* lists[2] = {directoryList_, fileList_};
    for (int32_t i = 0; i < 2; ++i) {
        if (!lists[i]) continue;
        listState_[i] = {lists[i]->GetCurrent(), lists[i]->GetTopItem(), lists[i]->GetOffset()};
    }
    if (FindControlById(kSelectionPathEditId)) pathText_.Assign(AutoString(GetEditTextById(kSelectionPathEditId)));
    if (FindControlById(kSelectionMaskEditId)) maskText_.Assign(AutoString(GetEditTextById(kSelectionMaskEditId)));
    directoryList_ = nullptr;
    fileList_ = nullptr;
}

int32_t FileSelectionDialog::ExtraAreaTop(int32_t height) const {
    return height - kMargin - ButtonHeight() - extraHeight_;
}

void FileSelectionDialog::Layout(int32_t width, int32_t height) {
    AddControlDropArea(kSelectionDropWindow, kWindowDropKinds, -1);
    AddDropArea(kSelectionDropClient, kWindowDropKinds, 0, 0, width - 1, height - 1);
    // Records the drive this layout is made for. ShowListing compares it with the drive of a new
    // directory to decide whether another layout is due.
    layoutDrive_.Assign(AutoString(currentDirectory_.Mid(0, 2)));

    // From the bottom up: the buttons, the room of a derived dialog, the
    // mask row and the path row.
    const int32_t buttonTop = height - kMargin - ButtonHeight();
    // For a height of 400, a line height of 16, edit rows of 22 and no extra height, the buttons
    // start at 400 - 8 - 24 = 368. The extra area is empty and also starts at 368, the mask row at
    // 338, the path row at 308, and the lists end at 300.
    const int32_t extraTop = ExtraAreaTop(height);
    const int32_t maskTop = directoryMode_ ? extraTop : extraTop - kMargin - EditRowHeight();
    const int32_t pathTop = maskTop - kMargin - EditRowHeight();
    const int32_t listsBottom = pathTop - kMargin;

    // Despite its name this receives the height below the lists, 400 - 300 = 100 in the example
    // above. It has to be set before the drive bar is created.
    holder_.paneTop = height - listsBottom;
    holder_.CreateDriveBar(width, DriveIndexOfRoot(layoutDrive_));
    // The bar now shows the drive table as it is: a rescan that changed
    // nothing since needs no new layout.
    NoteDriveGeneration(DriveGeneration());
    const int32_t inset = holder_.showBar ? holder_.leftInset : kMargin;
    const int32_t left = inset;
    const int32_t right = width - inset - 1;
    const int32_t top = holder_.showBar ? holder_.topInset : kMargin;
    const int32_t bottom = listsBottom - (holder_.showBar ? holder_.bottomInset : 0) - 1;
    // With no bar and a width of 504, left is 8 and right is 495, so the middle is 8 + 487 / 2 =
    // 251. The directory list then ends at 247 and the file list begins at 255, a margin apart. In
    // directory mode the one list takes the whole width.
    const int32_t middle = directoryMode_ ? right : left + (right - left) / 2;

    const SelectionListState& directoryState = listState_[kDirectoryListState];
    directoryList_ = new DirectoryRowList(left, top, directoryMode_ ? right : middle - kMargin / 2, bottom, this,
                                          kSelectionDirectoryListId, directoryState.current, directoryState.top,
                                          directoryState.offset);
    AddControlDropArea(kSelectionDirectoryListId, kWindowDropKinds, kSelectionDirectoryListId);
    if (!directoryMode_) {
        const SelectionListState& fileState = listState_[kFileListState];
        fileList_ = new FileRowList(middle + kMargin / 2, top, right, bottom, this, kSelectionFileListId,
                                    fileState.current, fileState.top, fileState.offset);
        AddControlDropArea(kSelectionFileListId, kWindowDropKinds, kSelectionFileListId);
    }

    // Both labels share the wider width so that the two edit fields line up.
    const int32_t labelWidth = std::max(LabelWidth(kTextPathLabel), directoryMode_ ? 0 : LabelWidth(kTextMaskLabel));
    const int32_t editLeft = kMargin + labelWidth;
    const int32_t editWidth = width - kMargin - editLeft;
    // Centres the label's line on its edit row: (22 - 16) / 2 lowers it by 3.
    const int32_t labelRaise = (EditRowHeight() - g_FontMetrics.lineHeight) / 2;
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    DrawText(kMargin, pathTop + labelRaise, GetText(kTextPathLabel), -1, kPaneWindow);
    const EditBrowseTexts noBrowse = {BrowseTitle{&SharedEmptyText()}, BrowseFilter{&GetText(kTextNoBrowseFilter)}};
    // The field works on currentKind_, not on the caller's variable, which Accept sets once a
    // selection is taken.
    new EditField(editLeft, pathTop, editWidth, EditRowHeight(), this, kSelectionPathEditId, pathText_,
                  GetHelpContext(), kEnterToWindow, &currentKind_, &noBrowse, false);
    AddControlDropArea(kSelectionPathEditId, kEditDropKinds, kSelectionPathEditId);
    if (!directoryMode_) {
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        DrawText(kMargin, maskTop + labelRaise, GetText(kTextMaskLabel), -1, kPaneWindow);
        new EditField(editLeft, maskTop, editWidth, EditRowHeight(), this, kSelectionMaskEditId, maskText_,
                      GetHelpContext(), kEnterKept, &BrowseKindMaskList, nullptr, false);
        AddControlDropArea(kSelectionMaskEditId, kEditDropKinds, kSelectionMaskEditId);
    }

    // Both buttons take the width of the longer text, so they stay equal in every language.
    const int32_t buttonWidth = std::max(TextWidth(GetText(kTextOkButton)), TextWidth(GetText(kTextCancelButton))) +
                                kButtonPadding;
    new PushButton(kMargin, buttonTop, buttonWidth, ButtonHeight(), this, kSelectionOkId, GetText(kTextOkButton),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kSelectionCancelId,
                   GetText(kTextCancelButton), kButtonTakesFocus, GetHelpContext());
    SetFocusControl(directoryList_);
}

int FileSelectionDialog::LoadOptions(const RcString& section, int configLocked) {
    // The minimum serves as the default: a missing key keeps it for that dimension, while any
    // other read error makes the whole section fail and leaves the window's size alone.
    int32_t width = 0, height = 0;
    GetMinimumSize(&width, &height);
    bool sound = true;
    if (!section.IsEmpty()) {
        int32_t* values[2] = {&width, &height};
        const int keys[2] = {kTextWidthKey, kTextHeightKey};
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t value = ReadConfigInt(section, GetText(keys[i]), 0, INT32_MAX);
            // The error is taken after each read, so that one key's failure is not counted against
            // the next.
            const int32_t error = TakeTaskError(1);
            if (error == 0)
                *values[i] = value;
            else if (error != kErrConfigMissing)
                sound = false;
        }
    }
    // Unlocking comes before the failure return, so the lock is given up on both paths, and before
    // Resize, so it is not held while the window changes.
    if (configLocked) UnlockConfig();
    if (!sound) return 0;
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    // Stored values can be smaller than the present fonts or drive bar allow, hence the minimum is
    // applied again.
    Resize(std::max(width, leastWidth), std::max(height, leastHeight), kResizeKeepCentre);
    return 1;
}

void FileSelectionDialog::SaveOptions(const RcString& section) {
    WriteConfigInt(section, GetText(kTextWidthKey), GetClientWidth());
    WriteConfigInt(section, GetText(kTextHeightKey), GetClientHeight() - extraHeight_);
}

// --- showing directories

bool FileSelectionDialog::SetMaskText(const RcString& text) {
    // The text is parsed into a vector of its own first. The old masks are replaced only after
    // that has succeeded and the dialog is known to be still open, so a failed parse leaves the
    // filter as it was.
    SortedVector* parts = ParsePathList(text, this, 1);
    // A nested box may have shown; the dialog may have closed meanwhile.
    if (AfterNestedDialog(0)) {
        if (parts) {
            ClearStringVector(parts);
            delete parts;
        }
        return false;
    }
    if (!parts) return false;
    ClearStringVector(&nameLists_.include);
    // The strings themselves move to the include list. For that reason only the array of parts is
    // freed below; clearing parts as a string vector would free texts that the include list now
    // holds.
    for (int32_t i = 0; i < parts->Count(); ++i) nameLists_.include.Append(parts->GetAt(i));
    parts->FreeArray();
    delete parts;
    nameLists_.text.Assign(text);
    return true;
}

void FileSelectionDialog::LetGoOfDirectory() {
    // Both vectors point to entries without owning them. They are emptied together with the
    // release, since an entry may not outlast the hold on its listing.
    holder_.ReleaseListing();
    directoryEntries_.FreeArray();
    fileEntries_.FreeArray();
}

FileSelectionDialog::RootSearch FileSelectionDialog::FindOutermostRoot(const RcString& path, AutoString* found) {
    // Opens the roots along the path one by one. For "C:\A\x.zip:\B" it probes "C:" first and
    // finds the next colon at position 10. If the text before it, "C:\A\x.zip", is a file, the
    // next root is "C:\A\x.zip:". When that opens and no colon follows, the whole path is the
    // result; when it does not open, the result is "C:\A\x.zip".
    AutoString wanted(RcString{});
    wanted->InitCopy(path);
    AutoString root(path.Mid(0, 2));
    for (;;) {
        FileSystem* fileSystem = ProbeFileSystem(root);
        if (!fileSystem) {
            SetTaskError(0);
            if (root->GetLength() > 2) {
                // A container that does not open: its file's directory is
                // found by the up rule.
                found->Reset(root->Mid(0, root->GetLength() - 1));
                return RootSearch::kFound;
            }
            // A drive that does not open is replaced by the default drive root, and the wanted
            // path with it, because the rest of the old path means nothing there. If the default
            // root is the one that failed, the loop has to end here or it would repeat itself.
            AutoString fallback(GetDefaultDriveRoot());
            if (SameNames(fallback, root)) return RootSearch::kNothingOpens;
            root.Reset(fallback.Detach());
            wanted->Assign(root);
            continue;
        }
        const int32_t colon = FindColonFrom(wanted.CStr(), wanted->GetLength(), root->GetLength());
        ReleaseFileSystem(fileSystem);
        if (colon < 0) {
            found->Reset(wanted.Detach());
            return RootSearch::kFound;
        }
        AutoString before(wanted->Mid(0, colon));
        // What stands before the colon is no file, so nothing can be opened there. The search for
        // a directory goes on upwards from that text.
        if (GetPathKind(before) != kPathFile) {
            found->Reset(before.Detach());
            return RootSearch::kFound;
        }
        // Nested containers open outermost first.
        root.Reset(wanted->Mid(0, colon + 1));
    }
}

void FileSelectionDialog::ChangeDirectory(const RcString& path) {
    LetGoOfDirectory();
    // The old file system is remembered and let go only when the new directory is shown or the
    // dialog gives up.
    FileSystem* previous = holder_.fileSystem;
    holder_.fileSystem = nullptr;

    AutoString candidate;
    if (FindOutermostRoot(path, &candidate) == RootSearch::kNothingOpens) {
        GiveUp(previous);
        return;
    }

    FileSystem* fileSystem = nullptr;
    DirListingCache* listing = nullptr;
    for (;;) {
        // Each round tries the candidate's container first and then its directory. If the
        // container does not open, the candidate shrinks to the container itself, so the step up
        // leaves it instead of trying its inner directories one after the other. If only the
        // directory fails, as with a removed "C:\A\B", the step up leads to the directory above
        // it.
        AutoString container(GetContainerPart(candidate));
        fileSystem = container->IsEmpty() ? nullptr : ProbeFileSystem(container);
        if (!fileSystem) {
            SetTaskError(0);
            candidate.Reset(container.Detach());
        } else {
            listing = ReadListingQuietly(fileSystem, candidate);
            if (listing) break;
            SetTaskError(0);
            // Each round probes anew, so the file system of a failed round is released here. That
            // of the successful round passes to holder_ in ShowListing.
            ReleaseFileSystem(fileSystem);
            fileSystem = nullptr;
        }
        if (!StepUp(&candidate)) {
            GiveUp(previous);
            return;
        }
    }
    SetTaskError(0);
    ShowListing(fileSystem, listing, path);
    if (previous) previous->ReleaseWhenIdle();
}

bool FileSelectionDialog::StepUp(AutoString* candidate) {
    switch (ChooseUpStep(candidate->CStr(), candidate->Get().GetLength())) {
    case SelectionUpStep::kDefaultRoot: {
        AutoString fallback(GetDefaultDriveRoot());
        // Standing at the default drive root already means that it was tried without success.
        // Returning false here ends the climb in ChangeDirectory, which would otherwise go round
        // for ever.
        if (SameNames(fallback, *candidate)) return false;
        candidate->Reset(fallback.Detach());
        return true;
    }
    case SelectionUpStep::kContainerDirectory:
        candidate->Reset(candidate->Get().Mid(0, ContainerDirectoryLength(candidate->CStr(),
                                                                          candidate->Get().GetLength())));
        return true;
    case SelectionUpStep::kParentDirectory: candidate->Reset(GetDirPart(*candidate)); return true;
    }
    return false;
}

void FileSelectionDialog::ShowListing(FileSystem* fileSystem, DirListingCache* listing, const RcString& path) {
    holder_.fileSystem = fileSystem;
    holder_.listing = listing;
    // The lock spans joining the listeners and reading the entries, so a change to the listing
    // cannot fall unnoticed between the two.
    listing->lock.Lock();
    listing->AddListener(&holder_.listener);
    FillDirectoryEntries(*this);
    FileNameString seen = listing->GetPathFor(fileSystem);
    // The directory is put together from what was really opened, since the climb may have ended
    // above the path that was asked for.
    currentDirectory_.Assign(AutoString(ConcatStr(fileSystem->RootPath(), seen)));
    seen.Release();
    // Only an empty selection is filled, so going to other directories later does not overwrite a
    // directory already selected.
    if (directoryMode_ && selectedDirectory_.IsEmpty()) selectedDirectory_.Assign(currentDirectory_);
    listing->lock.Unlock();
    RecentDirectories::Push(currentDirectory_);

    // The number of backslashes is also the row of the current directory: "C:\A\B" has two, so
    // below row 0 for the drive and row 1 for A, row 2 is B. A drive root has none and gives row
    // 0.
    levelCount_ = 0;
    for (int32_t i = 0; i < currentDirectory_.GetLength(); ++i)
        if (currentDirectory_.CStr()[i] == '\\') ++levelCount_;
    reloadPending_ = false;

    // Another drive lays the dialog out again, which builds the lists anew
    // from their current and top rows set here.
    const bool layoutFollows = !SameNames(AutoString(currentDirectory_.Mid(0, 2)), layoutDrive_);
    if (directoryList_) {
        directoryList_->SetItemCount(DirectoryRowCount(*this));
        directoryList_->SetCurrent(levelCount_, false);
    }
    if (!directoryMode_) {
        int32_t start = 0;
        // If the path asked for names an entry of the directory now shown, that name goes to the
        // file list. For "C:\A\b.txt" shown as "C:\A" the start is 5 and the length 5, which gives
        // "b.txt". A length of 0 passes the empty text.
        const int32_t length = NamedEntrySpan(path.CStr(), path.GetLength(), currentDirectory_.CStr(),
                                              currentDirectory_.GetLength(), &start);
        AutoString name(path.Mid(start, length));
        FillFileList(*this, layoutFollows, length > 0 ? name.Get() : SharedEmptyText());
    }
    if (layoutFollows) Relayout();
}

void FileSelectionDialog::GiveUp(FileSystem* previous) {
    if (previous) previous->ReleaseWhenIdle();
    // A dialog with a modal child stays open with empty lists and is marked as waiting for a
    // reload; the next successful ShowListing clears the mark. Without a child the dialog is
    // deleted, so after ChangeDirectory a caller must not touch members before finding the dialog
    // again.
    if (GetModalChild()) {
        FileSystem* shown = holder_.fileSystem;
        holder_.fileSystem = nullptr;
        if (shown) shown->ReleaseWhenIdle();
        EmptySelectionLists(*this);
        reloadPending_ = true;
        return;
    }
    Delete(1);
    SetTaskError(kErrCancelled);
}

void FileSelectionDialog::GoToRow(int32_t row) {
    if (!directoryList_ || row < 0 || row >= directoryList_->GetCount()) return;
    directoryList_->SetCurrent(row, false);
    // The path is built as a text of its own before the change, because ChangeDirectory empties
    // the row vectors at its very start.
    AutoString path(RowPath(row));
    ChangeDirectory(path);
}

void FileSelectionDialog::GoToPath(const RcString& path) {
    // The comparison ignores case. A path that is already shown is left to the holder, and the
    // listing is not read again.
    if (SameNames(path, currentDirectory_)) {
        holder_.GoToPath(path);
        return;
    }
    const WindowSerialId id = GetId();
    ChangeDirectory(path);
    // The change may have deleted the dialog, so the serial id is checked before directoryList_ is
    // read. A new layout may also have replaced the list, which is why the member is read afresh.
    if (FindWindowBySerial(id) != this || !directoryList_) return;
    directoryList_->OnCurrentChanged();
}

void FileSelectionDialog::Accept() {
    if (!AcceptSelection()) return;
    *resultFlag_ = 1;
    // The text has to be fetched while the edit field still exists. The caller's variables are
    // likewise written before Delete, as the destructor tests the flag and remembers the directory
    // of the result path.
    if (FindControlById(kSelectionPathEditId)) pathText_.Assign(AutoString(GetEditTextById(kSelectionPathEditId)));
    resultPath_->Assign(pathText_);
    *pathKind_ = currentKind_;
    Delete(1);
    SetTaskError(kErrCancelled);
}

// --- the dialog of the browse buttons

BrowseDialog::BrowseDialog(RcString* resultPath, int32_t* pathKind, const RcString& maskText, const RcString& title,
                           int32_t* resultFlag, WindowBase* owner)
    : FileSelectionDialog(resultPath, pathKind, maskText, title, resultFlag, owner, 0, kDefaultSelectionHelp) {
    // Returns only after the dialog has closed and been freed, so no statement that uses a member
    // may follow it.
    Init();
}
