/*
 * Checks, splits, compares and rewrites path texts in which ':' closes a drive or container part
 * and '\' opens each component. The validators build on one another: a composite path is cut at
 * its colons, each piece is checked as a rooted path, and each component as a long name. Most
 * functions work on the text alone; the directory test, environment expansion and short-path
 * look-up ask Windows. Normalising and driver notification go through g_PathServices, which starts
 * with working defaults and can be replaced at run time. Returned strings carry their own
 * reference, so intermediate strings are released by hand on each way out.
 */
#include "foundation/paths/paths.h"

#include <windows.h>

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/system/windows_version.h"

namespace {

constexpr int kNumberedNameDigitText = 123;
constexpr DWORD kShortPathBufferSize = 260;
// The first byte of a NUL-terminated text that has ended.
constexpr int kEndOfText = -1;

// Returns a string with its own reference, so NormalizeValidPath can release the result whichever
// service is installed.
RcString TakePathAsItStands(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

void NotifyNobody() {}

const PathServices kDefaultPathServices = {TakePathAsItStands, NotifyNobody};

int32_t LastIndexOf(const char* text, int32_t length, char character) {
    for (int32_t i = length - 1; i >= 0; --i) {
        if (text[i] == character) return i;
    }
    return -1;
}

// Only the text is folded, so the suffix must be given in upper case. A text that consists of the
// suffix alone also matches.
bool EndsWithNoCase(const RcString& text, const char* suffix) {
    const int32_t suffixLength = int32_t(strlen(suffix));
    if (text.length < suffixLength) return false;
    const char* tail = text.text + text.length - suffixLength;
    for (int32_t i = 0; i < suffixLength; ++i) {
        if (g_UpperCase[uint8_t(tail[i])] != uint8_t(suffix[i])) return false;
    }
    return true;
}

bool EndsWithAny(const RcString& name, const char* const* extensions, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (EndsWithNoCase(name, extensions[i])) return true;
    }
    return false;
}

// Carries one look-up to the thread and back. The path is borrowed and must outlive the call. The
// result is 0 on failure, the length without the NUL on success, or the needed size when the
// buffer is too small.
struct ShortPathJob {
    const char* path;
    void (*notifyArchiveDriver)();
    char shortPath[kShortPathBufferSize];
    DWORD result;
};

// Runs on a one-shot thread: system calls and the job's own memory only.
void ShortPathThreadProc(void* argument) {
    ShortPathJob* job = static_cast<ShortPathJob*>(argument);
    job->notifyArchiveDriver();
    job->result = GetShortPathNameA(job->path, job->shortPath, kShortPathBufferSize);
}

bool IsPathTextChar(uint8_t c) { return c == '\\' || c == ':' || IsLongNameChar(c); }

// memcmp promises only a sign, so it is reduced to -1, 0 or 1. A count of 0 compares equal.
int CompareComponentBytes(const char* a, const char* b, int32_t count) {
    const int difference = memcmp(a, b, size_t(count));
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// One component of ComparePathTexts: its leading '\' and the text up to the
// next '\' or the end.
struct PathComponent {
    const char* text;
    int32_t length;
    bool isContainer;
};

PathComponent NextComponent(const char* position) {
    // The leading '\' is counted before the scan. Otherwise the loop would stop on it with length
    // 0 and ComparePathTexts would never advance.
    int32_t length = position[0] == '\\' ? 1 : 0;
    while (position[length] != 0 && position[length] != '\\') ++length;
    const bool container = length > 0 && position[length - 1] == ':';
    return {position, length, container};
}

}  // namespace

// Both pointers are called without a null test, so a replacement must fill in both.
PathServices g_PathServices = kDefaultPathServices;

void ResetPathServices() { g_PathServices = kDefaultPathServices; }

bool IsValidLongName(const char* text, int32_t length) {
    if (length < 1 || length > kMaxLongNameLength) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (!IsLongNameChar(uint8_t(text[i]))) return false;
    }
    const char last = text[length - 1];
    // Windows drops trailing dots and blanks, so such a name would reach a different entry. This
    // also rejects "." and "..".
    return last != '.' && last != ' ';
}

bool IsValidNameString(const RcString& name) { return IsValidLongName(name.text, name.length); }

bool MayNameOtherEntry(const char* text, int32_t length) {
    // An empty name gets the cautious answer.
    if (length <= 0) return true;
    const char last = text[length - 1];
    return last == '.' || last == ' ' || memchr(text, '~', size_t(length)) != nullptr;
}

