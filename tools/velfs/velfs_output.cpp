// Output of velfs: raw bytes to standard output, reports to standard error,
// and the documented line formats.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/system/later_calls.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "tools/velfs/velfs.h"

namespace {

// Standard output is collected and written in large pieces: a listing of
// many entries or a large file goes out in a few system calls.
constexpr int32_t kOutBufferBytes = 65536;
char g_OutBuffer[kOutBufferBytes];
// The bytes from 0 to g_OutUsed - 1 are waiting to be written. Buffer and counter are plain
// variables without a lock, so output belongs to one thread at a time.
int32_t g_OutUsed = 0;
// Failure lines written so far: a failed run without one must still say so.
int32_t g_FailureLines = 0;

// Loops because WriteFile may take fewer bytes than it was given. A large count goes out in pieces
// of at most 1 MiB: 2,500,000 bytes are offered as 1048576, 1048576 and 402848. A call that fails
// or writes nothing ends the loop, so a closed pipe cannot keep it spinning.
void WriteHandle(DWORD which, const char* bytes, int64_t count) {
    HANDLE handle = GetStdHandle(which);
    while (count > 0) {
        const DWORD piece = count > (1 << 20) ? (1 << 20) : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, piece, &written, nullptr) || written == 0) return;
        bytes += written;
        count -= written;
    }
}

struct CodeText {
    int32_t code;
    const char* text;
};

// Searched from the top by VelfsErrorText, where the first match wins. A code without an entry
// gets the same words as code 1.
const CodeText kCodeTexts[] = {
    {1, "the operation failed"},
    {5001, "wrong format"},
    {11001, "not enough memory to read the directory"},
    {11002, "the drive cannot be reached"},
    {11003, "the directory cannot be read"},
    {11004, "the file cannot be opened"},
    {11005, "fewer bytes than asked could be read"},
    {11006, "the data carrier is full"},
    {11007, "positioning failed"},
    {11008, "the file times failed"},
    {11009, "the attributes failed"},
    {11010, "the directory cannot be created"},
    {11011, "the file cannot be deleted"},
    {11012, "the directory cannot be removed"},
    {11013, "reading failed"},
    {11014, "writing failed"},
    {11015, "closing failed"},
    {11016, "the directory exists already"},
    {11017, "moving or renaming failed"},
    {11018, "the new name exists already"},
    {11019, "the capacity cannot be determined"},
    {11020, "the label cannot be changed"},
    {11026, "the file size cannot be changed"},
    {11027, "moving data inside the file failed"},
    {11099, "cancelled"},
    {12001, "no such file or directory"},
    {12002, "opened for reading only"},
    {12003, "the file is in use"},
    {12004, "the name exists only in another form"},
    {13001, "a running operation uses it"},
    {13002, "it cannot be used now"},
};

}  // namespace

// Keeps the output in order: waiting bytes go out before a large block bypasses the buffer. With
// 60000 bytes waiting, a write of 5536 still fits exactly and causes no flush, while one of 10000
// flushes first and then starts at offset 0.
void VelfsWrite(const char* bytes, int64_t count) {
    if (count >= kOutBufferBytes) {
        VelfsFlush();
        WriteHandle(STD_OUTPUT_HANDLE, bytes, count);
        return;
    }
    if (g_OutUsed + count > kOutBufferBytes) VelfsFlush();
    memcpy(g_OutBuffer + g_OutUsed, bytes, size_t(count));
    g_OutUsed += static_cast<int32_t>(count);
}

void VelfsWriteText(const char* text) { VelfsWrite(text, static_cast<int64_t>(strlen(text))); }

// Empties the buffer whether or not the write succeeded, so lost bytes are not tried again. With
// nothing waiting it writes nothing.
void VelfsFlush() {
    WriteHandle(STD_OUTPUT_HANDLE, g_OutBuffer, g_OutUsed);
    g_OutUsed = 0;
}

// Standard output is flushed first so that, when both streams go to one console, the report
// follows the output that came before it. The line break is added here; callers pass text without
// one.
void VelfsError(const char* text) {
    VelfsFlush();
    WriteHandle(STD_ERROR_HANDLE, text, static_cast<int64_t>(strlen(text)));
    WriteHandle(STD_ERROR_HANDLE, "\n", 1);
}

const char* VelfsErrorText(int32_t code) {
    for (const CodeText& entry : kCodeTexts) {
        if (entry.code == code) return entry.text;
    }
    return "the operation failed";
}

int32_t VelfsStreamOpenError() {
    const int32_t error = TakeTaskError(1);
    return error == kErrStreamNotOpen ? kErrFileOpenFailed : error;
}

// Gives a line such as "velfs: rm: W:\a.txt: no such file or directory (error 12001)". A reason
// replaces the table's text, a null or empty path drops its part, and code 0 drops the number. The
// result is the same for all failures, so callers can report and return in one statement.
int VelfsFail(const char* command, const char* path, const char* reason, int32_t code) {
    char line[1024];
    const char* because = reason ? reason : VelfsErrorText(code);
    if (path && *path) {
        // A root (W: or W:\a.zip:) is shown with a trailing backslash, so
        // that its colon does not run into the one that follows the path.
        const size_t length = strlen(path);
        const char* root = path[length - 1] == ':' ? "\\" : "";
        snprintf(line, sizeof line, "velfs: %s: %s%s: %s", command, path, root, because);
    } else {
        snprintf(line, sizeof line, "velfs: %s: %s", command, because);
    }
    if (code != 0) {
        const size_t used = strlen(line);
        // The text so far has at most 1023 characters, so at least one byte remains for the
        // terminator; a line that is already full simply gets no number.
        snprintf(line + used, sizeof line - used, " (error %d)", static_cast<int>(code));
    }
    VelfsError(line);
    ++g_FailureLines;
    return kVelfsFailed;
}

int32_t VelfsFailureCount() { return g_FailureLines; }

// The result has at most 19 characters and its zero. A zero time, or one that either conversion
// refuses, gives the all-zero text, which keeps the column's width.
void FormatLocalTime(uint64_t fileTime, char out[20]) {
    SYSTEMTIME utc;
    SYSTEMTIME local;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(fileTime);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    if (fileTime == 0 || !FileTimeToSystemTime(&time, &utc) ||
        !UtcToLocalSystemTime(utc, &local)) {
        memcpy(out, "0000-00-00 00:00:00", 20);
        return;
    }
    snprintf(out, 20, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
             local.wMinute, local.wSecond);
}

// Directories and negative sizes show 0. The name is passed apart from the entry and joined last,
// because its length has no bound that would suit head. The caller releases the returned string.
RcString FormatEntryLine(const DirEntry& entry, const char* name) {
    char attributes[5] = {
        (entry.attributes & kEntryAttrReadOnly) ? 'R' : '-',
        (entry.attributes & kEntryAttrHidden) ? 'H' : '-',
        (entry.attributes & kEntryAttrSystem) ? 'S' : '-',
        (entry.attributes & kEntryAttrArchive) ? 'A' : '-',
        0,
    };
    char when[20];
    FormatLocalTime(entry.lastWriteTime.Value(), when);
    const long long size = entry.IsDirectory() || entry.size < 0 ? 0 : static_cast<long long>(entry.size);
    char head[96];
    snprintf(head, sizeof head, "%c %lld %s %s ", entry.IsDirectory() ? 'd' : 'f', size, attributes, when);
    RcString start;
    start.InitCStr(head);
    RcString line = ConcatStrCStr(start, name);
    start.Release();
    return line;
}
