/*
 * Spans one ZIP archive over several disks or disk images. Run opens the source, reads its first
 * record and then loops: it creates the part at the target path, labels the disk if asked, lets
 * WriteDisk fill the part, and prompts for the next disk until the writer reports the archive
 * done. The reader, the writer and the target path live in SpanRun across disk changes, so a
 * record that met a full disk is taken up again on the next one. StreamSource and StreamDiskOutput
 * adapt file streams to the record code and turn task errors into counts and flags.
 */
#include "archive/ziptools/span/span_zip_run.h"

#include <windows.h>

#include <cstdio>

#include "archive/ziptools/span/span_zip_records.h"
#include "archive/ziptools/zip_tool_host.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/file_stream.h"

// The last column must stay the inverse of SpanChoiceFromStored: index 4 stores 5 and index 5
// stores 4, the others store themselves.
const SpanDiskSize kSpanDiskSizes[kSpanChoiceCount] = {
    {362496, 1, 0},        // 360 KB
    {730112, 2, 1},        // 720 KB
    {1213952, 3, 2},       // 1.2 MB
    {1457664, 4, 3},       // 1.44 MB
    {1716224, 7, 5},       // 1.68 MB
    {1073741824, 0, 4},    // no limit: a part fills its disk
};

namespace {

// Choices 4 and 5 are kept swapped in the options: a stored value above 3
// maps to 9 minus itself, both ways.
constexpr int32_t kLastUnswappedChoice = 3;
constexpr int32_t kSwapSum = 9;

enum SpanText : int32_t {
    kTextLabelQuestion = 1390,
    kTextLabelHead = 1391,
    kTextPartWriteFailed = 1392,
    kTextNotPlainZip = 1393,
    kTextTargetNotCreated = 1394,
    kTextNextDisk = 1395,
    kTextWriteNextPart = 1396,
    kTextDiskNotOpened = 1397,
    kTextSourceNotOpened = 1388,
    kTextSourceSizeUnknown = 1389,
    kTextNoMemory = 1386,
    kTextSpanTitle = 1387,
    kTextQuestionMark = 128,
};

void TellUser(ZipToolHost& host, int32_t textId) {
    UserQuestion question = {QuestionKind::Message, textId, GetText(kTextSpanTitle).CStr(), GetText(textId).CStr(),
                             MB_OK | MB_ICONEXCLAMATION};
    host.Ask(question);
}

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

// Adapts the size type for TryAllocMem; the reader and the writer both get this pair of functions.
void* AllocateSpanMemory(size_t bytes) { return TryAllocMem(static_cast<ptrdiff_t>(bytes)); }

const SpanMemory kSpanMemory = {AllocateSpanMemory, MemFree};

// The source archive as the record reader reads it.
class StreamSource final : public SpanSource {
public:
    explicit StreamSource(FileStream& stream) : stream_(stream) {}
    // A short read at the end of the source leaves its code, which would
    // stop the next seek: the count tells the caller all it needs.
    int32_t Read(void* buffer, int32_t count) override {
        const int32_t got = stream_.Read(buffer, count);
        if (got != count) TakeTaskError(1);
        return got < 0 ? 0 : got;
    }
    // Success is judged by the position reached alone; the task error is taken either way so that
    // it can't disturb a later call.
    bool SeekTo(int64_t offset) override {
        const bool moved = stream_.Seek(offset, FileStream::kSeekFromStart) == offset;
        TakeTaskError(1);
        return moved;
    }
    int64_t Tell() override { return stream_.Tell(); }

private:
    FileStream& stream_;
};

// The part on the current disk: written straight through, a full disk not
// shown to the user (the run goes on with the next disk).
class StreamDiskOutput final : public SpanDiskOutput {
public:
    StreamDiskOutput(FileStream& part, ZipToolHost& host, int64_t sourceSize)
        : part_(part), host_(host), sourceSize_(sourceSize) {}
    // Returns the bytes that reached the part, never below 0. A full disk leaves failed false, so
    // the caller sees it only as a short count; any other error sets failed.
    int32_t Write(const void* bytes, int32_t count, bool* failed) override {
        // Cleared first, so that the code taken after the write belongs to this write.
        SetTaskError(kErrNone);
        int32_t written = part_.WriteDirect(bytes, count, 1);
        const int32_t error = TakeTaskError(1);
        *failed = error != kErrNone && error != kErrDiskFull;
        return written < 0 ? 0 : written;
    }
    bool CutAt(int64_t offset) override {
        SetTaskError(kErrNone);
        // Both steps must land on the offset: the cut sets the new end, the seek puts the next
        // write there.
        const bool cut = part_.Truncate(offset) == offset && part_.Seek(offset, FileStream::kSeekFromStart) == offset;
        TakeTaskError(1);
        return cut;
    }
    bool GoOn(int64_t consumed) override { return host_.CheckProgress(consumed, sourceSize_) != 0; }

private:
    FileStream& part_;
    ZipToolHost& host_;
    int64_t sourceSize_;
};

// Whether the user is asked before a disk is labelled: archives that hold
// other things, and drives others use (network drives, watched drives);
// floppies, other removable drives and other containers are labelled
// without asking.
bool AsksBeforeLabel(FileSystem* fileSystem) {
    fileSystem->Lock();
    FileSystem* looked = fileSystem->GetTargetFileSystem();
    if (looked == nullptr) looked = fileSystem;
    // The subst bit is masked out, so that a substituted file system is judged by its underlying
    // kind.
    const int32_t kind = looked->GetKind() & ~kFsKindSubst;
    bool asks = kind == kFsKindZip || kind == kFsKindArj;
    if (kind == kFsKindNative) {
        // A negative index means the root has no entry to look up in the drive table; then only
        // the watched state counts.
        const int32_t drive = DriveIndexOfRoot(looked->RootPath());
        asks = looked->IsWatched() || (drive >= 0 && GetDriveTableKind(drive) == kDriveKindNetwork);
    }
    fileSystem->Unlock();
    return asks;
}

// A refused question skips the label but not the span, and an error from setting the label is
// dropped as well.
void LabelDisk(ZipToolHost& host, FileSystem* fileSystem, int32_t diskIndex) {
    if (AsksBeforeLabel(fileSystem)) {
        AutoString text(ConcatStr(GetText(kTextLabelQuestion), fileSystem->RootPath()));
        AppendStr(text.Get(), GetText(kTextQuestionMark));
        UserQuestion question = {QuestionKind::Confirm, kTextLabelQuestion, GetText(kTextSpanTitle).CStr(),
                                 text.CStr(), MB_YESNO | MB_ICONQUESTION};
        if (host.Ask(question) != IDYES) return;
    }
    AutoString label(SpanDiskLabel(diskIndex));
    fileSystem->Lock();
    fileSystem->SetVolumeLabel(label);
    TakeTaskError(1);
    // Makes the volume information be read anew, as the label in it may have changed.
    fileSystem->InvalidateVolumeInfo();
    fileSystem->Unlock();
}

// The state of one span between its steps.
class SpanRun {
public:
    // The request and the size are kept by reference and must outlive the run. The target is
    // copied, because the disk prompt and the numbered images change it.
    SpanRun(ZipToolHost& host, const SpanZipRequest& request, const SpanDiskSize& size)
        : host_(host), request_(request), size_(size), writer_(size.capacity, kSpanMemory),
          target_(CopyOf(request.target)) {}
    ~SpanRun() {
        ReleaseDisk();
        if (progressOpen_) host_.CloseProgress();
        if (buffer_) MemFree(buffer_);
        delete reader_;
    }
    int Run();

private:
    int WriteDisk(FileStream& part);
    void OpenProgress() {
        host_.OpenProgress(ZipToolMode::kSpan, request_.source, target_);
        progressOpen_ = true;
    }
    void CloseProgress() {
        if (progressOpen_) host_.CloseProgress();
        progressOpen_ = false;
    }
    // Clearing the pointer makes a second call harmless: NextDisk, Run and the destructor all call
    // this.
    void ReleaseDisk() {
        if (diskFileSystem_ == nullptr) return;
        diskFileSystem_->Lock();
        diskFileSystem_->Release(1);
        diskFileSystem_ = nullptr;
    }
    bool NextDisk();
    void LabelCurrentDisk();
    // A text id of 0 fails silently, which is how a cancel ends the run without a message.
    int FailTelling(int32_t textId) {
        if (textId) TellUser(host_, textId);
        return 0;
    }

