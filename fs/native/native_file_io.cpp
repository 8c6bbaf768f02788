// The file I/O half of the native file system: opening, reading, writing,
// positioning, times and reopening of files by their Win32 handles. Large
// reads and every close go to a worker thread while the task yields.
#include "fs/native/native_file_system.h"

#include "foundation/dates/date_time.h"
#include "foundation/paths/paths.h"
#include "foundation/system/later_calls.h"
#include "foundation/tasks/worker_threads.h"
#include "fs/listing/dir_entry.h"
#include "fs/native/short_name_guard.h"

namespace {

HANDLE ToHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Work handed to a worker thread: only system calls on prepared memory.
struct ReadJob {
    // The task fills in the file, buffer and count. The worker writes done, ok and error, which
    // the task reads once RunOnWorkerThread has returned.
    HANDLE file;
    void* buffer;
    DWORD count;
    DWORD done;
    BOOL ok;
    DWORD error;
};

// Also called directly on the task's own thread for small reads. The last error belongs to the
// thread that made the call, so it is stored in the job here, before it is out of the task's
// reach.
void ReadOnWorker(void* argument) {
    ReadJob* job = static_cast<ReadJob*>(argument);
    job->done = 0;
    job->ok = ::ReadFile(job->file, job->buffer, job->count, &job->done, nullptr);
    job->error = job->ok ? ERROR_SUCCESS : GetLastError();
}

// Same pattern as ReadJob: the handle goes in, the result and its error code come back.
struct CloseJob {
    HANDLE file;
    BOOL ok;
    DWORD error;
};

void CloseOnWorker(void* argument) {
    CloseJob* job = static_cast<CloseJob*>(argument);
    job->ok = CloseHandle(job->file);
    job->error = job->ok ? ERROR_SUCCESS : GetLastError();
}

// Another process holding the file open is a cause of its own: the file is
// in use, not unopenable.
bool HeldByAnotherProcess(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

}  // namespace

// Creates a file that must not exist yet, opened for reading and writing without sharing.
// CREATE_NEW tests the name and creates the file in one system call, so no other process can slip
// in between. Gives INVALID_HANDLE_VALUE with *ok false on failure; a taken name is told apart by
// kErrNameExists.
HANDLE NativeFileSystem::CreateNewFile(const FileNameString& full, const RcString& drive, bool* ok) {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool exists = false;
    *ok = RetrySystemCall(drive, kFsOpOpenFile, kErrFileOpenFailed, [&] {
        file = g_NativeFileCalls.createFile(full.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return true;
        // A taken name is an answer for the caller, who picks another one.
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        // Returning true for a taken name ends the retry loop without reporting an error. The
        // success this pretends is taken back below, where *ok becomes false.
        return exists;
    });
    if (*ok && exists) {
        *ok = false;
        SetTaskError(kErrNameExists);
    }
    return file;
}

// First attempt of OpenFile's kFileOpenCreate mode. It runs outside RetrySystemCall because
// failing is an ordinary outcome here, for instance when the file already exists. OpenFile then
// takes its longer path, which handles attributes, alias names and error reports.
HANDLE NativeFileSystem::CreateIfAbsent(const FileNameString& full) {
    const HANDLE file = g_NativeFileCalls.createFile(full.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                     CREATE_NEW, FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL,
                                                     nullptr);
    // Whatever stood in the way is met again by the open that follows.
    SetLastError(ERROR_SUCCESS);
    return file;
}

// A new file whose name marks it as a container counts as a subdirectory of the directory it lies
// in, so that directory's state is set to have some. Called after an open that really created the
// file, not after one that found it.
void NativeFileSystem::NoteCreatedFile(const FileNameString& path) {
    FileNameString name = GetNamePartOfFileName(path);
    if (IsContainerNameEntry(name)) {
        FileNameString directory = GetDirPartOfFileName(path);
        SetSubdirState(directory, kSubdirsPresent);
        directory.Release();
    }
    name.Release();
}

// Opens path in one of the modes and returns kInvalidFileHandle with a task error on failure.
// Reading lets other processes read too; the writing modes share nothing. An existing file opened
// for writing may first lose its read-only attribute, and gets it back if the open fails.
FileHandle NativeFileSystem::OpenFile(const FileNameString& path, int mode) {
    FileNameString full = FullPath(path);
    RcString drive = DrivePath();
    HANDLE file = INVALID_HANDLE_VALUE;
    bool ok = false;
    // Stays ERROR_SUCCESS on paths that do not record a cause, such as kFileOpenCreateNew, so the
    // in-use check at the end leaves their task error alone.
    DWORD refusal = ERROR_SUCCESS;
    if (mode == kFileOpenRead) {
        ok = RetrySystemCall(drive, kFsOpOpenFile, kErrFileOpenFailed, [&] {
            file = g_NativeFileCalls.createFile(full.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_RANDOM_ACCESS, nullptr);
            if (file != INVALID_HANDLE_VALUE) return true;
            refusal = GetLastError();
            return false;
        });
        if (ok && GetDriveKindCode() == kDriveKindRemovable) {
            // A second open makes the drive notice a changed medium now.
            HANDLE again = g_NativeFileCalls.createFile(full.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
            if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
        }
    } else if (mode == kFileOpenCreateNew) {
        file = CreateNewFile(full, drive, &ok);
        // CreateNewFile has already set the task error when ok is false, including kErrNameExists.
        if (ok) NoteCreatedFile(path);
    } else if (mode == kFileOpenCreate && (file = CreateIfAbsent(full)) != INVALID_HANDLE_VALUE) {
        ok = true;
        NoteCreatedFile(path);
    } else {
        // Reached by kFileOpenCreate when the quick creation failed, and by the remaining writing
        // mode, which keeps existing contents. The attributes are read first because they decide
        // what has to be prepared before the open.
        bool absent = false;
        DWORD oldAttributes = QueryAttributes(full.CStr(), &absent);
        bool clearedReadOnly = false;
        if (oldAttributes != INVALID_FILE_ATTRIBUTES && !(oldAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (oldAttributes & FILE_ATTRIBUTE_READONLY)) {
            // Windows denies write access to a read-only file, so the attribute goes before the
            // open. Attributes 0x21 (read-only and archive) become 0x20. The flag records that the
            // change took effect and may need undoing.
            clearedReadOnly =
                SetFileAttributesA(full.CStr(), AttributesForSystem(oldAttributes & ~FILE_ATTRIBUTE_READONLY)) != 0;
        }
        // Windows refuses to truncate a hidden or system file unless the call
        // names those attributes too; they stay the file's either way.
        DWORD createAttributes = FILE_ATTRIBUTE_NORMAL;
        if (oldAttributes != INVALID_FILE_ATTRIBUTES && !(oldAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            // Just these two bits are passed on: a hidden archive file with 0x22 gives 0x02.
            createAttributes = oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        }
        // A name that nothing answers to cannot reach another entry through
        // its alias: the guard's own search would find nothing either.
        ShortNameGuard guard;
        // A positive value means the open may go ahead, a negative one that the guard failed with
        // an error worth reporting, and zero that the open is refused without a report.
        int way = absent ? 1 : guard.Protect(full, nullptr, caseMode_);
        bool created = false;
        if (way > 0) {
            ok = RetrySystemCall(drive, kFsOpOpenFile, kErrFileOpenFailed, [&] {
                // CREATE_ALWAYS empties an existing file, OPEN_ALWAYS leaves its contents. Both
                // create the file when it is missing.
                file = g_NativeFileCalls.createFile(full.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                    mode == kFileOpenCreate ? CREATE_ALWAYS : OPEN_ALWAYS,
                                                    FILE_FLAG_RANDOM_ACCESS | createAttributes, nullptr);
                if (file == INVALID_HANDLE_VALUE) {
                    refusal = GetLastError();
                    return false;
                }
                // With these two dispositions a successful open still sets the last error to
                // ERROR_ALREADY_EXISTS when the file was there before. It must be read at once,
                // before another system call replaces it.
                created = GetLastError() != ERROR_ALREADY_EXISTS;
                return true;
            });
            guard.Restore();
        } else {
            if (way < 0) ReportError(kFsOpOpenFile, static_cast<int>(guard.FailureError()));
            SetTaskError(kErrFileOpenFailed);
        }
        // A file that could not be opened keeps its read-only protection.
        if (!ok && clearedReadOnly) SetFileAttributesA(full.CStr(), AttributesForSystem(oldAttributes));
        if (ok && created) NoteCreatedFile(path);
    }
    drive.Release();
    full.Release();
    if (!ok) {
        // Replaces the general open error set above, so callers can tell a busy file from one that
        // cannot be opened.
        if (HeldByAnotherProcess(refusal)) SetTaskError(kErrFileInUse);
        return kInvalidFileHandle;
    }
    volumeInfoAllowed_ = 1;
    SetTaskError(kErrNone);
    return reinterpret_cast<FileHandle>(file);
}

int NativeFileSystem::CloseFile(FileHandle handle, int) {
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpCloseFile, kErrCloseFailed, [&] {
        // The job lives in this stack frame, so RunOnWorkerThread must not return before the
        // worker has finished with it.
        CloseJob job = {ToHandle(handle), FALSE, ERROR_SUCCESS};
        RunOnWorkerThread(CloseOnWorker, &job);
        // The worker's error is put back as this thread's last error, where the retry code can
        // find the cause.
        SetLastError(job.error);
        return job.ok != 0;
    });
    drive.Release();
    return ok ? 1 : 0;
}

// Returns the number of bytes read, which may be below count. Asking for 100 bytes with 60 left
// returns 60 and sets kErrShortRead; with exactly 100 left it returns 100 without an error, and
// the end shows up at the next read. A failure also returns the bytes that arrived before it.
int32_t NativeFileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count) {
    SetTaskError(kErrNone);
    if (count <= 0) return 0;
    char* bytes = static_cast<char*>(buffer);
    int32_t total = 0;
    RcString drive = DrivePath();
    bool ok = true;
    while (ok && total < count) {
        DWORD rest = static_cast<DWORD>(count - total);
        DWORD done = 0;
        ok = RetrySystemCall(drive, kFsOpReadFile, kErrReadFailed, [&] {
            // Worked out again for each attempt, since a failed one may have advanced total. If 40
            // of 100 bytes came in before the error, the retry asks for 60 and stores them at
            // offset 40.
            rest = static_cast<DWORD>(count - total);
            ReadJob job = {ToHandle(handle), bytes + total, rest, 0, FALSE, ERROR_SUCCESS};
            // Small reads are done in place; from the threshold on, the worker does the waiting
            // while the task yields.
            if (rest >= static_cast<DWORD>(kWorkerReadThreshold)) {
                RunOnWorkerThread(ReadOnWorker, &job);
            } else {
                ReadOnWorker(&job);
            }
            // Bytes read before a failure count; a retry goes on after them.
            done = job.done;
            total += static_cast<int32_t>(job.done);
            SetLastError(job.error);
            return job.ok != 0;
        });
        // done and rest both describe the last attempt, so a retried read is not mistaken for a
        // short one.
        if (ok && done < rest) {
            SetTaskError(kErrShortRead);
            break;
        }
    }
    drive.Release();
    return total;
}

// Returns the number of bytes written; a smaller number than count comes with a task error. It has
// its own loop instead of RetrySystemCall because a full disk is handled by changing the piece
// size, not by asking the user.
int32_t NativeFileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count) {
    SetTaskError(kErrNone);
    const char* bytes = static_cast<const char*>(buffer);
    int32_t total = 0;
    bool byteByByte = false;
    RcString drive = DrivePath();
    while (total < count) {
        DWORD piece = byteByByte ? 1 : static_cast<DWORD>(count - total);
        DWORD written = 0;
        BOOL ok = g_NativeFileCalls.writeFile(ToHandle(handle), bytes + total, piece, &written, nullptr);
        DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        // Progress counts even when the call failed, so the next round never writes the same bytes
        // twice. The clamp keeps total from passing count.
        total += static_cast<int32_t>(written > piece ? piece : written);
        if (ok) {
            // A call that succeeds without progress would repeat for ever.
            if (written == 0) {
                SetTaskError(kErrWriteFailed);
                break;
            }
            continue;
        }
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            // The first time, the rest goes byte by byte, filling the data
            // carrier to its last byte; the next time it is full.
            if (!byteByByte) {
                byteByByte = true;
                // If 1000 bytes fail and 300 more single bytes still fit, the loop writes those
                // 300, meets the error again, sets kErrDiskFull and returns 300. The small pieces
                // stay in force until this call ends.
                continue;
            }
            SetTaskError(kErrDiskFull);
            break;
        }
        SetLastError(error);
        if (!AskRetryWin32Error(drive, errorReportMode_, kFsOpWriteFile)) {
            SetTaskError(kErrWriteFailed);
            break;
        }
        // The user chose to retry, so a write that now succeeds must not end with a leftover
        // error.
        SetTaskError(kErrNone);
    }
    drive.Release();
    return total;
}

int64_t NativeFileSystem::GetFileSize(FileHandle handle) {
    uint64_t size = 0;
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpAccessFile, kErrSeekFailed,
                              [&] { return QueryFileSize(ToHandle(handle), &size); });
    drive.Release();
    return ok ? int64_t(size) : -1;
}

