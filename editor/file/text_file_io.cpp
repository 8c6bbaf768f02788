/*
 * Loads a text file into a line list and saves one back through whichever file system holds the
 * path. A load passes bytes from a FileStream through small adapter classes to the line loader and
 * hands the list over only after a clean close. A save is driven through one SaveRun in a fixed
 * order: look at the target, reserve it, name the backup, write a temporary file, rename it into
 * place. Later steps use fields the earlier ones filled, and the destructor releases whatever was
 * reached, so SaveTextFile can simply return at any point.
 */
#include "editor/file/text_file_io.h"

#include "archive/beside_replacement.h"
#include "editor/text/backup_names.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/file_stream.h"

namespace {

constexpr int kTextBackupSuffixes = 1837;  // 1837-1839, one per name form
constexpr int kTextQuestionEnd = 128;
// Containers are made as a save needs them (any value but kCreateNever).
constexpr int32_t kCreateContainers = 0;
// The longest composite path a backup name is built in.
constexpr int32_t kBackupPathBytes = 1024;

// The stream read by the loader.
class StreamByteSource : public TextByteSource {
public:
    explicit StreamByteSource(FileStream& stream) : stream_(stream) {}

    int32_t Read(uint8_t* buffer, int32_t count, ByteReadStatus* status) override {
        // Cleared first, so that the error taken after the read belongs to this read.
        SetTaskError(kErrNone);
        const int32_t got = stream_.Read(buffer, count);
        // A failed read is told by the task error, not by the count; bytes that arrived before the
        // failure are still returned.
        if (TakeTaskError(1) == kErrReadFailed) {
            *status = ByteReadStatus::kFailed;
            return got < 0 ? 0 : got;
        }
        *status = got < count ? ByteReadStatus::kEndOfFile : ByteReadStatus::kOk;
        // The loader never sees a negative count: a result below 0 becomes 0, which also reads as
        // the end of the file.
        return got < 0 ? 0 : got;
    }

    bool SeekBack(int32_t count) override {
        SetTaskError(kErrNone);
        const bool moved = stream_.Seek(-static_cast<int64_t>(count), FileStream::kSeekFromCurrent) >= 0;
        // The return value alone reports a failed seek, so its error is taken here rather than
        // left for a later call.
        TakeTaskError(1);
        return moved;
    }

private:
    FileStream& stream_;
};

// The loaded lines, stopped when the memory manager runs low.
class ListLineSink : public TextLineSink {
public:
    explicit ListLineSink(TextLines* lines) : lines_(lines) {}