    ZipToolHost& host_;
    const SpanZipRequest& request_;
    const SpanDiskSize& size_;
    FileStream source_;
    int64_t sourceSize_ = 0;
    SpanRecordReader* reader_ = nullptr;
    SpanDiskWriter writer_;
    uint8_t* buffer_ = nullptr;
    AutoString target_;
    FileSystem* diskFileSystem_ = nullptr;  // the disk opened after a disk change
    bool progressOpen_ = false;
};

// Results of WriteDisk besides 1 (archive complete) and 0 (failed, told).
constexpr int kDiskComplete = 3;

// Fills one part, starting with the reader's current record. Returns 1, 0 or kDiskComplete.
int SpanRun::WriteDisk(FileStream& part) {
    StreamSource input(source_);
    StreamDiskOutput output(part, host_, sourceSize_);
    writer_.BeginDisk();
    for (;;) {
        const int result = writer_.WriteRecord(reader_->Record(), reader_->LocalHeaders(), input, output, buffer_);
        if (result == kSpanRecordWritten) {
            // The reader moves on only after a record is written whole. On a full disk it keeps
            // the current one, and the next WriteDisk passes it to the writer again.
            if (!reader_->ReadRecord(input)) {
                TakeTaskError(1);
                return FailTelling(kTextNotPlainZip);
            }
            continue;
        }
        if (result == kSpanArchiveDone || result == kSpanDiskFull) {
            // The part counts as written only once it closes without failure, even when the last
            // record is out.
            if (!part.Close()) return FailTelling(kTextPartWriteFailed);
            return result == kSpanArchiveDone ? 1 : kDiskComplete;
        }
        TakeTaskError(1);
        return FailTelling(result == kSpanCancelled ? 0 : kTextPartWriteFailed);
    }
}

// After a disk change the file system is already open and stays with the run. For the first disk
// none is held, so one is opened from the target path and released here; if that fails, the disk
// goes unlabelled.
void SpanRun::LabelCurrentDisk() {
    FileSystem* fileSystem = diskFileSystem_;
    bool opened = false;
    if (fileSystem == nullptr) {
        AutoString container(GetContainerPart(target_));
        fileSystem = OpenFileSystem(container, kCreateNever);
        TakeTaskError(1);
        opened = fileSystem != nullptr;
    }
    if (fileSystem) LabelDisk(host_, fileSystem, writer_.DiskIndex());
    if (opened) {
        fileSystem->Lock();
        fileSystem->Release(1);
    }
}

// The prompt for the next disk until one opens; false when the user cancelled.
bool SpanRun::NextDisk() {
    CloseProgress();
    // The old disk must be let go before the user is asked to change it.
    ReleaseDisk();
    for (;;) {
        // The user may edit target_ here, so the container is worked out again after each prompt.
        if (!host_.PromptForDisk(ZipToolMode::kSpan, target_.Get(), kTextNextDisk, kTextWriteNextPart)) return false;
        AutoString container(GetContainerPart(target_));
        diskFileSystem_ = OpenFileSystemAfterDiskChange(container, DriveIndexOfPath(target_), size_.createValue);
        if (diskFileSystem_) break;
        TellUser(host_, kTextDiskNotOpened);
    }
    OpenProgress();
    // A cancel at this point ends the run just like a cancelled prompt.
    return host_.CheckProgress(source_.Tell(), sourceSize_) != 0;
}

int SpanRun::Run() {
    OpenProgress();
    // The source size is not known yet, so 0 of 1 stands in for the start.
    if (!host_.CheckProgress(0, 1)) return 0;
    if (!source_.OpenPath(request_.source, FileStream::kModeRead, kOpSpanWriteDisks)) {
        TakeTaskError(1);
        return FailTelling(kTextSourceNotOpened);
    }
    sourceSize_ = source_.GetSize();
    if (sourceSize_ < 0) {
        TakeTaskError(1);
        return FailTelling(kTextSourceSizeUnknown);
    }
    buffer_ = static_cast<uint8_t*>(TryAllocMem(kSpanCopyPiece));
    reader_ = new SpanRecordReader(sourceSize_, kSpanMemory);
    if (buffer_ == nullptr) return FailTelling(kTextNoMemory);
    StreamSource input(source_);
    if (!reader_->ReadRecord(input)) return FailTelling(kTextNotPlainZip);
    for (;;) {
        // Declared inside the loop, so each disk gets a fresh stream and the old one is gone
        // before the next pass.
        FileStream part;
        if (!part.OpenPath(target_, FileStream::kModeWrite, kOpSpanWriteVolume, size_.createValue)) {
            TakeTaskError(1);
            TellUser(host_, kTextTargetNotCreated);
            // Nothing was written, so the writer is left as it is and the same part is tried on
            // the disk the user gives next.
            if (!NextDisk()) return 0;
            continue;
        }
        // Must come before the next two steps: labelling uses the held file system, or else the
        // container named by the still unchanged target_.
        if (request_.options & kSpanOptionLabels) LabelCurrentDisk();
        // The open part is not affected; the new path serves the next prompt and the next part.
        if (request_.options & kSpanOptionNumberedImages) target_.Reset(RedirectToNumberedContainer(target_));
        ReleaseDisk();
        const int result = WriteDisk(part);
        if (result != kDiskComplete) return result;
        // Reached only for a full disk; the writer finishes this disk before WriteDisk begins
        // another.
        if (!writer_.EndDisk()) return FailTelling(kTextNoMemory);
        if (!NextDisk()) return 0;
    }
}

}  // namespace

