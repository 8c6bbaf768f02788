/*
 * Reads, writes, creates and deletes registry keys and string values named by a path below a root
 * key. Reads with a path pass through OpenForAccess, which checks the path's form, and end in
 * QueryStringOfKey; writes go through RegCreateKeyPath, which walks the levels one at a time.
 * Subkey and value names share EnumName, and tree deletion builds on it, recursing with an open
 * key as the new root. The last three functions apply these calls to one value under
 * HKEY_LOCAL_MACHINE. No state is kept between calls; only handles passed out through outKey are
 * left for the caller to close.
 */
#include "foundation/config/registry.h"

#include <cstring>

#include "foundation/config/config_upcalls.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "foundation/system/windows_version.h"

namespace {

// Text table entries: 85 serves as the key path, 86 is appended to the program directory to form
// the data, and 87 names the value.
constexpr int kTextProgramRunKey = 85;
constexpr int kTextProgramFileName = 86;
constexpr int kTextProgramRunValue = 87;

constexpr DWORD kNameBufferSize = 256;
// Longest key or value name the system allows, plus its NUL.
constexpr DWORD kMaxNameBufferSize = 16384;
// Larger string values are refused rather than read: no text of the program
// is anywhere near this size.
constexpr DWORD kMaxStringValueBytes = 1 << 20;

// Every level between the separators holds at least one character and fits
// a key name.
bool IsWellFormedKeyPath(const RcString& path) {
    // A separator meets a length of 0 when it is leading or doubled, and the final test catches a
    // trailing one and the empty path. The increment comes before the comparison, so the 255th
    // character of a level passes and the 256th fails, which leaves room for a NUL.
    int32_t levelLength = 0;
    for (int32_t i = 0; i < path.length; ++i) {
        char c = path.text[i];
        // The system calls stop at a NUL, so the text behind it would be dropped and a different
        // key addressed.
        if (c == '\0') return false;
        if (c == '\\') {
            if (levelLength == 0) return false;
            levelLength = 0;
        } else if (++levelLength >= int32_t(kNameBufferSize)) {
            return false;
        }
    }
    return levelLength > 0;
}

const char* ValueNameOrDefault(const char* valueName) { return valueName ? valueName : ""; }

// Opens root\path, or the root itself for the empty path (a handle of its
// own either way, closed by the caller).
bool OpenForAccess(HKEY root, const RcString& path, REGSAM access, HKEY* key) {
    *key = nullptr;
    if (path.length != 0 && !IsWellFormedKeyPath(path)) return false;
    if (RegOpenKeyExA(root, path.length ? path.text : nullptr, 0, access, key) != ERROR_SUCCESS) {
        *key = nullptr;
        return false;
    }
    return true;
}

// Gives both enumeration calls one shape, so that EnumName can run either. nameLength goes in as
// the buffer size including the NUL and comes back as the length without it.
typedef LONG (*EnumNameFunction)(HKEY key, DWORD index, char* name, DWORD* nameLength);

LONG EnumSubkey(HKEY key, DWORD index, char* name, DWORD* nameLength) {
    return RegEnumKeyExA(key, index, name, nameLength, nullptr, nullptr, nullptr, nullptr);
}

LONG EnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength) {
    return RegEnumValueA(key, index, name, nameLength, nullptr, nullptr, nullptr, nullptr);
}

int EnumName(HKEY key, DWORD index, RcString* outName, EnumNameFunction enumerate, bool values) {
    char small[kNameBufferSize];
    DWORD length = kNameBufferSize;
    LONG result = enumerate(key, index, small, &length);
    if (result == ERROR_SUCCESS && length < kNameBufferSize) {
        RcString name;
        name.InitBuffer(small, int32_t(length));
        outName->Assign(name);
        name.Release();
        return 1;
    }
    // A longer name: once more into a buffer of the size the key reports.
    DWORD longestKey = 0, longestValue = 0;
    // Past the last index there is nothing to retry. Other failures are retried only if the key's
    // longest name has at least 255 characters: 300 gives a buffer of 301, while 40 means the
    // small buffer was not the cause.
    if (result != ERROR_NO_MORE_ITEMS &&
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longestKey, nullptr, nullptr,
                         &longestValue, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        DWORD longest = values ? longestValue : longestKey;
        if (longest >= kNameBufferSize - 1 && longest < kMaxNameBufferSize) {
            DWORD size = longest + 1;
            char* large = static_cast<char*>(MemAlloc(ptrdiff_t(size)));
            length = size;
            if (enumerate(key, index, large, &length) == ERROR_SUCCESS && length < size) {
                RcString name;
                name.InitBuffer(large, int32_t(length));
                outName->Assign(name);
                name.Release();
                MemFree(large);
                return 1;
            }
            MemFree(large);
        }
    }
    outName->Assign(SharedEmptyText());
    return 0;
}

