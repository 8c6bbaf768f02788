#pragma once
#include <windows.h>

#include <cstdint>

#include "archive/archive_byte_source.h"
#include "archive/archive_catalog.h"
#include "archive/archive_format_limits.h"
#include "archive/codec/crc.h"
#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "fs/file_system.h"
// The FileSystem of one archive file, common base of the format classes:
// the catalog of members, members opened through temporary files, the
// direct copies between the archive and other file systems, and the
// modification protocol:
//
//   lock; PrepareToModify(kModifyPrepare, operation); change the catalog, spooling new
//   data; keep archiveEnd_ current; TruncateContainer (room for the new
//   container); ScheduleWriteBack; unlock.
//
// The write-back (ReleaseDeferred, a little after the last change) calls the
// format's CommitArchive, which writes a NEW container beside the old one
// (BeginNewContainer, CopyContainerToNew, CopySpoolToContainer, writes of its
// own on NewContainer()) and ends with EndNewContainer: only a complete new
// file replaces the old one; a failure deletes the new file and leaves the
// old archive and the catalog as they were.
//
// The codec machine (archive/codec/decode_machine.h) with its 64 KB window
// lives here; the codec bases add the adapters between it and containers,
// spools and temporary files.

class DecodeMachine;
class FileStream;
struct FileSet;
// The progress window of a copy (the operations' dialogs); reached through the hooks.
struct CopyProgressDialog;

// Coarse ticks between the last change and the write-back.
constexpr uint32_t kArchiveWriteBackDelayTicks = 54;
// Open-file slots are added this many at a time.
constexpr int32_t kArchiveOpenSlotGrowth = 4;
// Bytes of the decode window.
constexpr int32_t kArchiveWindowBytes = 0x10000;
// Largest chunk the spool and container copies move at once.
constexpr int32_t kArchiveCopyChunk = 0x10000;

// Modify states.
constexpr int32_t kModifyRefused = -1;   // cannot be modified
constexpr int32_t kModifyReadable = 0;   // may be prepared for changes
constexpr int32_t kModifyPrepared = 2;   // compressor made, container writable

// What PrepareToModify is asked for.
enum ModifyRequest : int {
    kModifyCheck = 0,    // whether changes are allowed at all
    kModifyPrepare = 2,  // make the archive ready for a change
};

// Results of ExtractEntry and AddEntry.
constexpr int kMemberDone = 0;
constexpr int kMemberMissing = -1;       // no such member / its directory is missing
constexpr int kMemberWriteFailed = -2;   // writing the target or the spool failed
constexpr int kMemberDamaged = -3;       // damaged data, CRC, method, password, source read
constexpr int kMemberNameRefused = -4;   // the format cannot store the name

// Modes of OpenFile.
constexpr int kArchiveOpenRead = kFileOpenRead;
constexpr int kArchiveOpenNew = kFileOpenCreate;
constexpr int kArchiveOpenReadWrite = kFileOpenReadWrite;

// Text ids the base shows.
constexpr int kTextNoName = 326;             // a name made only of blanks and dots
constexpr int kTextUniqueSuffix = 842;       // ".000"
constexpr int kTextMemberNotAdded = 78;      // before the member's path
constexpr int kTextMemberKeptIn = 844;       // between it and the temporary file's path
constexpr int kTextMemberKeptEnd = 845;

// Calls into the program's windows and dialogs: replaceable entries, each
// with a working default.
struct ArchiveHooks {
    // Progress of a copy: done of total bytes. Default: nothing.
    void (*showProgress)(CopyProgressDialog* dialog, int64_t done, int64_t total);
    // A finished message with one button (text id). Default: g_ShowFsErrorText.
    void (*showMessage)(const RcString& text, int buttonTextId);
    // Forces an open file of a drive (its handle, which wrote it) onto the
    // disk before it replaces an archive: 1, or 0 when it could not be made
    // durable. Default: FlushFileBuffers (1 also where the device has no
    // flush of its own).
    int (*flushToDisk)(FileHandle file);
    // A long wait while an archive opens (every member of a gzip file
    // decoded to learn its size), called as it goes with the archive's
    // root path and the bytes decoded so far: 0 cancels the wait (the
    // archive then opens with what it knows without it). Default: 1, and
    // nothing is shown.
    int (*openProgress)(const RcString& rootPath, int64_t done);
    // A write-back that failed, after its message: the archive's file, the
    // task error that stopped it (kErrDiskFull, kErrWriteFailed, ...,
    // kErrMoveFailed when the new file could not replace the old one) and
    // the system's cause as a FileError (-1 when none is known). The old
    // archive is as it was. Default: nothing.
    void (*writeBackFailed)(const RcString& archiveFile, int32_t error, int32_t fileError);
};
extern ArchiveHooks g_ArchiveHooks;
void ResetArchiveHooks();