// Stored 3 gives 3, 4 gives 9 - 4 = 5, 5 gives 4, and 6 gives -1.
int32_t SpanChoiceFromStored(int32_t stored) {
    if (stored < 0 || stored >= kSpanChoiceCount) return -1;
    return stored > kLastUnswappedChoice ? kSwapSum - stored : stored;
}

int32_t SpanStoredFromChoice(int32_t choice) {
    if (choice < 0 || choice >= kSpanChoiceCount) return -1;
    return kSpanDiskSizes[choice].storedValue;
}

RcString SpanDiskLabel(int32_t diskIndex) {
    // The last three digits count the disks from 001, wrapping after 999.
    char digits[16];
    // The leading digit is skipped below, which keeps the zeros: index 0 gives 1001 and "001",
    // index 41 gives 1042 and "042", index 1000 gives "001" again.
    snprintf(digits, sizeof digits, "%d", 1001 + diskIndex % 1000);
    RcString label = ConcatStrCStr(GetText(kTextLabelHead), digits + 1);
    return label;
}

// A choice outside the table falls back to 1.44 MB instead of failing.
int RunSpanZip(ZipToolHost& host, const SpanZipRequest& request) {
    const int32_t choice = request.choice >= 0 && request.choice < kSpanChoiceCount ? request.choice : kSpanChoice144;
    SpanRun run(host, request, kSpanDiskSizes[choice]);
    return run.Run();
}
