/*
 * Fills an existing, empty file with the contents of a new archive, self-extracting archive or
 * floppy image and opens the result as a file system. The type comes from the file's extension or,
 * where that leaves it open, from questions to the user. The contents are written through one
 * stream, which is closed, opened again for reading and handed to the constructor of the container
 * class. A file that could not be filled is deleted again and taken out of its listing. The
 * questions, the stub file's path and the boot sector go through replaceable hooks, and failures
 * reach the caller as a null result with a task error.
 */
#include "fs/containers/new_container.h"

#include <cstring>

#include "foundation/config/config_upcalls.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/system/system_random.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "foundation/system/utilities.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/image/disk_image_layout.h"
#include "fs/containers/empty_archive_layout.h"
#include "fs/file_errors.h"
#include "fs/listing/file_set.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "fs/listing/in_use_marking.h"
#include "fs/drives/raw_floppy.h"

namespace {

constexpr int kTextStubDataFile = 776;
constexpr int kTextTarExtension = 777;  // "TAR"
constexpr int kTextTarSuffix = 778;     // ".tar"
constexpr int kTextAskKind = 779;          // archive, program or image
constexpr int kTextKindLabels = 780;
constexpr int kTextAskArchive = 781;
constexpr int kTextArchiveLabels = 782;
constexpr int kTextAskSfx = 783;
constexpr int kTextSfxLabels = 784;
constexpr int kTextAskImageSize = 785;
constexpr int kTextImageSizeLabels = 786;
constexpr int kTextAsk1680Layout = 787;  // asked without the path
constexpr int kText1680LayoutLabels = 788;

// The answers of the questions, by button, as container types; a button
// that leads to a further question answers kAskFurther.
constexpr int32_t kAskFurther = -1;
// Must differ from kAskFurther, or a cancelled question would lead on to the next one. Both are
// negative, so ChooseContainerType can turn what is left of them into -1 with one test.
constexpr int32_t kAnswerCancel = -2;
constexpr int32_t kKindAnswers[] = {kAskFurther /* archive */, kNewChooseSfx, kNewChooseImage};
// The order is that of the label lines, not of the type numbers: button 1 gives ZIP here. Labels
// and answers have to be changed together.
constexpr int32_t kArchiveAnswers[] = {kNewZip, kNewRar, kNewLha, kNewArj, kNewTar, kNewGzip};
constexpr int32_t kSfxAnswers[] = {kNewSfxZip, kNewSfxRar, kNewSfxLha, kNewSfxArj};
constexpr int32_t kImageSizeAnswers[] = {kNewImage360, kNewImage720, kNewImage1200, kNewImage1440,
                                         kAskFurther /* 1.68 MB */};
constexpr int32_t k1680Answers[] = {kNewImage1680, kNewImage1680 + 1, kNewImage1680 + 2};

// The floppy format of each image type (10 to 16); its record in the
// floppy format table gives the geometry, and the boot sector is the one
// the floppy format writes on disks.
constexpr int32_t kImageFormats[] = {0, 3, 1, 4, 5, 6, 7};

// A track here is one side of one cylinder, so heads multiply the track count. A record with 80
// cylinders, 2 heads and 18 sectors of 512 bytes gives 160 tracks of 9216 bytes, 1,474,560 bytes
// in all.
BlankImageLayout LayoutOfFormat(int32_t format) {
    const FloppyDeviceParams& record = FloppyFormatTable[format];
    return {format, int32_t(record.cylinders) * record.bpb.heads,
            int32_t(record.bpb.sectorsPerTrack) * record.bpb.bytesPerSector};
}

// Stands in the order of kImageFormats, because GetBlankImageLayout finds an entry by the distance
// of the type from kNewImageFirst.
const BlankImageLayout kBlankImages[] = {
    LayoutOfFormat(kImageFormats[0]), LayoutOfFormat(kImageFormats[1]), LayoutOfFormat(kImageFormats[2]),
    LayoutOfFormat(kImageFormats[3]), LayoutOfFormat(kImageFormats[4]), LayoutOfFormat(kImageFormats[5]),
    LayoutOfFormat(kImageFormats[6]),
};
static_assert(sizeof kImageFormats / sizeof kImageFormats[0] == kNewImageLast - kNewImageFirst + 1,
              "one floppy format per image type");
// WriteBlankDiskImage passes a buffer of the first size to a builder that works in the second.
static_assert(kBlankImageBufferBytes == kFat12BootAreaBytes, "the first track is built in the boot area");

uint32_t BuildBlankImageBootSector(uint8_t* buffer, int32_t format, int32_t value1, int32_t value2) {
    return BuildFat12BootSector(buffer, format, value1, value2);
}

// Largest piece of a stub copied at once.
constexpr int32_t kStubCopyPiece = 16384;

template <int32_t N>
constexpr int32_t CountOf(const int32_t (&)[N]) {
    // The count is deduced from the array type, so the limit given to Ask follows its answer table
    // when entries are added.
    return N;
}

// The label without its accelerator mark.
RcString PlainLabel(const RcString& labels, int32_t index) {
    RcString line = labels.GetLine(index);
    RcString plain;
    int32_t position = 0;
    uint8_t key = 0;
    SplitAccelerator(line, &plain, &position, &key);
    line.Release();
    return plain;
}

// Offers the labels one after the other as Yes/No/Cancel questions. Yes returns the label's number
// counted from 1, No goes on to the next label, and any other answer returns 0. No, No, Yes
// therefore gives 3.
int32_t AskChoiceThroughQuestions(const RcString& text, int32_t textId, int32_t labelsTextId) {
    const RcString& labels = GetText(labelsTextId);
    const int32_t count = labels.CountLines();
    for (int32_t index = 0; index < count; ++index) {
        RcString label = PlainLabel(labels, index);
        RcString head = ConcatStrCStr(text, "\n\n");
        RcString withLabel = ConcatStr(head, label);
        RcString question = ConcatStrCStr(withLabel, "?");
        head.Release();
        withLabel.Release();
        label.Release();
        UserQuestion ask = {QuestionKind::Confirm, textId, "Velwin", question.CStr(),
                            MB_YESNOCANCEL | MB_ICONQUESTION};
        // The question structure points into the string's text, so the string is released after
        // the call and not before.
        const int answer = AskUser(ask);
        question.Release();
        if (answer == IDYES) return index + 1;
        if (answer != IDNO) return 0;
    }
    // No to the last label counts as no choice, just like Cancel.
    return 0;
}

RcString StubDataPathBesideProgram() {
    RcString directory = g_ConfigUpcalls.programDirectory();
    // Nothing is put between the two parts, so the directory has to bring its own final separator.
    RcString path = ConcatStr(directory, GetText(kTextStubDataFile));
    directory.Release();
    return path;
}

// Asks one question (text, the shortened root path and text 95 when
// rootPath is given) and maps the button to an answer; -1 for Cancel.
int32_t Ask(int textId, int labelsTextId, const RcString* rootPath, const int32_t* answers, int32_t count) {
    RcString text;
    if (rootPath) {
        text = FramePathText(textId, *rootPath, kTextFsSentenceEnd, kFsMessagePathWidth);
    } else {
        text.InitCopy(GetText(textId));
    }
    const int32_t button = g_NewContainerHooks.askChoice(text, textId, labelsTextId);
    text.Release();
    // Buttons count from 1; 0, which stands for no choice, and numbers beyond the table both
    // become kAnswerCancel, so the table is never read outside its bounds.
    if (button < 1 || button > count) return kAnswerCancel;
    return answers[button - 1];
}

// The container path of a root path: without its final ':'.
RcString ContainerPathOfRoot(const RcString& rootPath) {
    // "C:\A.ZIP:" becomes "C:\A.ZIP". A path without the final colon stays whole, and the length
    // test keeps an empty path from being indexed at -1.
    const int32_t length = rootPath.length > 0 && rootPath.text[rootPath.length - 1] == ':' ? rootPath.length - 1
                                                                                         : rootPath.length;
    return rootPath.Mid(0, length);
}

// Images are tested first because their numbers lie above the self-extracting types and would pass
// that test too. A self-extracting archive opens with the class of its plain format, hence the
// offset is taken off before the switch.
int32_t ClassOfType(int32_t type) {
    if (type >= kNewImageFirst && type <= kNewImageLast) return kContainerDiskImage;
    const int32_t archive = type >= kNewSfxOffset ? type - kNewSfxOffset : type;
    switch (archive) {
    case kNewArj:
        return kContainerArj;
    case kNewRar:
        return kContainerRar;
    case kNewZip:
        return kContainerZip;
    case kNewLha:
        return kContainerLha;
    default:
        return kContainerTar;  // TAR, also inside GZIP
    }
}

void ReleaseLocked(FileSystem* fileSystem) {
    fileSystem->Lock();
    fileSystem->Release(1);
}

FileSystem* FailCreation(int32_t code) {
    SetTaskError(code);
    return nullptr;
}

// Writes the contents of a new container of type into the open, empty
// stream. 1 on success.
int WriteNewContents(FileStream* stream, int32_t type, const RcString& name) {
    // Tests from the highest type range downwards, since each comparison has a lower bound alone.
    if (type >= kNewImageFirst) return WriteBlankDiskImage(stream, type);
    if (type >= kNewSfxOffset) {
        // The stub has to go first: WriteEmptyArchive takes the stream position behind it as the
        // offset of the ZIP end record. When the stub fails, no archive is written.
        return WriteSelfExtractorStub(stream, type - kNewSfxOffset) &&
               WriteEmptyArchive(stream, type - kNewSfxOffset, name);
    }
    return WriteEmptyArchive(stream, type, name);
}

// Copies count bytes from one stream to the other; 1 when all went.
int CopyStreamBytes(FileStream* from, FileStream* to, int64_t count) {
    // A small count gets a buffer of its own size. 40000 bytes travel as pieces of 16384, 16384
    // and 7232.
    const int32_t pieceBytes = count < kStubCopyPiece ? int32_t(count) : kStubCopyPiece;
    uint8_t* piece = static_cast<uint8_t*>(TryAllocMem(pieceBytes));
    if (piece == nullptr) return 0;
    int ok = 1;
    while (ok && count > 0) {
        const int32_t step = count < pieceBytes ? int32_t(count) : pieceBytes;
        // A short read or a short write ends the copy with 0; what has reached the target by then
        // stays there for the caller to deal with.
        ok = from->Read(piece, step) == step && to->Write(piece, step) == step;
        count -= step;
    }
    MemFree(piece);
    return ok;
}

}  // namespace