// One open member: its data live in a temporary file (or, for the direct
// copies, in the outside file) while it is open.
struct ArchiveOpenFile {
    int32_t mode;                 // kArchiveOpen...
    FileNameString entryPath;     // path of the member inside the archive
    int32_t changed;              // the temporary file must go back at close
    FileNameString tempPath;      // temporary file (or outside file)
    FileSystem* tempFileSystem;   // where it lies (no reference of ours)
    FileSet* tempFileSet;         // reservation of the temporary file, or null
    FileHandle handle;            // in tempFileSystem
    DateTime time;                // last write to store for the member

    // Both paths empty (case mode -1), no date, no handle.
    ArchiveOpenFile();
    ~ArchiveOpenFile();
    ArchiveOpenFile(const ArchiveOpenFile&) = delete;
    ArchiveOpenFile& operator=(const ArchiveOpenFile&) = delete;
};

// Positions a record's file at 0 under its file system's lock: 1, else 0.
int RewindMemberFile(ArchiveOpenFile* record);
// The size of a record's file, which is left positioned at 0; -1 when
// either fails.
int64_t MemberFileSize(ArchiveOpenFile* record);

// The end of a format's reading of an archive that it refuses: 0, with
// task error 5001 (RefuseDamagedArchive: the file is of the format but
// damaged) or 1 (RefuseOtherFormat: no archive of the format where one
// could start, so another class may read the file).
int RefuseDamagedArchive();
int RefuseOtherFormat();

// The free bytes of a file system as it reports them, asked under its lock
// with nothing reported; ~0 when it cannot tell. The task error is cleared.
uint64_t MeasureFreeSpace(FileSystem* fileSystem);

// Why the system refused to write or replace the archive's file, as a
// FileError: access denied, write protected, a sharing violation, else
// "drive is not ready".
int32_t RefusedWriteCause(uint32_t systemError);

// A codec result (archive/codec/codec_result.h) as a member result: 1 for
// a complete output, kMemberWriteFailed, or kMemberDamaged for the rest.
int MapCodecResult(int32_t codecResult);

// The directory part and the last name of a path (ArchiveFileSystem::
// SplitPath), released on scope exit.
struct ArchivePathParts {
    FileNameString directory;
    FileNameString name;
    explicit ArchivePathParts(const FileNameString& path);
    ~ArchivePathParts();
    ArchivePathParts(const ArchivePathParts&) = delete;
    ArchivePathParts& operator=(const ArchivePathParts&) = delete;
};

// A name typed by the user as the OEM bytes a member stores, storable only
// when it is one path component that reads back as itself (no separator,
// nothing the display form would change). Otherwise the member would show
// up under another name, or in another place, after the next opening.
struct ArchiveOemName {
    AutoString raw;
    // The name those bytes show as.
    FileNameString display;
    int storable;

    explicit ArchiveOemName(const FileNameString& name);
    ~ArchiveOemName();
    ArchiveOemName(const ArchiveOemName&) = delete;
    ArchiveOemName& operator=(const ArchiveOemName&) = delete;
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(raw.CStr()); }
    int32_t Length() const { return raw->GetLength(); }
    // The entry takes the stored bytes and shows display.
    void GiveTo(ArchiveEntry* entry, const FileNameString& display) const;
};

// Bytes a format builds or keeps for a while (a raw path, a name, a
// header): one owned block, freed when it goes out of scope, so that no
// exit path has to free it.
class ArchiveBytes {
public:
    ArchiveBytes() = default;
    // length bytes, copied from bytes when given.
    explicit ArchiveBytes(int32_t length, const uint8_t* bytes = nullptr) { Reset(length, bytes); }
    ~ArchiveBytes();
    ArchiveBytes(const ArchiveBytes&) = delete;
    ArchiveBytes& operator=(const ArchiveBytes&) = delete;
    // Frees the block and takes a new one of length bytes (copied from
    // bytes when given).
    void Reset(int32_t length, const uint8_t* bytes = nullptr);
    uint8_t* Data() const { return data_; }
    int32_t Length() const { return length_; }

private:
    uint8_t* data_ = nullptr;
    int32_t length_ = 0;
};

