// Writing a self-extracting program: the stub of the archive's kind from the
// stub data file, then the archive (ZIP record by record with its offsets
// moved, the others as they are) or an empty archive of a kind the user
// picks. The program is written beside the target and takes its name only
// when complete, so a failure never costs the user a file, and the source
// may be the target itself.
#include "archive/ziptools/sfx/sfx_archive_writer.h"

#include <windows.h>

#include <cstring>

#include "archive/ziptools/replacement_target.h"
#include "archive/ziptools/sfx/zip_stub_copy.h"
#include "archive/ziptools/zip_tool_host.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/containers/new_container.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextTheFile = 78;          // before the source path
constexpr int kTextSentenceEnd = 95;      // "."
constexpr int kTextQuestionEnd = 128;     // "?"
constexpr int kTextAskSfxKind = 783;
constexpr int kTextRootSuffix = 1358;     // ":\" at the end of an archive's root path
constexpr int kTextProgramExtension = 1359;
constexpr int kTextCannotBeMade = 1366;
constexpr int kTextAskReplace = 1368;
constexpr int kTextCancel = 2;
constexpr int kKindButtons[] = {1369, 1370, 1371, 1372, kTextCancel};
// The stub kind of each button of the type question (the last cancels).
constexpr int32_t kKindOfButton[] = {kSfxStubZip, kSfxStubRar, kSfxStubLha, kSfxStubArj};
constexpr int32_t kKindButtonCount = 4;

constexpr char kCaption[] = "Velwin";
// Bytes copied at once when the archive goes behind the stub unchanged.
constexpr int32_t kCopyPiece = 16384;

// The stub of each archive kind the file system reports.
struct KindStub {
    int32_t fileSystemKind;
    int32_t stub;
};
constexpr KindStub kKindStubs[] = {
    {kFsKindZip, kSfxStubZip},
    {kFsKindArj, kSfxStubArj},
    {kFsKindRar, kSfxStubRar},
    {kFsKindLha, kSfxStubLha},
};
constexpr int32_t kSfxArchiveKinds = kFsKindZip | kFsKindArj | kFsKindRar | kFsKindLha;
constexpr int32_t kNoStub = -1;

void TellUser(ZipToolHost& host, const RcString& text, int textId) {
    UserQuestion question = {QuestionKind::Message, textId, kCaption, text.CStr(), MB_OK | MB_ICONSTOP};
    host.Ask(question);
}

// Text 78, the source path, text 1366.
void TellNotPossible(ZipToolHost& host, const RcString& sourcePath) {
    AutoString text(FramePathText(kTextTheFile, sourcePath, kTextCannotBeMade, kFsMessagePathWidth));
    TellUser(host, text, kTextTheFile);
}

// A file-system style message about a path: what was being done and why it
// failed.
void TellFileError(ZipToolHost& host, const RcString& path, int operation, int fileError) {
    AutoString text(BuildFsErrorMessage(path, operation, fileError));
    TellUser(host, text, kTextFsErrorAt);
}

// The stub kind of a source archive: a plain ZIP, ARJ, RAR or LHA archive;
// kNoStub for anything else.
int32_t StubKindOfSource(const RcString& sourcePath) {
    AutoString root(ConcatStrCStr(sourcePath, ":"));
    FileSystem* archive = OpenFileSystem(root, kCreateNever);
    if (archive == nullptr) {
        SetTaskError(kErrNone);
        return kNoStub;
    }
    archive->Lock();
    int32_t stub = kNoStub;
    if (archive->IsPlainArchive()) {
        const int32_t kind = archive->GetKind() & kSfxArchiveKinds;
        for (const KindStub& entry : kKindStubs) {
            if (entry.fileSystemKind == kind) stub = entry.stub;
        }
    }
    // The last reference goes: the archive's own hold on the file ends.
    archive->Release(1);
    SetTaskError(kErrNone);
    return stub;
}

// Asks whether an existing target may be replaced: 1 yes.
int MayReplace(ZipToolHost& host, const RcString& targetPath) {
    AutoString text(FramePathText(kTextAskReplace, targetPath, kTextQuestionEnd, kFsMessagePathWidth));
    UserQuestion question = {QuestionKind::Confirm, kTextAskReplace, kCaption, text.CStr(),
                             MB_YESNO | MB_ICONQUESTION};
    host.HideOwner();
    const int answer = host.Ask(question);
    host.ShowOwner();
    return answer == IDYES;
}