NewContainerHooks g_NewContainerHooks = {AskChoiceThroughQuestions, StubDataPathBesideProgram,
                                         BuildBlankImageBootSector};

// Repeats the defaults of the definition above, so a new default has to be entered in both places.
void ResetNewContainerHooks() {
    g_NewContainerHooks.askChoice = AskChoiceThroughQuestions;
    g_NewContainerHooks.stubDataPath = StubDataPathBesideProgram;
    g_NewContainerHooks.buildBootSector = BuildBlankImageBootSector;
}

const BlankImageLayout* GetBlankImageLayout(int32_t type) {
    if (type < kNewImageFirst || type > kNewImageLast) return nullptr;
    // With image types starting at 10, type 13 takes entry 3, which was built from floppy format
    // 4.
    return &kBlankImages[type - kNewImageFirst];
}

// Maps a container name to a type, to kNewChooseSfx or kNewChooseImage when a question must still
// settle it, or to -1 when the name tells nothing. One letter of the extension is mostly enough
// because IsContainerName has accepted the name before.
int32_t ContainerChoiceOfName(const RcString& containerPath) {
    if (!IsContainerName(containerPath, true)) return -1;
    RcString extension = GetExtension(containerPath);
    extension.ToUpper();
    int32_t choice = -1;
    // An accepted extension of another length, such as the two letters of GZ, is taken for GZIP.
    // This test also makes sure that the letters read below exist.
    if (extension.length != 3) {
        choice = kNewGzip;
    } else {
        switch (extension.text[0]) {
        case 'A':
            choice = kNewArj;
            break;
        case 'R':
            choice = kNewRar;
            break;
        case 'Z':
            choice = kNewZip;
            break;
        case 'L':
            choice = kNewLha;
            break;
        case 'E':
            choice = kNewChooseSfx;
            break;
        case 'V':
            choice = kNewChooseImage;
            break;
        case 'T':
            // T needs its second letter: TAR is a plain archive, TGZ a packed one.
            if (extension.text[1] == 'A') choice = kNewTar;
            if (extension.text[1] == 'G') choice = kNewGzip;
            break;
        default:
            break;
        }
    }
    extension.Release();
    return choice;
}