// Where AddEntry puts a file (ArchiveFileSystem::FindMemberPlace): the
// member it replaces, or the directory of a new one, with the typed path's
// parts.
struct ArchiveMemberPlace {
    ArchivePathParts parts;
    ArchiveEntry* old = nullptr;   // the member replaced, or null for a new one
    CatalogNode* node = nullptr;   // the directory the member goes into
    explicit ArchiveMemberPlace(const FileNameString& path) : parts(path) {}
};

// A file moved or renamed inside the archive (MoveEntry): the typed new
// path's parts, and what ArchiveFileSystem::FindFileMove found for it.
struct ArchiveFileMove {
    ArchivePathParts to;
    int operation = 0;              // kFsOpRenameEntry within its directory, else kFsOpMoveFile
    ArchiveEntry* entry = nullptr;  // the file
    CatalogNode* target = nullptr;  // the directory it goes to
    explicit ArchiveFileMove(const FileNameString& newPath) : to(newPath) {}
};

// The plan of a write-back: the entries in the order the new file holds
// them, and the place each one's header gets there. The base walks the
// members (ArchiveFileSystem::BuildWriteOrder); the format puts in what it
// writes for each one (ArchiveFileSystem::PlanMember).
struct ArchiveWriteOrder {
    ArchiveEntry** entries = nullptr;
    int64_t* headerOffsets = nullptr;
    int32_t* headerLengths = nullptr;
    int32_t count = 0;

    ArchiveWriteOrder() = default;
    ~ArchiveWriteOrder() { Free(); }
    ArchiveWriteOrder(const ArchiveWriteOrder&) = delete;
    ArchiveWriteOrder& operator=(const ArchiveWriteOrder&) = delete;
    void Free();
    // The next entry written; while the plan has no room yet (the walk
    // that counts them) it is only counted.
    void Add(ArchiveEntry* entry) {
        if (entries != nullptr) entries[count] = entry;
        ++count;
    }
    // Room for total entries, the plan empty again.
    void Reserve(int32_t total);
};

class ArchiveFileSystem : public FileSystem {
public:
    // Takes over the open container stream (closed and deleted by the
    // destructor); parent file system and container path from the stream;
    // case mode 1, compression kind 1, modify state -1. The decode window is
    // allocated here (null when memory is short: formats then fail their
    // open with task error 1).
    ArchiveFileSystem(const RcString& rootPath, FileStream* container);
    ~ArchiveFileSystem() override;