// Shared by the position methods below. Returns the new absolute position, or -1 on failure.
int64_t NativeFileSystem::MovePointer(FileHandle handle, int64_t distance, DWORD method) {
    uint64_t reached = 0;
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpAccessFile, kErrSeekFailed,
                              [&] { return MoveFilePointer(ToHandle(handle), distance, method, &reached); });
    drive.Release();
    return ok ? int64_t(reached) : -1;
}

// Moving by 0 from the current place reports the position without changing it.
int64_t NativeFileSystem::GetFilePosition(FileHandle handle) { return MovePointer(handle, 0, FILE_CURRENT); }

int64_t NativeFileSystem::SetFilePosition(FileHandle handle, int64_t position) {
    return MovePointer(handle, position, FILE_BEGIN);
}

int64_t NativeFileSystem::SetEndOfFile(FileHandle handle, int64_t size) {
    // Windows cuts or extends a file at its current pointer, so the pointer is moved first. It
    // stays at the new end afterwards; a caller that needs the former position has to restore it.
    if (SetFilePosition(handle, size) != size) {
        SetTaskError(kErrSetSizeFailed);
        return -1;
    }
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpSetFileSize, kErrSetSizeFailed,
                              [&] { return ::SetEndOfFile(ToHandle(handle)) != 0; });
    drive.Release();
    return ok ? size : -1;
}

