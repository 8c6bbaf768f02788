#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"

struct FileSetGroup;
// A buffered stream over one file of any file system: the one way the
// program reads and writes file bytes (configuration, archives' container
// files, disk images, spool and temporary files, editor and viewer). A 12 KB
// buffer keeps up to 4 KB of look-back so short backward seeks stay in
// memory. While open the stream holds one reference to its file system and a
// FileSet that marks the file in use (exclusive when writing, shared when
// reading); closing a written file puts its fresh entry into the listing.
//
// Offsets and sizes are 64-bit, so files of 2 GiB and more work. Failures
// travel as task error codes: 12001 not open, 12002 wrong mode, 11004 cannot
// open, 11007 bad seek, 11026 truncation, 11027 moving data, 12003 in use.
// All calls belong to cooperative tasks on the GUI thread.

class FileStream {
public:
    static constexpr int32_t kBufferBytes = 12288;
    static constexpr int32_t kLookBackBytes = 4096;
    // ReadLine stores at most this many bytes of one line.
    static constexpr int32_t kMaxLineBytes = 1000;
    // Attribute bits a written file gets at close: read-only, hidden,
    // system, archive.
    static constexpr int32_t kCloseAttributeMask = 0x27;
    static constexpr int32_t kArchiveAttribute = 0x20;

    // Modes of Open.
    static constexpr uint32_t kModeRead = kFileOpenRead;
    static constexpr uint32_t kModeWrite = kFileOpenCreate;  // created or truncated
    static constexpr uint32_t kModeReadWrite = kFileOpenReadWrite;  // opened or created
    // Created only when the name is free (the stream then writes as in
    // kModeWrite); a taken name fails with 11018 (drives only: a container
    // file system writes as kModeWrite, its file set keeps the name).
    static constexpr uint32_t kModeCreateNew = kFileOpenCreateNew;

    // Origins of Seek.
    static constexpr int kSeekFromStart = 0;
    static constexpr int kSeekFromCurrent = 1;
    static constexpr int kSeekFromEnd = 2;

    FileStream();
    // Closes an open stream.
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opening closes an open stream first and clears the task error. 1 when
    // open; else 0 with the task error set.
    //
    // A composite path: opens the file system of its container part
    // (createContainers -1: a missing container file is not created, 0: it
    // may be) and the inner part in it. 11004 when the file system cannot be
    // opened. The program's own data files by default.
    int OpenPath(const RcString& fullPath, uint32_t mode, int32_t operationKind = kOpDataFile,
                 int32_t createContainers = -1);
    // A path below the root of a file system; the stream builds its own
    // FileSet (operationKind names the operation in conflict messages).
    // A file another process holds open fails with 12003.
    int Open(FileSystem* fileSystem, const FileNameString& path, uint32_t mode, int32_t operationKind);
    // Like Open with a FileSet the caller built for the file and keeps: the
    // stream never deletes it and does not refresh the listing at close.
    int OpenInFileSet(FileSystem* fileSystem, FileSet* fileSet, const FileNameString& path,
                      uint32_t mode);

    // Reading: modes 0 and 2 (mode 1 gives 12002, closed 12001). Counts of
    // bytes read; a short read leaves the file system's code (11005 at the
    // end of a file).
    int32_t Read(void* buffer, int32_t count);
    int32_t ReadByte(uint8_t* out);
    // 2 when a little-endian 16-bit value was read, else 0.
    int32_t ReadWord(uint16_t* out);
    // 4 when a little-endian 32-bit value was read, else 0.
    int32_t ReadDword(uint32_t* out);
    // The bytes up to the first byte below 32 (bytes 128-255 are text),
    // which is consumed and not stored, so CR LF gives a line and then an
    // empty one. A line ends after kMaxLineBytes stored bytes; a text byte
    // right after them is not consumed but begins the next line (no byte is
    // lost), a line-ending byte there is consumed. *out (an initialised
    // string) receives the line, the empty text with -1. The length, or -1
    // at the end of the file with nothing read (which clears the task
    // error) and after a failed read (its code stays).
    int32_t ReadLine(RcString* out);
    // The last ReadLine stopped at kMaxLineBytes with more text following
    // on the same line.
    bool LastLineTooLong() const { return lastLineTooLong_ != 0; }

    // Writing: modes 1 and 2 (mode 0 gives 12002, closed 12001). Counts of
    // bytes accepted; values little-endian.
    int32_t Write(const void* buffer, int32_t count);
    int32_t WriteByte(uint8_t value);
    int32_t WriteWord(uint16_t value);
    int32_t WriteDword(uint32_t value);
    // Straight through the file system, bypassing the buffer, for whole
    // blocks (spanning over floppies). A dirty buffer is written first and
    // the block lands at the stream position, after which the buffer is
    // empty and Tell() stands behind the block. diskFullQuiet: a full disk
    // is not reported to the user (error-report mode 2 during the write).
    // The file system's count.
    int32_t WriteDirect(const void* buffer, int32_t count, int diskFullQuiet);