// Asks for the kind of the empty archive: a stub kind, or kNoStub when the
// user cancelled.
int32_t AskKind(ZipToolHost& host, const RcString& targetPath) {
    AutoString text(FramePathText(kTextAskSfxKind, targetPath, kTextSentenceEnd, kFsMessagePathWidth));
    UserQuestion question = {QuestionKind::Confirm, kTextAskSfxKind, kCaption, text.CStr(), MB_ICONQUESTION};
    for (int i = 0; i < kMaxQuestionButtons; ++i) question.buttonTextIds[i] = kKindButtons[i];
    host.HideOwner();
    const int button = host.Ask(question);
    host.ShowOwner();
    return button >= 1 && button <= kKindButtonCount ? kKindOfButton[button - 1] : kNoStub;
}

class StreamSource final : public ZipCopySource {
public:
    explicit StreamSource(FileStream& stream) : stream_(stream) {}
    int32_t Read(uint8_t* buffer, int32_t count) override {
        const int32_t got = stream_.Read(buffer, count);
        // The end of the file is no failure here; the copy tells a record
        // cut short from a complete archive.
        if (got < count && TakeTaskError(0) == kErrShortRead) SetTaskError(kErrNone);
        return got < 0 ? 0 : got;
    }

private:
    FileStream& stream_;
};

class StreamSink final : public ZipCopySink {
public:
    explicit StreamSink(FileStream& stream) : stream_(stream) {}
    int32_t Write(const uint8_t* buffer, int32_t count) override { return stream_.Write(buffer, count); }

private:
    FileStream& stream_;
};

// Copies the whole source behind the stub.
int CopyUnchanged(FileStream& source, FileStream& target) {
    const int64_t size = source.GetSize();
    if (size < 0) return kSfxReadError;
    uint8_t piece[kCopyPiece];
    for (int64_t left = size; left > 0;) {
        const int32_t want = left > kCopyPiece ? kCopyPiece : int32_t(left);
        if (source.Read(piece, want) != want) return kSfxReadError;
        if (target.Write(piece, want) != want) return kSfxWriteError;
        left -= want;
    }
    return kSfxWritten;
}

// The archive behind the stub: 1, or the failure (not yet told).
int WriteArchive(FileStream& source, FileStream& target, int32_t stub) {
    if (stub != kSfxStubZip) return CopyUnchanged(source, target);
    const int64_t stubLength = target.Tell();
    StreamSource from(source);
    StreamSink to(target);
    return CopyZipBehindStub(from, to, uint64_t(stubLength));
}

// The empty archive behind the stub, named after the target's file name.
int WriteEmpty(FileStream& target, int32_t stub, const RcString& targetPath, FileSystem* targetDirectory) {
    AutoString name(GetNamePart(targetPath));
    if (targetDirectory != nullptr && targetDirectory->GetCaseMode() == kCaseInsensitive) name->ToUpper();
    return WriteEmptyArchive(&target, stub, name) ? kSfxWritten : kSfxWriteError;
}

// What the stub data file holds for a kind.
enum class StubData {
    kHeld,
    kEmptySlot,   // size 0: no stub of that kind
    kDamaged,     // unreadable, or shorter than its sizes say
};

StubData LookAtStubData(const RcString& stubDataPath, int32_t stub) {
    FileStream stubs;
    uint32_t sizes[kSfxStubCount] = {};
    bool readable = stubs.OpenPath(stubDataPath, FileStream::kModeRead) != 0;
    int64_t needed = int64_t(sizeof sizes);
    for (int32_t i = 0; readable && i < kSfxStubCount; ++i) {
        readable = stubs.ReadDword(&sizes[i]) == 4;
        if (i <= stub) needed += sizes[i];
    }
    const bool complete = readable && stubs.GetSize() >= needed;
    stubs.Close();
    SetTaskError(kErrNone);
    if (!readable) return StubData::kDamaged;
    if (sizes[stub] == 0) return StubData::kEmptySlot;
    return complete ? StubData::kHeld : StubData::kDamaged;
}