int NativeFileSystem::GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                                   DateTime* lastAccess) {
    // Order here: creation, last write, last access.
    FILETIME times[3] = {};
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpGetFileDate, kErrFileTimesFailed, [&] {
        // The system call takes last access before last write, hence index 2 ahead of index 1.
        // Swapping them back would exchange the two dates.
        return GetFileTime(ToHandle(handle), &times[0], &times[2], &times[1]) != 0;
    });
    drive.Release();
    if (!ok) return 0;
    if (creation != nullptr) creation->FromFileTime(times[0]);
    if (lastWrite != nullptr) lastWrite->FromFileTime(times[1]);
    if (lastAccess != nullptr) lastAccess->FromFileTime(times[2]);
    return 1;
}

int NativeFileSystem::SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                                   const DateTime* lastAccess) {
    FILETIME times[3];
    // An entry left null tells Windows to keep that time, so a missing or unset date does not
    // alter the file.
    const FILETIME* given[3] = {nullptr, nullptr, nullptr};
    const DateTime* asked[3] = {creation, lastWrite, lastAccess};
    for (int i = 0; i < 3; ++i) {
        if (asked[i] != nullptr && asked[i]->IsSet()) {
            asked[i]->ToFileTime(&times[i]);
            given[i] = &times[i];
        }
    }
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpSetFileDate, kErrFileTimesFailed, [&] {
        // Same exchange of the last two entries as in GetFileTimes.
        return SetFileTime(ToHandle(handle), given[0], given[2], given[1]) != 0;
    });
    drive.Release();
    return ok ? 1 : 0;
}

