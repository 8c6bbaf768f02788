// Attributes and the volume label of an ARJ archive. The label is a member
// of file type 4 outside the directory tree (in the loose entries), its
// name in the 8 + 3 form of a disk label.
#include "archive/archive_texts.h"
#include "archive/arj/arj_archive.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_errors.h"

namespace {

constexpr int32_t kLabelAttribute = 0x08;

}  // namespace

void ArjArchive::StoreAttributes(HeaderFirstEntry* member, int32_t attributes) {
    ArjEntry* entry = static_cast<ArjEntry*>(member);
    entry->attributes = attributes;
    // Attributes set here are DOS attributes: a Unix mode does not hold them.
    entry->fields.host = kArjHostDos;
    entry->fields.fileMode = static_cast<uint16_t>(attributes);
}

int ArjArchive::SetVolumeLabel(const RcString& label) {
    AutoString current(GetVolumeLabel());
    if (current->Equals(label)) return 1;
    if (label.IsEmpty()) {
        if (labelEntry_ == nullptr || !PrepareToModify(kModifyPrepare, kFsOpSetLabel)) {
            SetTaskError(kErrLabelFailed);
            return 0;
        }
        RemoveArchiveEntryAt(&looseEntries_, looseEntries_.IndexOf(labelEntry_));
        labelEntry_ = nullptr;
    } else {
        AutoString raw(StoredLabelText(label));
        raw->AnsiToOem();
        // A separator in the stored name would put the label into a
        // directory, where it is no label any more.
        if (raw->Find(0, '/') >= 0 || raw->Find(0, '\\') >= 0) {
            return Fail(kFsOpSetLabel, kFileErrCannotMake, kErrLabelFailed);
        }
        if (!PrepareToModify(kModifyPrepare, kFsOpSetLabel)) {
            SetTaskError(kErrLabelFailed);
            return 0;
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.CStr());
        FileNameString display = MakeEntryDisplayName(bytes, raw->GetLength());
        if (caseMode_ == kCaseInsensitive) display.ToUpper();
        if (labelEntry_ != nullptr) {
            // Out of the loose entries while its name (their order) changes.
            looseEntries_.RemoveAt(looseEntries_.IndexOf(labelEntry_));
            labelEntry_->SetRawName(bytes, raw->GetLength());
        } else {
            ArjEntry* entry = new ArjEntry(bytes, raw->GetLength());
            entry->MakeNewHeader(kArjTypeLabel, kArjFileMinVersion);
            entry->fields.fileMode = kLabelAttribute;
            entry->attributes = kLabelAttribute;
            entry->time.SetNow();
            entry->rawPrefixLength = 0;
            entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
            entry->dataOffset = EndOfMembers();
            entry->SetContainerList(&containerOrder_);
            labelEntry_ = entry;
        }
        labelEntry_->SetDisplayName(display);
        labelEntry_->headerDirty = 1;
        display.Release();
        looseEntries_.Insert(labelEntry_);
    }
    if (!UpdateArchiveEnd()) {
        ReportError(kFsOpSetLabel, kFileErrDiskFull);
        ScheduleWriteBack();
        SetTaskError(kErrLabelFailed);
        return 0;
    }
    headersInPlace_ = 0;
    NoteChange();
    return FinishLabelChange();
}