    bool AddLine(const char* characters, int32_t count) override {
        // False can also follow a stored line: low memory ends the load after the insert, and
        // LoadTextFile then drops the whole list.
        return lines_->Insert(lines_->Count(), characters, count) && !IsMemoryLow();
    }

private:
    TextLines* lines_;
};

// The written file's stream.
class StreamByteSink : public TextByteSink {
public:
    explicit StreamByteSink(FileStream& stream) : stream_(stream) {}
    // A short write, as on a full disk, counts as a failure.
    bool Write(const uint8_t* bytes, int32_t count) override { return stream_.Write(bytes, count) == count; }

private:
    FileStream& stream_;
};

bool AskOverwriteByTextTable(const RcString& path, void*) {
    AutoString text(ConcatStr(GetText(kTextOverwriteQuestion), path));
    AppendStr(text.Get(), GetText(kTextQuestionEnd));
    UserQuestion question;
    question.kind = QuestionKind::Confirm;
    question.textId = kTextOverwriteQuestion;
    question.caption = "";
    // The question only points at the characters, so text has to live until AskUser returns.
    question.text = text->CStr();
    question.style = MB_YESNO | MB_ICONQUESTION;
    // Whatever is not Yes, such as a closed box, declines the overwrite.
    return AskUser(question) == IDYES;
}

// The leaf of a "\NAME" path without its '\'.
FileNameString LeafOf(const FileNameString& path) {
    return GetFileNameSubstring(path, LeafStartOf(path), path.GetLength());
}

// One file reserved for the save (mode 9, editor kind); deleting it ends
// the reservation.
FileSet* ReserveForSave(FileSystem* fileSystem, const FileNameString& path) {
    FileSet* set = new FileSet;
    if (set->InitFromPath(fileSystem, path, kSetModeWriteOne, kOpEditor)) return set;
    delete set;
    return nullptr;
}

// Everything one save holds; the destructor gives it all back.
class SaveRun {
public:
    SaveRun(FileSystem* fileSystem, const RcString& inner) : fileSystem_(fileSystem) {
        path_.Init(inner, fileSystem->GetCaseMode());
        directory_ = GetDirPartOfFileName(path_);
        name_ = GetNamePartOfFileName(path_);
        // The three names start empty, so that DeleteTemporary can tell that no temporary file was
        // named and the destructor can release them after any early return.
        tempPath_.InitCStr("", fileSystem->GetCaseMode());
        tempLeaf_.InitCStr("", fileSystem->GetCaseMode());
        backupLeaf_.InitCStr("", fileSystem->GetCaseMode());
        reportMode_ = fileSystem->GetErrorReportMode();
        // The save reports its failures itself, with one message.
        fileSystem->SetErrorReportMode(kReportNothing);
    }
    // The reservations end first, while the file system is still held, and its reference goes only
    // after the last use. The task error is cleared because the caller learns the outcome from the
    // returned code alone.
    ~SaveRun() {
        delete tempSet_;
        delete targetSet_;
        if (listingTouched_) fileSystem_->RereadCachedListing(directory_);
        fileSystem_->SetErrorReportMode(reportMode_);
        path_.Release();
        directory_.Release();
        name_.Release();
        tempPath_.Release();
        tempLeaf_.Release();
        backupLeaf_.Release();
        fileSystem_->Release(0);
        SetTaskError(kErrNone);
    }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    // The file's attributes when it exists (-1 when not); false for a
    // directory of that name.
    bool LookAtTarget() {
        fileSystem_->Lock();
        SetTaskError(kErrNone);
        DirEntry* entry = fileSystem_->GetEntry(path_);
        TakeTaskError(1);
        fileSystem_->Unlock();
        const bool directory = entry && entry->IsDirectory();
        // -1 stands for no file; attributes are 0 or more, which is what Exists tests.
        existingAttributes_ = entry && !directory ? entry->attributes : -1;
        delete entry;
        return !directory;
    }
    bool Exists() const { return existingAttributes_ >= 0; }

    // The reservation lasts until the destructor, so it covers the writing and the renames.
    bool ReserveTarget() { return (targetSet_ = ReserveForSave(fileSystem_, path_)) != nullptr; }

    // The backup leaf name; kMade, or why none can be made.
    BackupNameResult MakeBackupLeaf(int32_t form) {
        // The fold table is passed only where the file system ignores case: there "Notes.BAK" and
        // "notes.bak" are one name, elsewhere two.
        BackupNameRule rule = {{GetText(kTextBackupSuffixes).CStr(), GetText(kTextBackupSuffixes + 1).CStr(),
                                GetText(kTextBackupSuffixes + 2).CStr()},
                               fileSystem_->GetCaseMode() == kCaseInsensitive ? g_UpperCase : nullptr};
        char made[kBackupPathBytes];
        // Only the leaf goes in, so the result has no directory and can be handed to the renames
        // as it is.
        const BackupNameResult result = MakeBackupName(name_.CStr(), form, rule, made, sizeof made);
        if (result == BackupNameResult::kMade) {
            backupLeaf_.Release();
            backupLeaf_.InitCStr(made, fileSystem_->GetCaseMode());
        }
        return result;
    }

    // Writes the lines under a free temporary name beside the file and
    // closes it; false (and no temporary file left) on any failure.
    bool WriteBeside(const TextLineSource& lines, const LineWriteOptions& options) {
        fileSystem_->Lock();
        FileNameString leaf = FreeLeafIn(fileSystem_, directory_);
        fileSystem_->Unlock();
        // No free name was found; nothing has been created yet, so there is nothing to delete.
        if (leaf.IsEmpty()) {
            leaf.Release();
            return false;
        }
        tempPath_.Release();
        // The temporary name is kept in two forms: the full path to reserve, open and delete the
        // file, and the bare leaf for the renames within the directory.
        tempPath_ = FileNameString::Join(directory_, leaf);
        tempLeaf_.Release();
        tempLeaf_ = LeafOf(leaf);
        leaf.Release();
        tempSet_ = ReserveForSave(fileSystem_, tempPath_);
        if (!tempSet_) return false;
        // From here on the directory may change, so the destructor rereads its cached listing,
        // also after a failure.
        listingTouched_ = true;
        bool written = false;
        {
            // The inner block ends the stream before the temporary file may be deleted below.
            // Close runs even after a failed write, since it stands first in its condition.
            FileStream stream;
            if (stream.OpenInFileSet(fileSystem_, tempSet_, tempPath_, FileStream::kModeWrite)) {
                // A replaced file hands its attributes on to the new one; the archive bit is added
                // in both cases, marking the file as changed.
                stream.SetCloseAttributes(Exists() ? existingAttributes_ | FileStream::kArchiveAttribute
                                                   : FileStream::kArchiveAttribute);
                StreamByteSink sink(stream);
                written = WriteTextLines(lines, options, sink);
                // Only a cleanly closed file (an archive member: one that went
                // back into the archive's spool) may take the file's place.
                written = stream.Close() && written;
            }
        }
        // A stream that would not open also ends here, since written is still false.
        if (!written) DeleteTemporary();
        return written;
    }