    // FileSystem methods with their bodies here.
    SortedVector* ReadDirectory(const FileNameString& path) override;
    int CopyEntryTo(const FileNameString& path, FileSystem* target, const FileNameString& targetPath) override;
    int32_t GetFingerprint(const FileNameString& path) override;
    FileHandle OpenFile(const FileNameString& path, int mode) override;
    // reportFlag: a member that cannot be added back is announced.
    int CloseFile(FileHandle handle, int reportFlag) override;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override;
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override;
    int64_t GetFileSize(FileHandle handle) override;
    int64_t GetFilePosition(FileHandle handle) override;
    int64_t SetFilePosition(FileHandle handle, int64_t position) override;
    int64_t SetEndOfFile(FileHandle handle, int64_t size) override;
    int GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite, DateTime* lastAccess) override;
    int SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                     const DateTime* lastAccess) override;
    FileHandle ReopenFile(FileHandle handle, const FileNameString& path, int mode, int32_t attributes) override;
    int32_t GetAttributes(const FileNameString& path) override;
    uint64_t GetSpace(int which) override;
    DirEntry* GetEntry(const FileNameString& path) override;
    int HasSubdirsUncached(const FileNameString& path) override;
    int WantsSubdirState() override { return 1; }
    void ReleaseDeferred(int dueTime) override;
    // Shared by the format classes (a format may override them): clears the
    // task error; a move within the directory; no labels (only the empty
    // label can be set, 11020 otherwise; the label is empty).
    void InvalidateVolumeInfo() override;
    int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                   const FileNameString& newName) override;
    int SetVolumeLabel(const RcString& label) override;
    RcString GetVolumeLabel() override;
    // The catalog changes of the formats that plan their whole write-back
    // anew (the ...InCatalog methods below); ZIP and GZIP have their own.
    int DeleteFile(const FileNameString& path, int recycle) override;
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;

    // What each archive format provides.
    // CRC-32 register (LHA overrides with CRC-16).
    virtual void BeginCrc();
    virtual uint32_t GetCrc();
    virtual void UpdateCrc(const uint8_t* bytes, int32_t count);
    // Decrypts packed bytes in place with the archive's cipher state.
    virtual void DecryptBuffer(uint8_t* bytes, int32_t count) = 0;
    // A new entry of the format for an implicit directory.
    virtual ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) = 0;
    // Decodes the member into record's temporary file system and handle
    // (kMember... result; reported inside except kMemberMissing); sets the
    // record's time to the entry's. progress_ is set by the caller.
    virtual int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) = 0;
    // Compresses record's file into a spool as the member of path (new or
    // replacing) with the record's time; kMember... result.
    virtual int AddEntry(ArchiveOpenFile* record, const FileNameString& path) = 0;
    // Writes the archive back (see the header comment): 0 when it stopped
    // because another task waits for the lock (it resumes on the next call),
    // 1 when finished, successfully or not.
    virtual int CommitArchive() = 0;
    // The compressor of new members, made when the archive is prepared for
    // changes: 1, or 0 when memory is short. Default: none needed.
    virtual int AllocateCompressor();
    // Frees it once the write-back is done or the preparation failed.
    virtual void FreeCompressor();

    // The end of a format's Open, after its reading gave `read`: the
    // archive, ready for use (task error clear); or null with task error
    // 5001 (1, out of memory, and 5002, a damaged archive inside another
    // format, pass), the archive deleted without its stream, which stays
    // the caller's.
    static FileSystem* KeepOpened(ArchiveFileSystem* archive, int read);
    // While a format reads the archive: 1 when memory runs short, after the
    // message that the archive cannot be read; else 0.
    int ReadingRunsOutOfMemory() const;

    // Modification protocol
    // 1 allowed, 0 refused (reported with the operation). kModifyCheck
    // only checks; kModifyPrepare makes the compressor and the container
    // writable.
    int PrepareToModify(int mode, int operation);
    // Queues the write-back kArchiveWriteBackDelayTicks from now, when the
    // archive is prepared and no member is open for writing.
    void ScheduleWriteBack();
    // The end of a label change: the write-back is scheduled and the
    // volume's new generation announced; 1, the task error clear.
    int FinishLabelChange();
    // Where a member without data (a label) lies: behind the last member in
    // the container, or at the archive's start.
    int64_t EndOfMembers() const;
    // 1 when the parent file system has room for a new container of
    // archiveEnd_ bytes beside the old one (or cannot tell); 0 otherwise,
    // nothing reported (callers report FileError 96; AddFrom answers 11006).
    int TruncateContainer();

    // Catalog
    // The node of a display path ("" the root), or null.
    CatalogNode* FindNode(const FileNameString& path) const;
    // The entry of a path: its directory's node, then the member; or null.
    ArchiveEntry* FindEntry(const FileNameString& path) const;
    // The node whose raw path is exactly these bytes, or null.
    CatalogNode* FindNodeByRawPath(const uint8_t* raw, int32_t length) const;
    // The node of a raw directory path, creating implicit directories for
    // the missing levels.
    CatalogNode* MakeDirectoryNodes(const uint8_t* raw, int32_t length);
    // Puts an entry read from the archive into the catalog: raw is the
    // whole stored path (prefixLength bytes of directory part, totalLength
    // in all), rest the name part when it is not raw + prefixLength. A
    // stored directory takes over an implicit one of the same path; a
    // directory stored twice goes to the loose entries. The index in its
    // directory, or -1 when it went to the loose entries.
    int32_t AddToCatalog(ArchiveEntry* entry, int isDirectory, const uint8_t* raw, int32_t prefixLength,
                         int32_t totalLength, const uint8_t* rest);
    // The same for a stored directory whose raw path (length bytes) lacks
    // the separator the catalog keeps behind a directory's path.
    int32_t AddDirectoryToCatalog(ArchiveEntry* entry, const uint8_t* raw, int32_t prefixLength, int32_t length);
    // Inserts a new node into the catalog.
    void InsertCatalogNode(CatalogNode* node);
    // Takes a node out of the catalog and deletes it.
    void RemoveCatalogNode(CatalogNode* node);
    // CatalogNode::ReplacePathPrefix on a node of the catalog, keeping the
    // raw-path lookup in step (re-sort the catalog after the last one).
    void ReplaceNodePathPrefix(CatalogNode* node, int32_t oldDisplayLength, const FileNameString& newDisplayPrefix,
                               int32_t oldRawLength, const uint8_t* newRawPrefix, int32_t newRawLength);
    // Splits a path into its directory part and its last name ("\a\b":
    // "\a" and "b"; "\b": "" and "b").
    static void SplitPath(const FileNameString& path, FileNameString* directory, FileNameString* name);

    // Open members
    int IsValidHandle(FileHandle handle) const;
    ArchiveOpenFile* RecordOf(FileHandle handle) const;
    int32_t AllocOpenSlot();
    // 1 when some open member has a mode other than read.
    int HasWritingFiles() const;

    // Password
    // GetPassword assigns to an initialised text; either output may be null.
    void SetPassword(const RcString& text, int32_t encrypt);
    void GetPassword(RcString* text, int32_t* encrypt) const;
    const RcString& Password() const { return password_; }

    // Names changed to stay inside the archive
    // Members whose stored names had to be changed so that they cannot leave
    // their directory ("../x", "C:x", "/abs", a device name): extraction of
    // such an archive writes nothing outside its target but is no clean run,
    // so callers report the count.
    void NoteMappedName() { ++mappedNames_; }
    int32_t MappedNameCount() const { return mappedNames_; }
    // 1 when the last member added or closed was refused because the disk
    // of the archive has no room for the new file beside the old one: no
    // further member fits either.
    int32_t RefusedForRoom() const { return roomRefused_; }
    int32_t EncryptsNewMembers() const { return encryptNew_; }

    // What the format can hold (set by each format's constructor).
    const ArchiveFormatLimits& FormatLimits() const { return *formatLimits_; }
    // Why the format cannot hold something, in the words every caller
    // shows (the program's messages, velfs's failure lines): a sentence
    // part without its full stop, or the empty text when it can.
    // A member name with a character that the code page the format stores
    // names in has no form for ("... its character 'X' has no form ...").
    [[nodiscard]] RcString NameRefusal(const RcString& name) const;
    // A file of size bytes, above the largest member the format can hold.
    [[nodiscard]] RcString SizeRefusal(int64_t size) const;
    // Encrypted new members, in a format without encryption.
    [[nodiscard]] RcString EncryptionRefusal() const;
    // Those refusals for a file about to go in as the member path: its
    // encryption when new members are encrypted, its size (-1: not known
    // yet), its name when no member has it yet. 0 when the format takes
    // it; else 1, the reason shown as the message about the member (in the
    // operation's frame) and task error 11014.
    int RefusesNewMember(const FileNameString& path, int64_t size, int operation);
    // The name check alone for a new directory or a new name (the last
    // part of path), in the operation's frame and with its task error.
    int RefusesStoredName(const FileNameString& path, int operation, int32_t taskError);

    // Direct copies (the copy operation)
    // The member into target's path: 0 or a task error code; *found 0 when
    // the member does not exist. quiet: no reports during the call.
    int32_t ExtractTo(const FileNameString& path, int32_t attributes, FileSystem* target,
                      const FileNameString& targetPath, CopyProgressDialog* progress, int quiet, int* found);
    // source's file as the member entryPath: 0, 11013 or 11014, or 11006
    // when the archive's disk has no room for it (nor for any further
    // member); *opened 1 once the source was opened. What the format
    // cannot hold (RefusesNewMember) is refused before the archive changes.
    int32_t AddFrom(FileSystem* source, const FileNameString& sourcePath, const DateTime& time,
                    int32_t attributes, const FileNameString& entryPath, CopyProgressDialog* progress,
                    int quiet, int* opened);

    // Spools
    // A spool holding the next count bytes of the container: its data
    // offset form (~spool); 0 when count <= 0 or on failure.
    int64_t SpoolFromContainer(int64_t count);
    // The same for count bytes at offset of the container.
    int64_t SpoolFromContainerAt(int64_t offset, int64_t count);
    int64_t SpoolFromMemory(const uint8_t* bytes, int32_t count);
    // count bytes of the spool (~spool form) into buffer: 1, else 0 with 2.
    int ReadSpoolToMemory(int64_t spoolOffset, int64_t count, uint8_t* buffer);
    // count bytes of the spool to stream at its position, through the decode
    // window, folded into the CRC register when crcFlag is set: 1, else 0
    // (a spool failure sets task error 2).
    int CopySpoolToStream(FileStream* stream, int64_t spoolOffset, int64_t count, int crcFlag);

    // The new container of a write-back
    bool CommitInProgress() const { return newContainer_ != nullptr; }
    // The new container's path in the parent file system (empty when none).
    const FileNameString& NewContainerPath() const { return newContainerPath_; }
    // Creates a new empty file under a temporary name in the container's
    // directory (through the parent file system) and opens NewContainer() on
    // it. 1, else 0 with the task error.
    int BeginNewContainer();
    FileStream* NewContainer() const { return newContainer_; }
    // count bytes at offset of the container into buffer: the count read,
    // -1 when the seek failed. The task error is left clear.
    int32_t ReadContainerAt(int64_t offset, uint8_t* buffer, int32_t count);
    // count bytes of the old container from offset `from` to the new
    // container at its position: 1, else 0.
    int CopyContainerToNew(int64_t from, int64_t count);
    // CopySpoolToStream into the new container.
    int CopySpoolToContainer(int64_t spoolOffset, int64_t count, int crcFlag);
    // Ends the commit. written != 0 and no task error: the new file replaces
    // the old one and the container stream is reopened on it; 1 (the format
    // now moves its entries' data offsets to the new places). Otherwise the
    // new file is deleted, the old archive is left as it was and the
    // message failureText, the container's path, text 95 is shown (with
    // text 266, the text of FileError 96 and text 95 behind it when the task
    // error, or that of the flush or close, says the disk is full); 0. The
    // modify state becomes 0 either way (-1 when the container could not be
    // reopened), and the compressor stays until ReleaseDeferred frees it.
    int EndNewContainer(int written, int failureText);
    // The members of a write-back from commitCursor_ up to count, each by
    // WriteCommitMember, then WriteCommitTrailer: 1 when all were written,
    // 0 when one failed (with a task error), -1 when it gave way to a task
    // waiting for the archive between two members (it goes on from there
    // on the next call).
    int WriteCommitMembers(int64_t count);
    // Hooks of it: member number index, the bytes behind the last one; 1,
    // else 0. Defaults: 0.
    virtual int WriteCommitMember(int32_t index);
    virtual int WriteCommitTrailer();
    // The rest of a write-back: WriteCommitMembers up to count, then
    // EndCommit. -1 when it gave way to another task; 1 when the new file
    // replaced the old one (*fileEnd its size); else 0.
    int FinishCommit(int32_t count, int failureText, int64_t* fileEnd);
    // A write-back that could not start: its plan is dropped, the task
    // error is kErrWriteFailed unless one is set, and EndCommit shows
    // failureText's message.
    void RefuseCommitStart(ArchiveWriteOrder* order, int failureText);
    // How a write-back ends (written: the whole new file is there, of
    // fileEnd bytes). Default: EndNewContainer.
    virtual int EndCommit(int written, int64_t fileEnd, int failureText);
    // After a write-back replaced the file: fileEnd bytes, the last
    // trailerBytes of them behind the last member, every header at its
    // place.
    void SettleAfterCommit(int64_t fileEnd, int64_t trailerBytes);
    // Drops a half-written new container without a message (the commit
    // starts over on its next call).
    void AbandonNewContainer();

    // Codec support
    DecodeMachine* Machine() const { return machine_; }
    uint8_t* DecodeWindow() const { return window_; }
    FileStream* Container() const { return container_; }
    // The operation kind the container stream's file set carries (kept for
    // reopening it after a write-back).
    void SetContainerOperationKind(int32_t kind);
    // What a format's constructor names: its file-system kind, what it can
    // hold and the operation kind of its container stream.
    void SetFormat(int32_t kind, const ArchiveFormatLimits* limits, int32_t containerOperationKind);
    uint8_t SeparatorByte() const { return separator_; }