// Narrows the choice step by step: first the name, then the kind of container, then the details.
// The answers kNewChooseSfx and kNewChooseImage have the same values whether they come from the
// name or from the first question, so both ways meet in the tests below.
int32_t ChooseContainerType(const RcString& rootPath, int32_t preset) {
    RcString containerPath = ContainerPathOfRoot(rootPath);
    int32_t type = ContainerChoiceOfName(containerPath);
    containerPath.Release();
    if (type < 0) {
        type = Ask(kTextAskKind, kTextKindLabels, &rootPath, kKindAnswers, CountOf(kKindAnswers));
        if (type == kAskFurther) {
            type = Ask(kTextAskArchive, kTextArchiveLabels, &rootPath, kArchiveAnswers, CountOf(kArchiveAnswers));
        }
    }
    if (type == kNewChooseSfx) {
        type = Ask(kTextAskSfx, kTextSfxLabels, &rootPath, kSfxAnswers, CountOf(kSfxAnswers));
    } else if (type == kNewChooseImage) {
        // A preset within its range answers the size question beforehand; any other value, 0
        // included, lets the user choose.
        if (preset >= 1 && preset <= kNewImagePresetLast) return preset + kNewImagePresetOffset;
        type = Ask(kTextAskImageSize, kTextImageSizeLabels, &rootPath, kImageSizeAnswers,
                   CountOf(kImageSizeAnswers));
        // The 1.68 MB button stands for three types that differ in layout, so it takes one more
        // question.
        if (type == kAskFurther) {
            type = Ask(kTextAsk1680Layout, kText1680LayoutLabels, nullptr, k1680Answers, CountOf(k1680Answers));
        }
    }
    return type < 0 ? -1 : type;
}

