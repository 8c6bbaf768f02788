#include "archive/ziptools/join/join_zip_run.h"

#include <windows.h>

#include "archive/ziptools/join/join_zip_records.h"
#include "archive/ziptools/replacement_target.h"
#include "archive/ziptools/span/span_zip_run.h"
#include "archive/ziptools/zip_tool_host.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int32_t kTextNoMemory = 1405;
constexpr int32_t kTextTargetNotCreated = 1407;
constexpr int32_t kTextLabelDiffers = 1408;
constexpr int32_t kTextPartSizeUnknown = 1409;
constexpr int32_t kTextNotSpanned = 1410;
constexpr int32_t kTextWriteFailed = 1411;
constexpr int32_t kTextCloseFailed = 1412;
constexpr int32_t kTextPartNotOpened = 1413;
constexpr int32_t kTextNextDisk = 1414;
constexpr int32_t kTextReadNextPart = 1415;
constexpr int32_t kTextDiskNotOpened = 1416;

// The caption of the join's messages.
constexpr int32_t kTextJoinTitle = 1406;

// The labels are checked on drives, SUBST drives, ZIP archives, disk
// images and ARJ archives: the file systems that can carry one.
constexpr int32_t kFirstKindWithoutLabel = kFsKindRar;

void TellUser(ZipToolHost& host, int32_t textId) {
    UserQuestion question = {QuestionKind::Message, textId, GetText(kTextJoinTitle).CStr(), GetText(textId).CStr(),
                             MB_OK | MB_ICONSTOP};
    host.Ask(question);
}

// The part's bytes come from its stream, the joined bytes go to the new
// file; a short transfer fails with the task error cleared (the join shows
// its own message).
class StreamJoinIo : public JoinZipIo {
public:
    StreamJoinIo(ZipToolHost& host, FileStream& part, FileStream& target)
        : host_(host), part_(part), target_(target) {}
    bool ReadPart(void* buffer, int32_t count) override { return Settled(part_.Read(buffer, count) == count); }
    bool WriteTarget(const void* buffer, int32_t count) override {
        return Settled(target_.Write(buffer, count) == count);
    }
    int CheckProgress(int64_t done, int64_t total) override { return host_.CheckProgress(done, total); }

private:
    static bool Settled(bool complete) {
        if (!complete) SetTaskError(0);
        return complete;
    }
    ZipToolHost& host_;
    FileStream& part_;
    FileStream& target_;
};

class JoinRun {
public:
    JoinRun(ZipToolHost& host, const JoinZipRequest& request, uint8_t* copyBuffer)
        : host_(host), request_(request), copyBuffer_(copyBuffer) {
        partPath_.InitCopy(request.firstPart);
    }
    ~JoinRun() { partPath_.Release(); }
    JoinRun(const JoinRun&) = delete;
    JoinRun& operator=(const JoinRun&) = delete;

    int Run();

private:
    // How the work on one part ended.
    enum PartOutcome {
        kPartJoined,    // the archive is complete and in the target's place
        kPartFailed,    // told to the user, or cancelled
        kPartNextDisk,  // read to its end: the next part follows
        kPartOtherDisk, // not opened or not the expected disk: ask again
    };
    // Label check results.
    enum LabelVerdict { kLabelAccepted, kLabelOtherDisk, kLabelCancelled };

    bool StartProgress();
    void EndProgress();
    PartOutcome JoinPart();
    PartOutcome CopyRecords(FileStream& part);
    LabelVerdict CheckLabel(FileStream& part);
    bool PromptForDisk();

    ZipToolHost& host_;
    const JoinZipRequest& request_;
    uint8_t* copyBuffer_;
    RcString partPath_;  // the part read next
    bool progressShown_ = false;
    ReplacementTarget target_;
    JoinZipRecords records_;
};

bool JoinRun::StartProgress() {
    host_.OpenProgress(ZipToolMode::kJoin, partPath_, request_.target);
    progressShown_ = true;
    if (host_.CheckProgress(0, 1)) return true;
    EndProgress();
    return false;
}

void JoinRun::EndProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    host_.CloseProgress();
}

int JoinRun::Run() {
    if (!StartProgress()) return 0;
    // The joined archive is written beside the target and takes its place
    // only when complete, so that a failed or cancelled join leaves an
    // existing file as it was, and a part may even have the target's name.
    if (!target_.Open(request_.target, kOpJoinWrite)) {
        EndProgress();
        TellUser(host_, kTextTargetNotCreated);
        return 0;
    }
    for (;;) {
        const PartOutcome outcome = JoinPart();
        if (outcome == kPartJoined) return 1;
        EndProgress();
        if (outcome == kPartFailed || !PromptForDisk() || !StartProgress()) {
            target_.Discard();
            return 0;
        }
    }
}