// Reads a string value of an open key. The data need not end in a NUL: the
// text ends at the byte count the system returns, or at an earlier NUL.
int QueryStringOfKey(HKEY key, const char* valueName, RcString* outText, int* outExpandable) {
    char small[kNameBufferSize];
    char* data = small;
    DWORD size = sizeof(small);
    DWORD type = REG_NONE;
    LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    // The value may grow between the calls: a few rounds, then give up.
    for (int round = 0; result == ERROR_MORE_DATA && round < 3; ++round) {
        if (data != small) MemFree(data);
        // Reset before the break below, so that the clean-up at the end does not free the old
        // buffer again. After that break the result is still ERROR_MORE_DATA, and the value counts
        // as not found.
        data = small;
        if (size == 0 || size > kMaxStringValueBytes) break;
        data = static_cast<char*>(MemAlloc(ptrdiff_t(size)));
        result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    }
    int found = 0;
    if (result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        found = 1;
        if (outText) {
            // The size includes a stored NUL: abc saved with one has size 4 and gives length 3,
            // and saved without one it has size 3 and gives length 3 as well.
            const void* nul = std::memchr(data, 0, size);
            int32_t length = nul ? int32_t(static_cast<const char*>(nul) - data) : int32_t(size);
            RcString text;
            text.InitBuffer(data, length);
            outText->Assign(text);
            text.Release();
        }
        if (outExpandable) *outExpandable = type == REG_EXPAND_SZ;
    }
    if (data != small) MemFree(data);
    if (!found) {
        if (outText) outText->Assign(SharedEmptyText());
        if (outExpandable) *outExpandable = 0;
    }
    return found;
}

}  // namespace

int RegOpenKeyPath(HKEY root, const RcString& path, REGSAM access, HKEY* outKey) {
    return OpenForAccess(root, path, access, outKey) ? 1 : 0;
}

int RegCreateKeyPath(HKEY root, const RcString& path, REGSAM access, HKEY* outKey) {
    *outKey = nullptr;
    // The empty path has no level to create, so the root is opened instead.
    if (path.length == 0) return RegOpenKeyPath(root, path, access, outKey);
    if (!IsWellFormedKeyPath(path)) return 0;
    HKEY parent = root;
    int32_t levelStart = 0;
    // Here parent is the key in which the next level is created. For AB\C the first pass copies AB
    // and moves levelStart to 3; the second finds no separator, takes C up to the length 4 and
    // sets levelStart to 5, which ends the loop. Levels created before a failure stay in the
    // registry.
    while (levelStart < path.length) {
        int32_t levelEnd = path.Find(levelStart, '\\');
        bool last = levelEnd < 0;
        if (last) levelEnd = path.length;
        char level[kNameBufferSize];
        // Fits with its NUL, since the path check limits a level to 255 characters.
        std::memcpy(level, path.text + levelStart, size_t(levelEnd - levelStart));
        level[levelEnd - levelStart] = '\0';
        HKEY key = nullptr;
        char noClass[] = "";
        LONG result = RegCreateKeyExA(parent, level, 0, noClass, REG_OPTION_NON_VOLATILE,
                                      last ? access : KEY_CREATE_SUB_KEY, nullptr, &key, nullptr);
        // Closed before the result is looked at, so a failure leaks no handle; root belongs to the
        // caller and stays open.
        if (parent != root) RegCloseKey(parent);
        if (result != ERROR_SUCCESS) return 0;
        parent = key;
        levelStart = levelEnd + 1;
    }
    *outKey = parent;
    return 1;
}

int RegEnumSubkeyName(HKEY key, DWORD index, RcString* outName) {
    return EnumName(key, index, outName, EnumSubkey, false);
}

int RegEnumValueName(HKEY key, DWORD index, RcString* outName) {
    return EnumName(key, index, outName, EnumValue, true);
}