FileSystem* CreateContainer(const RcString& rootPath, int32_t preset) {
    SetTaskError(kErrNone);
    const int32_t type = ChooseContainerType(rootPath, preset);
    // A cancelled question ends here with the same error as a failed creation; no file has been
    // touched yet.
    if (type < 0) return FailCreation(kErrNewContainerFailed);
    return CreateContainerOfType(rootPath, type);
}

// The file must already exist with a length of 0, since neither open creates one. On success the
// returned file system goes on using the stream; on failure the result is null and the task error
// tells why.
FileSystem* CreateContainerOfType(const RcString& rootPath, int32_t type) {
    SetTaskError(kErrNone);
    AutoString path(ContainerPathOfRoot(rootPath));
    RcString directoryRoot = GetContainerPart(path);
    // The file system around the container is held until the end: it supplies the case rule for
    // the stored name and deletes the file if filling it fails.
    FileSystem* directory = directoryRoot.IsEmpty() ? nullptr : OpenFileSystem(directoryRoot, 0);
    directoryRoot.Release();
    if (directory == nullptr) return FailCreation(kErrNewContainerFailed);

    FileStream* stream = new FileStream;
    FileSystem* result = nullptr;
    int32_t error = kErrNewContainerFailed;
    if (!stream->OpenPath(path, FileStream::kModeReadWrite, kOpDataFile, kCreateNever)) {
        // The stream layer has reported it.
    } else if (stream->GetSize() != 0) {
        stream->Close();  // not ours to fill: left alone
    } else {
        RcString name = GetNamePart(path);
        // The name may be stored inside the archive, so it follows the case rule of its file
        // system: "new.arj" goes in as "NEW.ARJ" where case does not count.
        if (directory->GetCaseMode() == kCaseInsensitive) name.ToUpper();
        const int written = WriteNewContents(stream, type, name);
        name.Release();
        // Closed whether or not the writing worked, because the file is deleted or opened again
        // next. A failed close counts as a failed write.
        const int closed = stream->Close();
        if (!written || !closed) {
            RcString inner = GetInnerPart(path);
            FileNameString innerPath;
            innerPath.Init(inner, directory->GetCaseMode());
            DiscardNewContainer(directory, innerPath);
            innerPath.Release();
            inner.Release();
        } else if (stream->OpenPath(path, FileStream::kModeRead, kOpDataFile, kCreateNever)) {
            // Cleared so that the code taken after the constructor call is the constructor's own.
            SetTaskError(kErrNone);
            ContainerConstructor construct = GetContainerClass(ClassOfType(type));
            result = construct ? construct(rootPath, stream) : nullptr;
            error = TakeTaskError(1);
            // A class without a constructor, or a constructor that fails without giving a reason,
            // still has to yield an error. The filled file stays in place in this case.
            if (result == nullptr && error == kErrNone) error = kErrOpenFailed;
        }
    }
    // Without a result the stream still belongs to this function, so a constructor that returns
    // null must not delete it.
    if (result == nullptr) delete stream;
    ReleaseLocked(directory);
    // The error is set last because DiscardNewContainer clears the task error on its way.
    return result ? result : FailCreation(error);
}