    // origin kSeekFrom...; the end counts bytes still waiting in the buffer.
    // A negative target gives 11007. -1 without moving while any task error
    // is set (also one left by earlier calls).
    int64_t Seek(int64_t offset, int origin);
    int64_t Tell() const { return bufferStart_ + position_; }
    // The size as stored: bytes still waiting in a dirty buffer beyond the
    // stored end do not count.
    int64_t GetSize();
    // Flushes, empties the buffer (the stream stands at offset 0) and sets
    // the end of the file at offset. The file system's result, -1 (11026)
    // when the flush failed. Modes 1 and 2 only, like MoveData.
    int64_t Truncate(int64_t offset);
    // Moves count bytes from source to target inside the file (overlapping
    // ranges are moved correctly). The count moved; short with 11027.
    int64_t MoveData(int64_t target, int64_t source, int64_t count);

    // 1 when every step succeeded; 0 otherwise and when not open. The
    // caller's task error code is left as it was.
    int Close();
    // An open read stream becomes read-write in place (commit pending).
    // 1 on success; else 0 with 12003 (another stream uses the file), 12002
    // (still open for reading) or 11004 (the stream lost its file and is
    // closed).
    int ReopenForWriting();
    // Back to reading after writing (ReopenForWriting, or a stream opened
    // to write): stored times and attributes set, the listing updated and
    // the file held for reading again; the stream stays at its position.
    // 1 on success (also for a stream that only reads); else 0 with 11004
    // and the stream closed.
    int Commit();
    // Writes a dirty buffer; failures leave the task error.
    void Flush();
    // Flushes a dirty buffer; 1 when the task error code is 0.
    int FlushChecked();
    // Flushes, empties the buffer and hands out the handle for callers that
    // use the file system's slots on it themselves; -1 when the flush failed.
    FileHandle DetachBuffer();

    // Root path + the file system's normalised form of the path; empty when
    // closed.
    [[nodiscard]] RcString GetDisplayPath();
    // The path on the file system that finally stores the file (the target
    // drive of a SUBST drive); clears the task error; empty when closed.
    [[nodiscard]] RcString GetTargetPath();
    // With a new reference; null when closed.
    FileSystem* GetFileSystem();
    // A copy of the path; empty when closed.
    [[nodiscard]] FileNameString GetPath() const;
    // The operation kind of the stream's file set (archive and image file
    // systems mark their container streams with their own kind).
    void SetOperationKind(int32_t kind);
    // Attributes set when a written file is closed (masked with 0x27).
    void SetCloseAttributes(int32_t attributes) { closeAttributes_ = attributes & kCloseAttributeMask; }
    // Each output may be null.
    void GetTimes(DateTime* creation, DateTime* lastWrite, DateTime* lastAccess) const;
    // The times a written file gets at Close or Commit (a copy keeps its
    // source's times this way); a null or unset time keeps the stream's own.
    void SetTimes(const DateTime* creation, const DateTime* lastWrite, const DateTime* lastAccess);

    bool IsOpen() const { return handle_ != kInvalidFileHandle; }
    uint32_t GetMode() const { return mode_; }

private:
    int PrepareOpen(FileSystem* fileSystem, const FileNameString& path, uint32_t mode);
    int OpenWithSet(int quietOpen);
    void FreeOwnResources();
    int CloseLostFile();
    int CheckMode(uint32_t refusedMode);
    bool FlushBuffer();
    int32_t Fill(void* destination, int32_t count);
    int32_t Put(const void* source, int32_t count);
    void KeepLookBack(const uint8_t* transferred, int32_t count);
    int64_t SeekRaw(int64_t offset);
    void DropBuffer();
    int PeekByte();
    int FindOwnEntry(FileSetGroup** group, DirEntry** entry);
    // The file's entry as stored; createdHere: the stream's open created it.
    DirEntry* FetchEntry(bool createdHere = false);
    DirEntry* DescribeWrittenFile(const DirEntry& heldEntry, int64_t size);
    void ReplaceListedEntry(FileSetGroup* group, DirEntry* oldEntry, DirEntry* newEntry, int inSet);
    DirEntry* MatchLetterCase(DirEntry* entry);
    int32_t StoredAttributes();

    FileSystem* fileSystem_;
    FileSet* fileSet_;
    FileNameString path_;
    uint8_t* buffer_;
    int64_t bufferStart_;  // file offset of buffer byte 0
    FileHandle handle_;
    uint32_t mode_;
    int32_t closeAttributes_;
    int32_t position_;  // 0 <= position <= valid <= kBufferBytes
    int32_t valid_;
    int32_t dirty_;     // [0, valid) belongs at bufferStart_ and is not written yet
    int32_t borrowedSet_;
    int32_t commitPending_;
    int32_t lastLineTooLong_;
    int32_t createdFile_;  // the open made the file under path_
    // Where the stream's last transfer left the handle's position, so that
    // the next one at that offset needs no positioning; kPositionUnknown
    // after anything else that uses the handle.
    int64_t handleAt_;
    DateTime creationTime_;
    DateTime lastWriteTime_;
    DateTime lastAccessTime_;
};