void TellStubDataDamaged(ZipToolHost& host, const RcString& stubDataPath) {
    TellFileError(host, stubDataPath, kFsOpReadFile, kFileErrWrongSize);
}

}  // namespace

RcString SfxTargetFromSource(const RcString& sourcePath) {
    const RcString& suffix = GetText(kTextRootSuffix);
    int32_t length = sourcePath.GetLength();
    if (length >= suffix.GetLength() &&
        memcmp(sourcePath.CStr() + length - suffix.GetLength(), suffix.CStr(), size_t(suffix.GetLength())) == 0) {
        length -= suffix.GetLength();
    }
    RcString path = sourcePath.Mid(0, length);
    if (length == 0 || path.CStr()[length - 1] == '\\') return path;
    int32_t base = length;
    for (int32_t i = length - 1; i >= 0 && path.CStr()[i] != '\\'; --i) {
        if (path.CStr()[i] == '.') {
            base = i + 1;
            break;
        }
    }
    RcString stem = path.Mid(0, base);
    path.Release();
    if (stem.CStr()[stem.GetLength() - 1] != '.') AppendStr(stem, GetText(kTextSentenceEnd));
    AppendStr(stem, GetText(kTextProgramExtension));
    return stem;
}

int WriteSfxArchive(ZipToolHost& host, const RcString& sourcePath, const RcString& targetPath,
                    FileSystem* targetDirectory) {
    if (GetPathKind(targetPath) == kPathFile && !MayReplace(host, targetPath)) return kSfxCancelled;
    const bool withSource = !sourcePath.IsEmpty();
    FileStream source;
    int32_t stub = kNoStub;
    if (withSource) {
        if (!source.OpenPath(sourcePath, FileStream::kModeRead)) return kSfxCancelled;
        stub = StubKindOfSource(sourcePath);
    } else {
        stub = AskKind(host, targetPath);
        if (stub == kNoStub) return kSfxCancelled;
    }
    AutoString stubDataPath(g_NewContainerHooks.stubDataPath());
    const StubData stubData = stub == kNoStub ? StubData::kEmptySlot : LookAtStubData(stubDataPath, stub);
    if (stubData == StubData::kDamaged) {
        TellStubDataDamaged(host, stubDataPath);
        return kSfxWriteError;
    }
    // No archive kind, or a kind without a stub in the stub data file:
    // nothing is made.
    if (stubData == StubData::kEmptySlot || SelfExtractorStubSize(stub) == 0) {
        // Without a source the message names the program that cannot be made.
        TellNotPossible(host, withSource ? sourcePath : targetPath);
        return kSfxNotPossible;
    }
    ReplacementTarget target;
    if (!target.Open(targetPath, kOpDataFile)) return kSfxCancelled;
    FileStream& program = *target.Stream();
    if (!WriteSelfExtractorStub(&program, stub)) {
        // The stub data file was whole a moment ago: the target refused
        // the stub's bytes, unless the file changed meanwhile.
        if (LookAtStubData(stubDataPath, stub) == StubData::kHeld) {
            TellFileError(host, targetPath, kFsOpWriteFile, kFileErrWriteFault);
        } else {
            TellStubDataDamaged(host, stubDataPath);
        }
        return kSfxWriteError;
    }
    SetTaskError(kErrNone);
    int result = withSource ? WriteArchive(source, program, stub) : WriteEmpty(program, stub, targetPath, targetDirectory);
    if (result == kSfxWritten) {
        // The target may be the source: it is let go before the new file
        // takes its name.
        source.Close();
        SetTaskError(kErrNone);
        if (!program.FlushChecked()) result = kSfxWriteError;
    }
    switch (result) {
        case kSfxWritten:
            // Commit tells its own failures.
            return target.Commit() ? kSfxWritten : kSfxWriteError;
        case kSfxNotPossible:
            TellNotPossible(host, sourcePath);
            break;
        case kSfxReadError:
            TellFileError(host, sourcePath, kFsOpReadFile, kFileErrFaultyData);
            break;
        default:
            TellFileError(host, targetPath, kFsOpWriteFile,
                          TakeTaskError(1) == kErrDiskFull ? kFileErrDiskFull : kFileErrWriteFault);
            break;
    }
    target.Discard();
    return result;
}