namespace {

// Opens the stub data file and reads its four sizes; then the stream stands
// before the first stub. 0 when it cannot.
int OpenStubData(FileStream* stubs, uint32_t sizes[kSfxStubCount]) {
    RcString stubPath = g_NewContainerHooks.stubDataPath();
    int ok = stubs->OpenPath(stubPath, FileStream::kModeRead, kOpDataFile, kCreateNever);
    stubPath.Release();
    // Stops at the first size that is not read in full; the caller closes the stream in either
    // case.
    for (int32_t i = 0; ok && i < kSfxStubCount; ++i) ok = stubs->ReadDword(&sizes[i]) == 4;
    return ok;
}

// Bytes of the stub data file in front of the stub of archiveType.
int64_t BytesBeforeStub(const uint32_t sizes[kSfxStubCount], int32_t archiveType) {
    // Added up in 64 bits, as the sizes are unsigned 32-bit values from a file and their sum may
    // not fit in 32. With sizes 100, 200, 300 and 400, type 2 has 300 bytes before it.
    int64_t before = 0;
    for (int32_t i = 0; i < archiveType; ++i) before += sizes[i];
    return before;
}

}  // namespace

// Returns 0 for a type without a stub, an unreadable stub file or one too short for the sizes it
// states. With sizes 100, 200, 300 and 400, type 2 needs a file of at least 16 + 300 + 300 = 616
// bytes.
int64_t SelfExtractorStubSize(int32_t archiveType) {
    if (archiveType < 0 || archiveType >= kSfxStubCount) return 0;
    FileStream stubs;
    uint32_t sizes[kSfxStubCount] = {};
    int64_t size = 0;
    if (OpenStubData(&stubs, sizes) &&
        stubs.GetSize() >= 4 * kSfxStubCount + BytesBeforeStub(sizes, archiveType) + sizes[archiveType]) {
        size = sizes[archiveType];
    }
    stubs.Close();
    SetTaskError(kErrNone);
    return size;
}

int WriteSelfExtractorStub(FileStream* stream, int32_t archiveType) {
    if (stream == nullptr || archiveType < 0 || archiveType >= kSfxStubCount) {
        SetTaskError(kErrNone);
        return 0;
    }
    FileStream stubs;
    uint32_t sizes[kSfxStubCount] = {};
    int ok = OpenStubData(&stubs, sizes);
    if (ok) {
        // The sizes come from a file: the stubs they describe must lie in it.
        const int64_t before = BytesBeforeStub(sizes, archiveType);
        const int64_t wanted = sizes[archiveType];
        const int64_t fileSize = stubs.GetSize();
        // The seek counts from the current position, which is just behind the four sizes, so these
        // are not part of the distance. A stub of size 0 is refused.
        ok = wanted > 0 && fileSize >= 4 * kSfxStubCount + before + wanted &&
             stubs.Seek(before, FileStream::kSeekFromCurrent) >= 0 && CopyStreamBytes(&stubs, stream, wanted);
    }
    stubs.Close();
    // The result alone reports failure; CreateContainerOfType chooses the error code for its
    // caller.
    SetTaskError(kErrNone);
    return ok;
}

// Replaces the last extension by the TAR suffix unless a TAR extension remains once it is cut:
// "A.TGZ" gives "A.tar", while "A.TAR.GZ" gives "A.TAR". The search ends at a backslash, so a dot
// in a directory name is not cut.
RcString GzipStoredName(const RcString& archiveName) {
    int32_t baseLength = archiveName.length;
    for (int32_t i = archiveName.length - 1; i >= 0 && archiveName.text[i] != '\\'; --i) {
        if (archiveName.text[i] == '.') {
            baseLength = i;
            break;
        }
    }
    RcString base = archiveName.Mid(0, baseLength);
    RcString inner = GetExtension(base);
    inner.ToUpper();
    const bool namesTar = inner.Equals(GetText(kTextTarExtension));
    inner.Release();
    // Here the string itself goes to the caller and must not be released.
    if (namesTar) return base;
    RcString stored = ConcatStr(base, GetText(kTextTarSuffix));
    base.Release();
    return stored;
}