    // The old file becomes the backup (an older backup goes), then the new
    // file takes the name; a failure puts the old file back.
    int32_t PlaceWithBackup() {
        FileNameString slash = FileNameString::Join(directory_, "\\");
        FileNameString backupPath = FileNameString::Join(slash, backupLeaf_);
        slash.Release();
        FileSet* backupSet = ReserveForSave(fileSystem_, backupPath);
        // Everything that stops before the first rename succeeds reports a failed backup; at that
        // point the old file still has its name.
        int32_t result = kTextBackupFailed;
        if (backupSet) {
            fileSystem_->Lock();
            // The rename needs a free name, so an older backup is deleted first.
            if (EntryExistsIn(fileSystem_, backupPath)) fileSystem_->DeleteFileUpdateTree(backupPath, 0);
            fileSystem_->InvalidateVolumeInfo();
            SetTaskError(kErrNone);
            // With NOTES.TXT and a backup leaf NOTES.BAK, the old file becomes NOTES.BAK and then
            // the temporary file becomes NOTES.TXT. If the second rename fails, the first is
            // turned back.
            if (fileSystem_->RenameEntryUpdateTree(directory_, name_, backupLeaf_)) {
                if (fileSystem_->RenameEntryUpdateTree(directory_, tempLeaf_, name_)) {
                    result = kSaveDone;
                } else {
                    fileSystem_->RenameEntryUpdateTree(directory_, backupLeaf_, name_);
                    result = kTextFileNotWritten;
                }
            }
            SetTaskError(kErrNone);
            fileSystem_->Unlock();
            delete backupSet;
        }
        backupPath.Release();
        // After success the temporary name no longer exists, because the file now bears the
        // target's name.
        if (result != kSaveDone) DeleteTemporary();
        return result;
    }

    // The new file takes the name; the old one, if any, goes only once it has.
    int32_t PlaceWithoutBackup() {
        // Set by ReplaceByRenames when the new file must stay under its temporary name although
        // the replacement failed.
        int keepNew = 0;
        fileSystem_->Lock();
        const int replaced = ReplaceByRenames(fileSystem_, directory_, name_, tempLeaf_, &keepNew);
        fileSystem_->Unlock();
        if (replaced) return kSaveDone;
        if (!keepNew) DeleteTemporary();
        return kTextFileNotWritten;
    }

private:
    // Takes the lock itself; its callers have given theirs back by then.
    void DeleteTemporary() {
        if (tempPath_.IsEmpty()) return;
        fileSystem_->Lock();
        fileSystem_->DeleteFileUpdateTree(tempPath_, 0);
        fileSystem_->InvalidateVolumeInfo();
        fileSystem_->Unlock();
        SetTaskError(kErrNone);
    }

    FileSystem* fileSystem_;
    FileNameString path_;
    FileNameString directory_;
    FileNameString name_;
    FileNameString tempPath_;
    FileNameString tempLeaf_;
    FileNameString backupLeaf_;
    FileSet* targetSet_ = nullptr;
    FileSet* tempSet_ = nullptr;
    // Filled by LookAtTarget and read by Exists and WriteBeside; -1 until then.
    int32_t existingAttributes_ = -1;
    int32_t reportMode_;
    bool listingTouched_ = false;
};

}  // namespace

// The container bit is inverted: set means no backups there. The word 0x2A0 gives backup on
// (0x20), none in containers (0x80) and form 0x200 >> 8 = 2. The mask also lets form 3 through,
// which MakeBackupName refuses as invalid.
void ApplyEditorOptionWord(uint32_t optionWord, TextFileSaveOptions* options) {
    options->backup = (optionWord & kEditorOptionBackup) != 0;
    options->backupInContainers = (optionWord & kEditorOptionNoBackupInContainers) == 0;
    options->backupNameForm =
        static_cast<int32_t>((optionWord & kEditorOptionBackupFormMask) >> kEditorOptionBackupFormShift);
}

