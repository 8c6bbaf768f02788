/*
 * Composes the one-line texts that describe drives, takes figures and labels back out of such
 * texts, and runs the dialog that changes a volume label. A drive with a registered file system
 * supplies its own text, and the other drives get one put together from the drive table. The
 * parsing functions know the texts only by position and punctuation: the kind character at index
 * 0, then the colon, '>' and square brackets. The label command holds the file system's lock
 * around label calls but not while the dialog is open, so it tests for a reservation twice.
 */
#include "fs/drives/drive_texts.h"

#include "foundation/containers/comparators.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextSentenceEnd = 95;
constexpr int kTextQuestionEnd = 128;
constexpr int kTextCannotOpenDrive = 752;
constexpr int kTextCannotOpenDriveEnd = 753;
constexpr int kTextRemoveLabel = 754;
constexpr int kTextLabelFailed = 755;
constexpr int kTextArrow = 772;

// Volume labels of 12 characters or more are not taken.
constexpr int32_t kMaxLabelLength = 11;

// Text firstId, the path shortened to the message width, text lastId: the
// frame of the label messages.
RcString FramePath(int firstId, const RcString& path, int lastId) {
    return FramePathText(firstId, path, lastId, kFsMessagePathWidth);
}

void ShowText(const RcString& text) { g_ShowFsErrorText(text, kTextFsOkButton); }

void ShowAndRelease(RcString* text) {
    ShowText(*text);
    text->Release();
}

// Display texts in drive-letter order: the kind character is left out.
int CompareDisplayNames(const void* a, const void* b, uint32_t) {
    const RcString* left = static_cast<const RcString*>(a);
    const RcString* right = static_cast<const RcString*>(b);
    // The term GetLength() > 0 is 1 for a text with a kind character and 0 for an empty one, so an
    // empty text compares as zero bytes and never as length -1.
    return CompareBytes(left->CStr() + (left->GetLength() > 0), left->GetLength() - (left->GetLength() > 0),
                        right->CStr() + (right->GetLength() > 0),
                        right->GetLength() - (right->GetLength() > 0));
}

// The display name of a registered file system, held while it is asked.
bool RegisteredDisplayName(const RcString& root, RcString* name) {
    FileSystem* fileSystem = FindFileSystemByRoot(root);
    if (!fileSystem) return false;
    fileSystem->AddRef();
    *name = fileSystem->GetDisplayName();
    fileSystem->Release(0);
    return true;
}
}  // namespace

SortedVector* GetDriveDisplayNames() {
    SortedVector* names = new SortedVector;
    names->Init(0, CompareDisplayNames);
    uint32_t mask = GetDriveMask();
    for (int driveIndex = 0; driveIndex < kDriveCount; ++driveIndex) {
        // Bit n stands for drive index n: a mask of 5 lets indexes 0 and 2 through.
        if (!(mask & (1u << driveIndex))) continue;
        RcString root = DriveRootOf(driveIndex);
        RcString name;
        if (!RegisteredDisplayName(root, &name)) {
            char mark[2] = {static_cast<char>(GetDriveTableKind(driveIndex)), 0};
            name = ConcatCStrStr(mark, root);
            // A copy: a rescan may replace the stored name at any switch point.
            RcString network = GetDriveNetworkName(driveIndex);
            if (!network.IsEmpty()) {
                AppendStr(name, GetText(kTextArrow));
                AppendStr(name, network);
            }
            network.Release();
        }
        root.Release();
        // The vector gets a heap copy of its own, because name is released right after.
        names->Insert(NewStringCopy(name));
        name.Release();
    }
    return names;
}

RcString GetFreeSpaceText(const RcString& displayText, int withUnit) {
    RcString text;
    // Works on its own copy, as later rounds replace the text by that of the enclosing file
    // system. With "?C: 120 KB free" the colon is at 2, the digits start at 4 and end before 7,
    // giving "120"; withUnit moves the end to 10 and gives "120 KB".
    text.InitCopy(displayText);
    // Each round steps out one container level; a root path has at most 7
    // colons, so more rounds mean a text that leads nowhere.
    for (int round = 0; round <= kMaxRootColons + 1; ++round) {
        const char* characters = text.CStr();
        int32_t length = text.GetLength();
        int32_t end = length > 0 ? text.Find(1, '>') : -1;
        if (end < 0) end = length;
        // The last colon before the '>' counts, or the last one of the whole text without a '>'.
        // The scan starts at 1 because index 0 is the kind character.
        int32_t colon = -1;
        for (int32_t i = 1; i < end; ++i) {
            if (characters[i] == ':') colon = i;
        }
        if (colon < 0) break;
        int32_t start = colon + 1;
        while (start < length && characters[start] == ' ') ++start;
        if (start < length && characters[start] >= '0' && characters[start] <= '9') {
            int32_t stop = start;
            while (stop < length && characters[stop] != ' ') ++stop;
            if (withUnit) {
                // The unit word after the number ("KB", "bytes").
                int32_t unit = stop;
                while (unit < length && characters[unit] == ' ') ++unit;
                int32_t unitEnd = unit;
                while (unitEnd < length && characters[unitEnd] != ' ') ++unitEnd;
                if (unitEnd > unit) stop = unitEnd;
            }
            RcString figure = text.Mid(start, stop - start);
            text.Release();
            return figure;
        }
        // At a drive's ':' the figure is unknown.
        if (colon <= 2) break;
        // A colon further right belongs to a container's root. The characters between the kind
        // character and that colon lead to the part outside it, whose registered display name is
        // parsed in the next round.
        RcString before = text.Mid(1, colon - 1);
        RcString root = GetContainerPart(before);
        before.Release();
        RcString outer;
        bool found = !root.IsEmpty() && RegisteredDisplayName(root, &outer);
        root.Release();
        if (!found) break;
        text.Release();
        // text takes over the string of outer, so only text is released later on.
        text = outer;
    }
    text.Release();
    RcString empty;
    empty.InitCStr("");
    return empty;
}