bool IsValidShortName(const char* text, int32_t length) {
    if (length < 1) return false;
    // Splitting at the last '.' gives "README.TXT" a base of 6 and an extension of 3. In "A.B.C"
    // the base is "A.B", and the loop below rejects its inner '.'.
    const int32_t dot = LastIndexOf(text, length, '.');
    const int32_t baseLength = dot < 0 ? length : dot;
    const int32_t extensionLength = dot < 0 ? 0 : length - dot - 1;
    if (baseLength < 1 || baseLength > 8) return false;
    if (dot >= 0 && (extensionLength < 1 || extensionLength > 3)) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (i == dot) continue;
        if (text[i] == '.' || !IsShortNameChar(uint8_t(text[i]))) return false;
    }
    return text[0] != ' ' && text[length - 1] != ' ' && text[baseLength - 1] != ' ';
}

// Each round takes one '\' and the name up to the next. A lone or final '\' leaves an empty name,
// which IsValidLongName rejects; empty text passes as a root.
bool IsValidRootedPath(const char* text, int32_t length) {
    int32_t start = 0;
    while (start < length) {
        if (text[start] != '\\') return false;
        int32_t end = start + 1;
        while (end < length && text[end] != '\\') ++end;
        if (!IsValidLongName(text + start + 1, end - start - 1)) return false;
        start = end;
    }
    return true;
}

bool IsValidFilePath(const char* text, int32_t length) {
    return length > 0 && IsValidRootedPath(text, length);
}

bool IsValidCompositePath(const RcString& path) {
    const char* text = path.text;
    const int32_t length = path.length;
    if (length < 2) return false;
    // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43), so one range check covers both cases.
    const char drive = char(text[0] & ~0x20);
    if (drive < 'A' || drive > 'Z' || text[1] != ':') return false;
    int32_t start = 2;
    // Each further ':' closes a container part. In "C:\x.zip:\y.tar:\z" the colons at 8 and 15
    // close "\x.zip" and "\y.tar", and "\z" is left for the final check. An empty part, as in
    // "C::", fails.
    for (int32_t i = start; i < length; ++i) {
        if (text[i] != ':') continue;
        if (!IsValidFilePath(text + start, i - start)) return false;
        start = i + 1;
    }
    return IsValidRootedPath(text + start, length - start);
}

RcString NormalizeValidPath(const RcString& path) {
    RcString normal = g_PathServices.normalizePath(path);
    // The check runs on the normalised text, so the input itself need not be valid. A rejected
    // result is released before the empty text replaces it.
    if (!IsValidCompositePath(normal)) {
        normal.Release();
        normal.InitBlanks(0);
    }
    return normal;
}

RcString GetNamePart(const RcString& path) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    // Without a '\' the index is -1, so the part starts at 0 and is the whole text. An archive
    // root keeps its colon: "C:\x.zip:" gives "x.zip:".
    return path.Mid(slash + 1, path.length);
}

RcString GetDirPart(const RcString& path) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    // The '\' itself is left out, so "C:\dir" gives "C:" and "C:\x.zip:\z" gives "C:\x.zip:", both
    // valid roots.
    return path.Mid(0, slash > 0 ? slash : 0);
}

RcString GetContainerPart(const RcString& path) {
    const int32_t colon = LastIndexOf(path.text, path.length, ':');
    return path.Mid(0, colon + 1);
}

RcString GetInnerPart(const RcString& path) {
    const int32_t colon = LastIndexOf(path.text, path.length, ':');
    return path.Mid(colon + 1, colon < 0 ? 0 : path.length);
}

FileNameString GetNamePartOfFileName(const FileNameString& path) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    return GetFileNameSubstring(path, slash + 1, path.length);
}

FileNameString GetDirPartOfFileName(const FileNameString& path) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    return GetFileNameSubstring(path, 0, slash > 0 ? slash : 0);
}

RcString GetExtension(const RcString& path) {
    for (int32_t i = path.length - 1; i >= 0; --i) {
        // A dot in a parent directory does not count: "\a.b\c" has no extension.
        if (path.text[i] == '\\') break;
        if (path.text[i] == '.') return path.Mid(i + 1, path.length);
    }
    return path.Mid(0, 0);
}

RcString StripZipColon(const RcString& path) {
    int32_t length = path.length;
    // Only the local length shrinks, so a path that turns out not to be a zip root is returned
    // with its final '\'. "C:\A.zip:\" goes from 10 to 9 here and to 8 without the colon, giving
    // "C:\A.zip".
    if (length > 0 && path.text[length - 1] == '\\') --length;
    static const char kZipRoot[] = ".ZIP:";
    const int32_t suffixLength = int32_t(sizeof(kZipRoot) - 1);
    bool zipRoot = length >= suffixLength;
    for (int32_t i = 0; zipRoot && i < suffixLength; ++i) {
        zipRoot = g_UpperCase[uint8_t(path.text[length - suffixLength + i])] == uint8_t(kZipRoot[i]);
    }
    if (!zipRoot) return path.Mid(0, path.length);
    return path.Mid(0, length - 1);
}

