// The volume label of a ZIP archive: a member with attribute 8 and no data
// at the top level, kept outside the directory tree (in the loose entries)
// and shown in the 8 + 3 form of a disk label.
#include "archive/zip/zip_archive.h"
#include "archive/zip/zip_names.h"
#include "archive/archive_texts.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {

constexpr int32_t kLabelAttribute = 0x08;

}  // namespace

RcString ZipArchive::GetVolumeLabel() {
    SetTaskError(kErrNone);
    RcString label;
    if (labelEntry_ == nullptr) {
        label.InitCStr("");
        return label;
    }
    return LabelOfStoredName(labelEntry_->displayName);
}

int ZipArchive::SetVolumeLabel(const RcString& label) {
    ForgetWriteCount();
    RcString current = GetVolumeLabel();
    const bool same = current.Equals(label);
    current.Release();
    if (same) return 1;

    if (label.IsEmpty()) {
        if (labelEntry_ == nullptr || !PrepareToModify(kModifyPrepare, kFsOpSetLabel)) {
            SetTaskError(kErrLabelFailed);
            return 0;
        }
        headersInPlace_ = 0;
        const int64_t bytes = EntryArchiveBytes(labelEntry_);
        RemoveArchiveEntryAt(&looseEntries_, looseEntries_.IndexOf(labelEntry_));
        labelEntry_ = nullptr;
        GrowArchiveEnd(-bytes);
    } else {
        AutoString raw(StoredLabelText(label));
        raw->AnsiToOem();
        // A separator in the stored name would put the label into a
        // directory, where it is no label any more.
        if (raw->Find(0, '/') >= 0 || raw->Find(0, '\\') >= 0) {
            return Fail(kFsOpSetLabel, kFileErrCannotMake, kErrLabelFailed);
        }
        if (labelEntry_ == nullptr && !HasRoomForEntries(1)) {
            return Fail(kFsOpSetLabel, kFileErrTooLargeForFormat, kErrLabelFailed);
        }
        if (!PrepareToModify(kModifyPrepare, kFsOpSetLabel)) {
            SetTaskError(kErrLabelFailed);
            return 0;
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.CStr());
        const int64_t growth = labelEntry_ != nullptr
                                   ? 2 * static_cast<int64_t>(raw->GetLength() - labelEntry_->rawNameLength)
                                   : kZipHeaderPairBytes + 2 * static_cast<int64_t>(raw->GetLength());
        if (!GrowArchiveEnd(growth)) {
            ReportError(kFsOpSetLabel, kFileErrDiskFull);
            ScheduleWriteBack();
            SetTaskError(kErrLabelFailed);
            return 0;
        }
        headersInPlace_ = 0;
        FileNameString display = MakeEntryDisplayName(bytes, raw->GetLength());
        if (caseMode_ == kCaseInsensitive) display.ToUpper();
        if (labelEntry_ != nullptr) {
            // Out of the loose entries while its name (their order) changes.
            looseEntries_.RemoveAt(looseEntries_.IndexOf(labelEntry_));
            labelEntry_->SetRawName(bytes, raw->GetLength());
            labelEntry_->SetDisplayName(display);
            // The new name is OEM, whatever character set the old one had.
            labelEntry_->flags = static_cast<uint16_t>(labelEntry_->flags & ~kZipFlagUtf8);
        } else {
            ZipEntry* entry = new ZipEntry(bytes, raw->GetLength());
            entry->InitNew();
            entry->SetDisplayName(display);
            DateTime now;
            now.SetNow();
            entry->SetTime(now);
            entry->rawPrefixLength = 0;
            entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
            entry->attributes = kLabelAttribute;
            entry->dataOffset = EndOfMembers();
            entry->SetContainerList(&containerOrder_);
            labelEntry_ = entry;
        }
        display.Release();
        looseEntries_.Insert(labelEntry_);
    }
    return FinishLabelChange();
}