JoinRun::PartOutcome JoinRun::JoinPart() {
    FileStream part;
    if (!part.OpenPath(partPath_, FileStream::kModeRead, kOpJoinReadVolume)) {
        TellUser(host_, kTextPartNotOpened);
        return kPartOtherDisk;
    }
    if (request_.options & kSpanOptionLabels) {
        const LabelVerdict verdict = CheckLabel(part);
        if (verdict == kLabelCancelled) return kPartFailed;
        if (verdict == kLabelOtherDisk) return kPartOtherDisk;
    }
    const int64_t size = part.GetSize();
    if (size < 0) {
        TellUser(host_, kTextPartSizeUnknown);
        return kPartFailed;
    }
    if (!records_.BeginPart(size)) {
        TellUser(host_, kTextNotSpanned);
        return kPartFailed;
    }
    if (request_.options & kSpanOptionNumberedImages) {
        // The next part is read from the next numbered disk image.
        AutoString next(RedirectToNumberedContainer(partPath_));
        partPath_.Assign(next);
    }
    return CopyRecords(part);
}

JoinRun::PartOutcome JoinRun::CopyRecords(FileStream& part) {
    StreamJoinIo io(host_, part, *target_.Stream());
    for (;;) {
        switch (records_.ReadRecord(io)) {
            case kJoinReadWrite: {
                const int32_t written = records_.WriteRecord(io, copyBuffer_);
                if (written == kJoinWriteDone) break;
                if (written == kJoinWriteError) TellUser(host_, kTextWriteFailed);
                return kPartFailed;
            }
            case kJoinReadNextPart:
                return kPartNextDisk;
            case kJoinReadCancelled:
                return kPartFailed;
            case kJoinReadComplete:
                part.Close();
                EndProgress();
                if (!target_.Commit()) {
                    TellUser(host_, kTextCloseFailed);
                    return kPartFailed;
                }
                return kPartJoined;
            default:
                TellUser(host_, kTextNotSpanned);
                return kPartFailed;
        }
    }
}

JoinRun::LabelVerdict JoinRun::CheckLabel(FileStream& part) {
    FileSystem* holder = part.GetFileSystem();
    if (holder == nullptr) return kLabelAccepted;
    holder->Lock();
    const int32_t kind = holder->GetKind();
    AutoString label(holder->GetVolumeLabel());
    holder->Release(1);
    SetTaskError(0);
    if (kind >= kFirstKindWithoutLabel) return kLabelAccepted;
    AutoString expected(SpanDiskLabel(records_.PartCount()));
    if (label->Equals(expected)) return kLabelAccepted;
    UserQuestion question = {QuestionKind::Confirm, kTextLabelDiffers, GetText(kTextJoinTitle).CStr(),
                             GetText(kTextLabelDiffers).CStr(), MB_YESNOCANCEL | MB_ICONQUESTION};
    switch (host_.Ask(question)) {
        case IDYES: return kLabelOtherDisk;
        case IDNO: return kLabelAccepted;
        default: return kLabelCancelled;
    }
}

bool JoinRun::PromptForDisk() {
    for (;;) {
        if (!host_.PromptForDisk(ZipToolMode::kJoin, partPath_, kTextNextDisk, kTextReadNextPart)) return false;
        // A disk image that is not there is not made: there is nothing to
        // read in it.
        AutoString container(GetContainerPart(partPath_));
        FileSystem* disk = OpenFileSystemAfterDiskChange(container, DriveIndexOfPath(partPath_), kCreateNever);
        if (disk != nullptr) {
            disk->Release(0);
            return true;
        }
        TellUser(host_, kTextDiskNotOpened);
    }
}

}  // namespace

int RunJoinZip(ZipToolHost& host, const JoinZipRequest& request) {
    uint8_t* copyBuffer = static_cast<uint8_t*>(TryAllocMem(kJoinCopyBytes));
    if (copyBuffer == nullptr) {
        TellUser(host, kTextNoMemory);
        return 0;
    }
    int result;
    {
        JoinRun run(host, request, copyBuffer);
        result = run.Run();
    }
    MemFree(copyBuffer);
    return result;
}