// Finds the last ']' and then the nearest '[' before it, so "a[b] [c]" gives "[c]" and the nested
// "[a[b]]" gives "[b]]". Without a ']' close stays -1, the second loop does not run, and the
// result is empty.
RcString GetLastBracketedPart(const RcString& text) {
    const char* characters = text.CStr();
    int32_t close = -1;
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        if (characters[i] == ']') {
            close = i;
            break;
        }
    }
    int32_t open = -1;
    for (int32_t i = close - 1; i >= 0; --i) {
        if (characters[i] == '[') {
            open = i;
            break;
        }
    }
    if (open < 0) {
        RcString empty;
        empty.InitCStr("");
        return empty;
    }
    return text.Mid(open, close - open + 1);
}

namespace {

// Shows the busy text of a locked file system; true when there was one.
bool ShowBusyText(FileSystem* fileSystem) {
    // The busy text is a new string that belongs to the caller; null means that nobody holds the
    // drive.
    RcString* busy = fileSystem->GetBusyText();
    if (!busy) return false;
    ShowText(*busy);
    DeleteString(busy);
    return true;
}

void ShowLabelFailure(const RcString& root) {
    RcString text = FramePath(kTextLabelFailed, root, kTextSentenceEnd);
    ShowAndRelease(&text);
}

bool AskRemoveLabel(const RcString& root) {
    RcString text = FramePath(kTextRemoveLabel, root, kTextQuestionEnd);
    UserQuestion question = {QuestionKind::Confirm, kTextRemoveLabel, "Velwin", text.CStr(),
                             MB_YESNO | MB_ICONQUESTION};
    // The question holds only a pointer into text, so text may be released only after the answer.
    int answer = AskUser(question);
    text.Release();
    return answer == IDYES;
}

}  // namespace

void ChangeVolumeLabel(const RcString& root, void* owner) {
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    if (!fileSystem) {
        // A refusal the factory showed already is not reported twice.
        if (TakeTaskError(1) != kErrAlreadyReported) {
            RcString text = FramePath(kTextCannotOpenDrive, root, kTextCannotOpenDriveEnd);
            ShowAndRelease(&text);
        }
        return;
    }
    fileSystem->Lock();
    if (ShowBusyText(fileSystem)) {
        // Release takes 1 on the paths that still hold the lock and 0 on those that gave it up.
        fileSystem->Release(1);
        return;
    }
    // Cleared first, so that the error taken below comes from GetVolumeLabel. An empty label alone
    // does not show a failure, since a volume may have none.
    SetTaskError(kErrNone);
    AutoString label(fileSystem->GetVolumeLabel());
    if (TakeTaskError(1) != kErrNone) {
        ShowLabelFailure(root);
        fileSystem->Release(1);
        return;
    }
    // No lock while the user types.
    fileSystem->Unlock();
    RcString* entered = nullptr;
    g_DriveTableHooks.lineInputDialog(&entered, label, owner);
    bool wanted = entered && entered->GetLength() <= kMaxLabelLength;
    // An empty entry removes the label, which is confirmed only when there is one to remove.
    if (wanted && entered->IsEmpty() && !label->IsEmpty()) wanted = AskRemoveLabel(root);
    if (!wanted) {
        DeleteString(entered);
        fileSystem->Release(0);
        return;
    }
    fileSystem->Lock();
    // The drive may have been reserved while the dialog was open without the lock, so the busy
    // test is repeated before the label is written.
    if (!ShowBusyText(fileSystem)) {
        SetTaskError(kErrNone);
        int set = fileSystem->SetVolumeLabel(*entered);
        int32_t error = TakeTaskError(1);
        // The label's own error is already in the local variable; whatever this call leaves is
        // cleared on the next line.
        fileSystem->InvalidateVolumeInfo();
        SetTaskError(kErrNone);
        if (!set || error != kErrNone) ShowLabelFailure(root);
    }
    DeleteString(entered);
    fileSystem->Release(1);
}