// Closes the file and opens it again in another mode. The old handle is gone whatever the outcome,
// so the caller must go on with the returned one. A file that refuses writing is returned opened
// for reading, with kErrOpenedReadOnly beside a valid handle, so the task error has to be checked
// too.
FileHandle NativeFileSystem::ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                        int32_t attributes) {
    // Taken while the handle is still open, as the measure for the reopened file below. If it
    // fails, the -1 makes the final check refuse the reopened file.
    int64_t oldSize = GetFileSize(handle);
    CloseFile(handle, 0);
    FileNameString full = FullPath(path);
    DWORD oldAttributes = GetFileAttributesA(full.CStr());
    bool cleared = false;
    if (mode != kFileOpenRead && attributes == -1) {
        // Attributes of -1 mean that none were asked for, so the present ones are cleared to allow
        // writing. The flag is set when the old value is known, because otherwise there is nothing
        // to restore. A result of 255 is a failure.
        cleared = SetAttributes(path, 0, -1) != 255 && oldAttributes != INVALID_FILE_ATTRIBUTES;
    } else if (attributes != -1) {
        if (SetAttributes(path, attributes, 0) == 255) {
            full.Release();
            SetTaskError(kErrFileOpenFailed);
            return kInvalidFileHandle;
        }
    }
    // A file that is not opened for writing after all keeps the attributes
    // it had.
    auto restoreAttributes = [&] {
        if (cleared) SetFileAttributesA(full.CStr(), AttributesForSystem(oldAttributes));
        // Makes a second call harmless: the read-only fallback may have restored the attributes
        // before the failure path calls this again.
        cleared = false;
    };
    FileHandle reopened = OpenFile(path, mode);
    int32_t result = kErrNone;
    if (reopened == kInvalidFileHandle && mode != kFileOpenRead) {
        // The medium refuses writing: the file stays readable as before.
        restoreAttributes();
        reopened = OpenFile(path, kFileOpenRead);
        result = kErrOpenedReadOnly;
    }
    // An equal size is what identifies the file as the one closed above. If it had 5000 bytes and
    // the name now leads to 4200, the new handle is closed and the reopening fails.
    if (reopened != kInvalidFileHandle && GetFileSize(reopened) == oldSize && oldSize >= 0) {
        full.Release();
        // Set last, because the opens and the size query above set task errors of their own.
        SetTaskError(result);
        return reopened;
    }
    if (reopened != kInvalidFileHandle) CloseFile(reopened, 0);
    restoreAttributes();
    full.Release();
    SetTaskError(kErrFileOpenFailed);
    return kInvalidFileHandle;
}