int WriteEmptyArchive(FileStream* stream, int32_t type, const RcString& name) {
    // Read before anything is written: 0 in a plain archive, the stub's length in a
    // self-extracting one. A missing stream gives -1, which the range test below turns into
    // failure.
    const int64_t position = stream ? stream->Tell() : -1;
    RcString stored;
    if (type == kEmptyGzip) {
        stored = GzipStoredName(name);
    } else {
        stored.InitCopy(name);
    }
    DateTime lastWrite;
    lastWrite.InitNull();
    if (stream) stream->GetTimes(nullptr, &lastWrite, nullptr);
    EmptyArchiveInfo info = {stored.CStr(), stored.length, 0, 0, 0, uint32_t(position)};
    lastWrite.GetDosDateTime(&info.dosTime, &info.dosDate);
    lastWrite.GetUnixTime(&info.unixTime);
    const int32_t size = EmptyArchiveSize(type, stored.length);
    int ok = 0;
    // An unknown type or an overlong name gives a size of -1. The position must fit the 32-bit
    // offset field, into which it has already been cast.
    if (size > 0 && position >= 0 && position <= int64_t(UINT32_MAX)) {
        uint8_t* bytes = static_cast<uint8_t*>(MemAlloc(size));
        ok = BuildEmptyArchive(type, info, bytes, size) == size && stream->Write(bytes, size) == size;
        MemFree(bytes);
    }
    stored.Release();
    SetTaskError(kErrNone);
    return ok;
}

int WriteBlankDiskImage(FileStream* stream, int32_t type) {
    const BlankImageLayout* layout = GetBlankImageLayout(type);
    if (stream == nullptr || layout == nullptr) return 0;
    uint8_t* track = static_cast<uint8_t*>(MemAlloc(kBlankImageBufferBytes));
    // The builder fills in the start of the first track; whatever it leaves untouched must be zero
    // in the image.
    memset(track, 0, kBlankImageBufferBytes);
    // Two images made in the same second, by one process or two, must still
    // tell apart by their serial numbers.
    g_NewContainerHooks.buildBootSector(track, layout->format, static_cast<int32_t>(SystemRandom32()),
                                        static_cast<int32_t>(SystemRandom32()));
    int ok = 1;
    for (int32_t index = 0; ok && index < layout->tracks; ++index) {
        ok = stream->Write(track, layout->bytesPerTrack) == layout->bytesPerTrack;
        // The buffer serves all tracks. Once the first is written it is cleared, so the remaining
        // tracks go out as zeros and the boot area is not repeated.
        if (index == 0) memset(track, 0, kBlankImageBufferBytes);
    }
    MemFree(track);
    return ok;
}

// Deletes a file that could not be filled and brings its listing up to date, without reporting
// anything. The caller sets its own error afterwards, since the task error is cleared at the end.
void DiscardNewContainer(FileSystem* fileSystem, const FileNameString& path) {
    FileSet* set = new FileSet;
    if (set->InitFromPath(fileSystem, path, kSetModeWriteOne, kOpDataFile)) {
        fileSystem->Lock();
        const int32_t reportMode = fileSystem->GetErrorReportMode();
        // The old mode is put back right after the deletion, while the lock is still held, so the
        // silence covers this one operation.
        fileSystem->SetErrorReportMode(kReportNothing);
        const int deleted = fileSystem->DeleteFileUpdateTree(path, 0);
        fileSystem->SetErrorReportMode(reportMode);
        fileSystem->InvalidateVolumeInfo();
        fileSystem->Unlock();
        FileSetGroup* group = set->GroupCount() > 0 ? set->GroupAt(0) : nullptr;
        DirEntry* entry = group && group->listing ? set->FirstEntry() : nullptr;
        // Only a file that is really gone leaves the listing; the set's own
        // placeholder for a file that never came is released with the set.
        if (deleted && entry && !entry->IsPlaceholder()) {
            // The set gives up the entry before the listing is told of its removal, so the set no
            // longer holds it when it is deleted below.
            set->RemoveCurrent();
            DirListingCache* listing = group->listing;
            listing->BeginUpdate(nullptr);
            ListingEvent removed = {kEventRemoved, entry, nullptr, listing};
            listing->ApplyEvent(&removed, nullptr);
            listing->EndUpdate(nullptr);
        }
    }
    delete set;
    SetTaskError(kErrNone);
}

// The factory reaches CreateContainer through this hook, so it has to be installed before a new
// container is asked for.
void InstallNewContainers() { g_FactoryHooks.createContainer = CreateContainer; }