bool IsPathPrefix(const RcString& prefix, const RcString& path) {
    if (path.length < prefix.length) return false;
    if (memcmp(path.text, prefix.text, size_t(prefix.length)) != 0) return false;
    // The next character must be a separator, so "C:\dir" is a prefix of "C:\dir\x" but not of
    // "C:\dirs". The prefix should not itself end in '\'.
    return path.length == prefix.length || path.text[prefix.length] == '\\';
}

void TrimPathText(RcString& text) {
    TrimBlanks(text);
    if (text.length > 0 && text.text[text.length - 1] == '\\') {
        // The shorter text is made while the old one is still held. It is not released here, as
        // its reference passes to the caller's string.
        RcString shorter = text.Mid(0, text.length - 1);
        text.Release();
        text = shorter;
    }
}

bool IsProgramName(const RcString& name) {
    // Upper case is required, as EndsWithNoCase folds only the name.
    static const char* const kPrograms[] = {".EXE", ".COM", ".BAT", ".BTM", ".LNK", ".PIF"};
    if (EndsWithAny(name, kPrograms, sizeof(kPrograms) / sizeof(kPrograms[0]))) return true;
    return !RunsOnWindows95() && EndsWithNoCase(name, ".CMD");
}

bool IsContainerName(const RcString& name, bool withExe) {
    static const char* const kContainers[] = {".GZ",  ".ARJ", ".VEL", ".TAR", ".TGZ", ".VCP",
                                              ".ZIP", ".RAR", ".LZH", ".LZS", ".LHA"};
    if (EndsWithAny(name, kContainers, sizeof(kContainers) / sizeof(kContainers[0]))) return true;
    return withExe && EndsWithNoCase(name, ".EXE");
}

bool IsContainerNameEntry(const RcString& name) { return IsContainerName(name, false); }