int RegQueryString(HKEY root, const RcString& path, RcString* outText, const char* valueName,
                   int* outExpandable) {
    valueName = ValueNameOrDefault(valueName);
    if (path.length == 0) return QueryStringOfKey(root, valueName, outText, outExpandable);
    HKEY key;
    if (!OpenForAccess(root, path, KEY_READ, &key)) {
        if (outText) outText->Assign(SharedEmptyText());
        if (outExpandable) *outExpandable = 0;
        return 0;
    }
    int found = QueryStringOfKey(key, valueName, outText, outExpandable);
    RegCloseKey(key);
    return found;
}

int RegQueryStringExpanded(HKEY root, const RcString& path, RcString* outText,
                           const char* valueName, int* outExpandable) {
    // A local flag, because the expansion depends on it even when the caller passes null for
    // outExpandable.
    int expandable = 0;
    int found = RegQueryString(root, path, outText, valueName, &expandable);
    if (found && expandable && outText) {
        RcString expanded = ExpandEnvironmentText(*outText);
        outText->Assign(expanded);
        expanded.Release();
    }
    if (outExpandable) *outExpandable = expandable;
    return found;
}

int RegSetString(HKEY root, const RcString& path, const RcString& data, const char* valueName,
                 int kind) {
    DWORD type = REG_SZ;
    if (kind == kRegKindExpandable) {
        type = REG_EXPAND_SZ;
    } else if (kind == kRegKindExpandIfNeeded) {
        // Expansion serves only as a test here: data is written as given, and just the type
        // changes if expanding altered the text.
        RcString expanded = ExpandEnvironmentText(data);
        if (!expanded.Equals(data)) type = REG_EXPAND_SZ;
        expanded.Release();
    }
    HKEY key;
    if (!RegCreateKeyPath(root, path, KEY_WRITE, &key)) return 0;
    // The added 1 stores the NUL behind the text, so three characters are written as 4 bytes. If
    // this write fails, keys created above remain.
    LONG result = RegSetValueExA(key, ValueNameOrDefault(valueName), 0, type,
                                 reinterpret_cast<const BYTE*>(data.text), DWORD(data.length) + 1);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

int RegDeleteValuePath(HKEY root, const RcString& path, const char* valueName) {
    HKEY key;
    if (!OpenForAccess(root, path, KEY_WRITE, &key)) return 0;
    LONG result = RegDeleteValueA(key, ValueNameOrDefault(valueName));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

int RegDeleteKeyTree(HKEY root, const RcString& path) {
    // The empty path would name the root itself, and a path with an empty
    // level may resolve to a key other than the one meant.
    if (!IsWellFormedKeyPath(path)) return 0;
    // RegDeleteKeyA refuses a key that still has subkeys, except on Windows 95, where it takes
    // them along. Elsewhere they are removed first, with the open key as root and the subkey's
    // name as path.
    if (!RunsOnWindows95()) {
        HKEY key;
        if (OpenForAccess(root, path, KEY_READ, &key)) {
            // All names first: deleting while enumerating would shift the indexes.
            SortedVector names;
            names.Init(0);
            RcString name;
            name.InitBlanks(0);
            for (DWORD index = 0; RegEnumSubkeyName(key, index, &name); ++index)
                names.Append(NewStringCopy(name));
            name.Release();
            for (int32_t i = 0; i <= names.LastIndex(); ++i)
                RegDeleteKeyTree(key, *static_cast<RcString*>(names.GetAt(i)));
            ClearStringVector(&names);
            RegCloseKey(key);
        }
    }
    // This call alone decides the result. Failures in the recursion are not looked at, but a
    // subkey left behind makes the deletion fail here too.
    return RegDeleteKeyA(root, path.text) == ERROR_SUCCESS;
}

int HasProgramRegEntry() {
    // The null outText makes this a test for presence: the value must exist and be of a string
    // type, but its text is not returned.
    return RegQueryString(HKEY_LOCAL_MACHINE, GetText(kTextProgramRunKey), nullptr,
                          GetText(kTextProgramRunValue).text, nullptr);
}

int SetProgramRegEntry() {
    RcString directory = g_ConfigUpcalls.programDirectory();
    RcString data = ConcatStr(directory, GetText(kTextProgramFileName));
    int result = RegSetString(HKEY_LOCAL_MACHINE, GetText(kTextProgramRunKey), data,
                              GetText(kTextProgramRunValue).text, kRegKindString);
    data.Release();
    directory.Release();
    return result;
}

int DeleteProgramRegEntry() {
    return RegDeleteValuePath(HKEY_LOCAL_MACHINE, GetText(kTextProgramRunKey),
                              GetText(kTextProgramRunValue).text);
}