protected:
    // Shared by OpenFile, CloseFile and ReopenFile: the message about a
    // member that could not be added back, with the kept temporary file.
    // The file is made read-only first: it holds the user's data now, and
    // the start-up removal of stale temporary files leaves such files alone.
    void ShowMemberKeptMessage(const ArchiveOpenFile* record);
    // Frees the record of a slot (the temporary file is no concern here).
    void FreeOpenSlot(FileHandle handle);
    // Reports through ReportError and sets the task error; returns 0.
    int Fail(int operation, int fileError, int32_t taskError);
    // Shows a refusal reason (see NameRefusal) as the message about the
    // member path in the operation's frame, in the report modes that show
    // errors.
    void ReportRefusal(const FileNameString& path, int operation, const RcString& reason);
    // The directory entry at path when it may be removed now: it exists,
    // holds nothing and the archive is ready for the change. Otherwise null,
    // with the failure reported and kErrRemoveDirectoryFailed set.
    ArchiveEntry* TakeRemovableDirectory(const FileNameString& path);
    // Catalog changes of the formats that plan their whole next write-back
    // anew after each change (archive_catalog_changes.cpp): each one checks
    // its entries and names, asks CheckStoredPlace about every header that
    // will hold a new path, changes the catalog, marks the headers to
    // rebuild, plans the size and schedules the write-back. Results and
    // reports as the FileSystem methods they serve.
    int DeleteFileInCatalog(const FileNameString& path);
    int CreateDirectoryInCatalog(const FileNameString& path);
    int RemoveDirectoryInCatalog(const FileNameString& path);
    int MoveFileInCatalog(const FileNameString& oldPath, const FileNameString& newPath);
    int RenameDirectoryInCatalog(const FileNameString& directory, const FileNameString& oldName,
                                 const FileNameString& newName);
    // Their hooks. The size of the next write-back into archiveEnd_: 1, or
    // 0 when the container has no room for it. Default: 1.
    virtual int UpdateArchiveEnd();
    // The entry's header must be built anew. Default: nothing.
    virtual void MarkHeaderChanged(ArchiveEntry* entry);
    // 0 when the entry can be stored as name in the directory of that raw
    // path (directory: it is one), else the FileError that refuses it.
    // Default: 0.
    virtual int32_t CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath,
                                     int32_t directoryLength, const uint8_t* name, int32_t nameLength,
                                     int directory);
    // The first step of every format's AddEntry: 1 when path can take a
    // file (place holds the member there, or the directory of a new one);
    // 0 when path is a directory or its directory is missing
    // (kMemberMissing).
    int FindMemberPlace(const FileNameString& path, ArchiveMemberPlace* place) const;
    // The steps every format's MoveEntry and RenameEntry share.
    // The file at oldPath and the directory of move->to: 1 when both exist
    // and no other member of that directory has the new name; otherwise 0,
    // the failure reported with kErrMoveFailed.
    int FindFileMove(const FileNameString& oldPath, ArchiveFileMove* move);
    // The directory entry oldName of directory, when no other member there
    // shows as shownName; otherwise null, the failure reported with
    // kErrMoveFailed.
    ArchiveEntry* FindDirectoryToRename(const FileNameString& directory, const FileNameString& oldName,
                                        const FileNameString& shownName);
    // After a directory rename's checks: 1 when the archive is ready for it
    // and the name is spelt anew. Otherwise 0, and the rename ends with
    // *result: 0 when the archive refused the change (kErrMoveFailed), 1
    // when the name is spelt as before (nothing to change).
    int PrepareDirectoryRename(const ArchiveEntry* entry, const FileNameString& newName, int* result);
    // The raw path of a directory stored as name in parent: the parent's
    // raw path, the name and the separator.
    void BuildDirectoryRawPath(const CatalogNode* parent, const uint8_t* name, int32_t nameLength,
                               ArchiveBytes* out) const;
    // Gives node (in parent) and every node below it the path of the
    // directory renamed to shownName with raw path newRaw, marks their
    // members' headers changed and sorts the catalog again.
    void MoveNodesBelow(const CatalogNode* parent, CatalogNode* node, const FileNameString& shownName,
                        const ArchiveBytes& newRaw);
    // Takes a member out of the catalog and deletes it (with whatever the
    // format keeps beside it).
    virtual void DeleteMember(ArchiveEntry* entry);
    // The members the next write-back writes: those in the container in
    // container order, then the new ones (implicit directories have no
    // header) in catalog order, a directory before its members, then new
    // ones outside the tree (a label); each put into the plan by
    // PlanMember.
    void BuildWriteOrder(ArchiveWriteOrder* order) const;
    // The number of entries BuildWriteOrder would plan.
    int32_t CountWriteOrder() const;
    // Puts what the write-back writes for a member into the plan (Add).
    // Default: the member itself. A format that writes headers of its own
    // in front of a member adds them first, and skips them where the walk
    // meets them on their own.
    virtual void PlanMember(ArchiveEntry* entry, ArchiveWriteOrder* order) const;
    // The walk of BuildWriteOrder: every written member to PlanMember.
    void PlanWrittenMembers(ArchiveWriteOrder* order) const;
    // The catalog's files: their number and unpacked and packed bytes.
    void CountFileMembers(int64_t* files, int64_t* bytes, int64_t* packed) const;
    // An implicit directory that would vanish gets an entry of its own.
    void KeepImplicitDirectory(CatalogNode* node);
    // CheckStoredPlace for every member below node with its path moved to
    // newRaw.
    int32_t CheckPlacesBelow(const CatalogNode* node, const uint8_t* newRaw, int32_t newRawLength);
    void FinishCatalogChange();
    // The file at path when it may be deleted now: it exists, is no
    // directory and the archive is ready for the change. Otherwise null,
    // with the failure reported and kErrDeleteFileFailed set.
    ArchiveEntry* TakeDeletableFile(const FileNameString& path);
    // 1 when nothing stands at path, so a directory may be made there.
    // Otherwise 0: kErrDirectoryExists (unreported) for the root or a
    // directory, or a file's refusal reported with kErrCreateDirectoryFailed.
    int IsFreeForDirectory(const FileNameString& path);
    // The first step of every format's CreateDirectory: the directory a new
    // directory at path (with those parts) goes into, when nothing stands
    // at path. Otherwise null, as IsFreeForDirectory says, or reported with
    // kErrCreateDirectoryFailed when that directory is missing.
    CatalogNode* FindNewDirectoryParent(const FileNameString& path, const ArchivePathParts& parts);
    // Gives the pending change a new serial number (a paused commit of an
    // older state starts over).
    void NoteChange() { ++changeSerial_; }
    // Closes and deletes the new container file, if any.
    void DiscardNewContainer();
    // Opens NewContainer() on a new file at path (parent file system) that
    // takes the archive file's attributes and creation time at close: the
    // task error code, kErrNone when open, kErrNameExists when another
    // file took the name first.
    int32_t OpenNewContainerStream(const FileNameString& path);
    // Forces the written new container onto the disk through its own
    // handle (a drive's file only): 1, or 0 when it could not be made
    // durable and must not replace the archive.
    int FlushNewContainer();
    // Before the catalog goes: the entries of the tree and the loose ones
    // leave the container order in one sweep, since one by one each would
    // move the rest of the list (quadratic in the number of members).
    void LeaveContainerOrderAtOnce();
    // Puts the closed new container in the old one's place and reopens the
    // container stream; 1 when replaced.
    int ReplaceContainerFile();
    // A container stream made writable by PrepareToModify but never written
    // goes back to reading with the archive file's own time.
    void ReturnContainerToReading();
    // Open members left when the archive goes: their temporary files are
    // closed and deleted, except those holding changes that never went
    // back, which stay and are announced.
    void DropOpenFiles();

    // Open members: one slot per handle, null when free.
    ArchiveOpenFile** openFiles_;
    int32_t openSlots_;
    uint32_t writeBackDue_;
    uint8_t separator_;                // '/' or '\' in stored names
    CopyProgressDialog* progress_;     // set by the caller of a method
    RcString password_;
    int32_t encryptNew_;
    const ArchiveFormatLimits* formatLimits_;
    int32_t refusal_;                  // a FileError forbidding changes, 0 none
    int32_t roomRefused_ = 0;          // set when TruncateContainer found no room
    uint32_t replaceSystemError_ = 0;  // of the last failed replacing rename (0: none known)
    int32_t mappedNames_ = 0;          // see NoteMappedName
    FileStream* container_;
    int32_t containerOperationKind_;
    // CatalogNode pointers (owning) by display path; element 0 is the root.
    SortedVector catalog_;
    // The same nodes by raw path (FindNodeByRawPath); changed only through
    // InsertCatalogNode, RemoveCatalogNode and ReplaceNodePathPrefix.
    CatalogRawPathIndex rawPathIndex_;
    // Entries outside the tree (owning): duplicate directories, labels.
    SortedVector looseEntries_;
    // Entries whose data lie in the container (not owning), kEntryOrderByPlace.
    SortedVector containerOrder_;
    uint8_t* window_;                  // decode window, kArchiveWindowBytes
    DecodeMachine* machine_;
    int64_t archiveStart_;             // first header (a stub may precede it)
    int64_t archiveEnd_;               // size after the next write-back
    int64_t tailOffset_;               // the trailing part (central directory)
    int32_t headersInPlace_;
    int32_t modifyState_;
    Crc32 crc_;
    // The write-back in progress: the new file and where the format stands
    // (commitStep_ and commitCursor_ are the format's, zero at the start).
    FileStream* newContainer_;
    FileNameString newContainerPath_;
    uint32_t changeSerial_;
    uint32_t commitSerial_;
    int32_t commitStep_;
    int64_t commitCursor_;
    // The container's times before PrepareToModify made it writable; put
    // back when a failed write-back returns it to reading.
    DateTime containerWriteTime_;
};

// The archive's container as the bytes a format's walk reads (the task
// error is left clear).
class ArchiveContainerBytes : public ArchiveByteSource {
public:
    explicit ArchiveContainerBytes(ArchiveFileSystem* owner) : owner_(owner) {}
    int64_t Size() override;
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) override;

private:
    ArchiveFileSystem* owner_;
};