TextFileLoad LoadTextFile(RcString* path, const LineLoadOptions& options) {
    TextFileLoad load = {};
    // The result starts out as a read failure, so a file that does not open needs no further
    // handling. error and facts.error are kept equal throughout.
    load.facts.error = kLoadErrorRead;
    load.error = kLoadErrorRead;
    FileStream stream;
    if (!stream.OpenPath(*path, FileStream::kModeRead, kOpEditor, kCreateNever)) {
        SetTaskError(kErrNone);
        return load;
    }
    TextLines* lines = NewTextLines();
    if (!lines) {
        load.error = load.facts.error = kLoadErrorMemory;
        return load;
    }
    LineLoadOptions used = options;
    if (!used.classifyHighChar) used.classifyHighChar = ClassifyHighChar;
    StreamByteSource source(stream);
    ListLineSink sink(lines);
    load.facts = LoadTextLines(source, sink, used);
    load.error = load.facts.error;
    if (load.error == kLoadErrorNone) {
        // The display path is fetched while the stream is open but assigned only after a
        // successful close, so *path is unchanged on failure.
        AutoString shown(stream.GetDisplayPath());
        if (!stream.Close()) load.error = load.facts.error = kLoadErrorRead;
        else path->Assign(shown.Get());
    }
    SetTaskError(kErrNone);
    if (load.error != kLoadErrorNone) {
        // A list read in part is dropped; the caller gets lines only without an error.
        DeleteTextLines(lines);
        return load;
    }
    load.lines = lines;
    return load;
}

TextFileLoad LoadTextDocument(TextDocument* document, RcString* path, const LineLoadOptions& options) {
    TextFileLoad load = LoadTextFile(path, options);
    if (load.error != kLoadErrorNone) return load;
    document->Adopt(load.lines);
    // The document owns the list now. The pointer is cleared so that the caller does not delete it
    // too, and it is therefore null after success as well.
    load.lines = nullptr;
    document->SetAnsi(load.facts.guessedAnsi);
    document->SetTabWidth(load.facts.tabWidth);
    return load;
}

int32_t SaveTextFile(const TextLineSource& lines, const RcString& path, const TextFileSaveOptions& options) {
    AutoString container(GetContainerPart(path));
    AutoString inner(GetInnerPart(path));
    // A path that lacks either its container or a name inside it cannot be written.
    if (container->IsEmpty() || inner->IsEmpty()) return kTextFileNotWritten;
    FileSystem* fileSystem = OpenFileSystem(container.Get(), kCreateContainers);
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return kTextFileNotWritten;
    }
    // run takes over the file-system reference; each return below gives it back through the
    // destructor.
    SaveRun run(fileSystem, inner.Get());
    if (!run.LookAtTarget()) return kTextFileNotWritten;
    if (run.Exists() && options.askBeforeOverwrite) {
        bool (*confirm)(const RcString&, void*) = options.confirmOverwrite ? options.confirmOverwrite
                                                                           : AskOverwriteByTextTable;
        if (!confirm(path, options.context)) return kSaveDeclined;
    }
    // The target is reserved only after the question, so it is not held while the user decides.
    if (!run.ReserveTarget()) return kTextFileNotWritten;
    // A root path of two characters is a drive such as "C:"; for the backup choice anything else
    // counts as a container.
    const bool onDrive = fileSystem->RootPath().GetLength() == 2;
    const bool backup = options.backup && (onDrive || options.backupInContainers) && run.Exists();
    if (backup) {
        // The backup name is settled before anything is written, so a refusal here leaves the
        // directory as it was.
        const BackupNameResult named = run.MakeBackupLeaf(options.backupNameForm);
        if (named == BackupNameResult::kEqualsFileName) return kTextBackupNameIsFileName;
        if (named != BackupNameResult::kMade) return kTextBackupFailed;
    }
    const LineWriteOptions writeOptions = {options.tabFormat, options.tabWidth, options.endOfFileMark};
    if (!run.WriteBeside(lines, writeOptions)) return kTextFileNotWritten;
    return backup ? run.PlaceWithBackup() : run.PlaceWithoutBackup();
}