bool IsExistingDirectory(const RcString& path) {
    // A pattern would find whatever it matches, and a bare drive finds no
    // entry of its own: ask for the root's attributes instead.
    if (path.length == 0 || path.Find(0, '*') >= 0 || path.Find(0, '?') >= 0) return false;
    if ((path.length == 2 || (path.length == 3 && path.text[2] == '\\')) && path.text[1] == ':') {
        // The '\' is needed: to Windows a bare "C:" means the current directory of that drive, not
        // its root.
        char root[4] = {path.text[0], ':', '\\', 0};
        const DWORD attributes = GetFileAttributesA(root);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.text, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    // Only the attributes of the first hit are needed, so the search handle is closed at once.
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

RcString ExpandEnvironmentText(const RcString& text) {
    RcString result;
    char small[256];
    // The returned size counts the NUL, so 256 still fits the small buffer. A larger value is the
    // size to allocate for the second call.
    DWORD needed = ExpandEnvironmentStringsA(text.text, small, sizeof(small));
    if (needed == 0) {
        result.InitBlanks(0);
    } else if (needed <= sizeof(small)) {
        result.InitCStr(small);
    } else {
        char* large = static_cast<char*>(MemAlloc(needed));
        const DWORD again = ExpandEnvironmentStringsA(text.text, large, needed);
        // The environment may have grown in between: then the text is cut.
        if (again == 0 || again > needed) {
            result.InitBlanks(0);
        } else {
            result.InitCStr(large);
        }
        MemFree(large);
    }
    return result;
}

RcString NextNumberedName(const RcString& name) {
    // The whole name is searched, extension included: "a1.mp3" becomes "a1.mp4".
    int32_t last = name.length - 1;
    while (last >= 0 && !IsDigit(name.text[last])) --last;
    if (last < 0) {
        const int32_t dot = LastIndexOf(name.text, name.length, '.');
        const int32_t at = dot < 0 ? name.length : dot;
        RcString head = name.Mid(0, at);
        RcString numbered = ConcatStr(head, GetText(kNumberedNameDigitText));
        head.Release();
        RcString tail = name.Mid(at, name.length);
        RcString result = ConcatStr(numbered, tail);
        numbered.Release();
        tail.Release();
        return result;
    }
    RcString result;
    result.InitCopy(name);
    // The digits are changed in place, so the text must no longer be shared with the caller's
    // name.
    result.MakeUnique();
    int32_t position = last;
    // Counts up from the right: in "b19" the 9 becomes 0 and carries, then the 1 becomes 2 and
    // "b20" is returned. With "a9" the carry runs out of digits at 'a', and the code below inserts
    // the new digit between "a" and "0".
    for (; position >= 0 && IsDigit(result.text[position]); --position) {
        if (result.text[position] != '9') {
            ++result.text[position];
            return result;
        }
        result.text[position] = '0';
    }
    // Every digit of the run was 9: the series gains a digit in front.
    RcString head = result.Mid(0, position + 1);
    RcString numbered = ConcatStr(head, GetText(kNumberedNameDigitText));
    head.Release();
    RcString tail = result.Mid(position + 1, result.length);
    result.Release();
    result = ConcatStr(numbered, tail);
    numbered.Release();
    tail.Release();
    return result;
}

bool ToShortPath(RcString* path, bool onOwnThread) {
    if (path->length == 0) return false;
    // Only the characters are checked, not the structure of the path.
    for (int32_t i = 0; i < path->length; ++i) {
        if (!IsPathTextChar(uint8_t(path->text[i]))) return false;
    }
    // Our own reference keeps the text alive while the thread reads it.
    RcString original;
    original.InitCopy(*path);
    ShortPathJob job;
    job.path = original.text;
    // Copied into the job so that the thread need not read the global services.
    job.notifyArchiveDriver = g_PathServices.notifyArchiveDriver;
    job.shortPath[0] = 0;
    job.result = 0;
    if (onOwnThread) {
        // The job lives in this stack frame, so this call must not return before the thread has
        // finished with it.
        RunOnOwnThread(ShortPathThreadProc, &job);
    } else {
        ShortPathThreadProc(&job);
    }
    original.Release();
    // A result at or above the buffer size is a needed size, not a length, and the buffer then
    // holds no usable path. The caller's string is touched only after this test.
    if (job.result == 0 || job.result >= kShortPathBufferSize) return false;
    path->Release();
    path->InitBuffer(job.shortPath, int32_t(job.result));
    return true;
}

int ComparePaths(const FileNameString& a, const FileNameString& b) {
    const bool exactComponents = a.caseMode == kCaseSensitive && b.caseMode == kCaseSensitive;
    int32_t componentStart = 0;
    for (int32_t i = 0;; ++i) {
        // The end is -1, outside the byte range, so a path that ends first always differs at that
        // point. Equal values of -1 mean both have ended.
        const int ca = i < a.length ? g_UpperCase[uint8_t(a.text[i])] : kEndOfText;
        const int cb = i < b.length ? g_UpperCase[uint8_t(b.text[i])] : kEndOfText;
        if (ca != cb) {
            if (ca == kEndOfText) return -1;
            if (cb == kEndOfText) return 1;
            // Sorting '\' first keeps a directory's contents right behind it: "\a\b" comes before
            // "\a b", although a blank has the lower byte value.
            if (ca == '\\') return -1;
            if (cb == '\\') return 1;
            return ca < cb ? -1 : 1;
        }
        if (ca != kEndOfText && ca != '\\') continue;
        // Everything up to here is equal after folding, so both components have the same bounds.
        // Deciding at each boundary lets an early component win: "\A\z" comes before "\a\b",
        // because "A" and "a" are settled before "z" and "b" are seen. If either side ignores
        // case, this is skipped and "\A" equals "\a".
        if (exactComponents) {
            const int order =
                CompareComponentBytes(a.text + componentStart, b.text + componentStart, i - componentStart);
            if (order != 0) return order;
        }
        if (ca == kEndOfText) return 0;
        componentStart = i + 1;
    }
}

int ComparePathTexts(const char* a, const char* b) {
    for (;;) {
        if (*a == 0 || *b == 0) {
            if (*a == *b) return 0;
            return *a == 0 ? -1 : 1;
        }
        const PathComponent ka = NextComponent(a);
        const PathComponent kb = NextComponent(b);
        // The kind decides before the name, so "\z" comes before "\a.zip:".
        if (ka.isContainer != kb.isContainer) return ka.isContainer ? 1 : -1;
        // The closing ':' is left out of the comparison. Counted in, it would meet the '.' when
        // "\a:" is compared with "\a.zip:" and put the longer name first.
        const int32_t la = ka.length - (ka.isContainer ? 1 : 0);
        const int32_t lb = kb.length - (kb.isContainer ? 1 : 0);
        const int32_t common = la < lb ? la : lb;
        for (int32_t i = 0; i < common; ++i) {
            const uint8_t ua = g_UpperCase[uint8_t(ka.text[i])];
            const uint8_t ub = g_UpperCase[uint8_t(kb.text[i])];
            if (ua != ub) return ua < ub ? -1 : 1;
        }
        if (la != lb) return la < lb ? -1 : 1;
        const int exact = CompareComponentBytes(ka.text, kb.text, la);
        if (exact != 0) return exact;
        // Both components have the same length here, and at least one character, so the loop
        // always moves on.
        a += ka.length;
        b += kb.length;
    }
}
