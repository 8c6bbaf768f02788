#include "sfx/runtime/sfx_output.h"

#include "foundation/paths/entry_name_rule.h"
#include "fs/native/short_alias_rule.h"
#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_end_codes.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"

namespace {

constexpr char kPathSeparator = '\\';
constexpr char kNameSeparator = '/';
constexpr char kReplacement = '_';
// What a component of which the rule leaves nothing (" . ") and a path of
// which confinement leaves nothing ("../") become: a name, not a text of
// the UI.
constexpr char kNoName[] = "NONAME";
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kAskedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr int32_t kQuestionBytes = 512 + kSfxPathBytes;
constexpr DWORD kInvalidAttributes = 0xFFFFFFFF;
constexpr WCHAR kUnknownChar = 0xFFFD;
// The run's own files beside a member's file (a temporary file, an old file
// stepping aside): "~SFX" + four hexadecimal digits + ".TMP".
constexpr char kBesidePrefix[] = "~SFX";
constexpr char kBesideExtension[] = ".TMP";
constexpr int32_t kBesideNameLength = 12;
constexpr uint32_t kBesideNames = 0x10000;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kKernelName[] = "KERNEL32.DLL";
constexpr char kMoveFileExName[] = "MoveFileExA";

// One UTF-8 sequence at text[*i] as a UTF-16 unit (characters beyond the
// basic plane and malformed bytes give kUnknownChar, later '_').
WCHAR NextUtf8(const uint8_t* text, int32_t length, int32_t* i) {
    const uint8_t lead = text[(*i)++];
    if (lead < 0x80) return lead;
    int32_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return kUnknownChar;
    uint32_t value = lead & (0x3F >> more);
    for (int32_t k = 0; k < more; ++k) {
        if (*i >= length || (text[*i] & 0xC0) != 0x80) return kUnknownChar;
        value = value << 6 | (text[(*i)++] & 0x3F);
    }
    return value < 0x80 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF) ? kUnknownChar
                                                                                   : static_cast<WCHAR>(value);
}

// The component text[0, length) in ANSI into out (capacity bytes); its
// length, or more than capacity when it does not fit.
int32_t ToAnsi(const uint8_t* text, int32_t length, int32_t charset, char* out, int32_t capacity) {
    if (charset == kSfxNameUtf8) {
        WCHAR wide[kSfxPathBytes];
        int32_t count = 0;
        for (int32_t i = 0; i < length && count < kSfxPathBytes;) wide[count++] = NextUtf8(text, length, &i);
        if (count == 0) return 0;
        BOOL usedDefault = FALSE;
        const char replacement[2] = {kReplacement, '\0'};
        const int n = WideCharToMultiByte(CP_ACP, 0, wide, count, out, capacity, replacement, &usedDefault);
        // 0 here means the ANSI form does not fit: too long, never empty.
        return n > 0 ? n : capacity + 1;
    }
    const int32_t count = length < capacity ? length : capacity;
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<char>(text[i]);
    if (charset == kSfxNameOem) OemToCharBuffA(out, out, static_cast<DWORD>(count));
    return count;
}

// Makes one converted component a safe name in place by the shared rule;
// its new length, which passes capacity when the device name's '_' does
// not fit (text holds capacity + 1 bytes).
int32_t MendComponent(char* text, int32_t length, int32_t capacity) {
    const int32_t n = MendEntryName(text, length, capacity + 1, nullptr);
    if (n != kEntryNameNone) return n;
    const int32_t stand = sizeof kNoName - 1;
    if (stand > capacity) return capacity + 1;
    for (int32_t i = 0; i < stand; ++i) text[i] = kNoName[i];
    return stand;
}

bool IsDirectory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where a path's directories start: after "X:\" or "\\server\share\".
int32_t FirstMakeable(const char* path, int32_t length) {
    if (length >= 2 && path[0] == kPathSeparator && path[1] == kPathSeparator) {
        int32_t separators = 0;
        for (int32_t i = 2; i < length; ++i) {
            if (path[i] == kPathSeparator && ++separators == 2) return i + 1;
        }
        return length;
    }
    return length >= 3 && path[1] == ':' ? 3 : 1;
}

}  // namespace

char* SfxBuildTargetPath(uint8_t* name, int32_t length, int32_t charset) {
    char path[kSfxPathBytes + 1];
    length = ConfineEntryPath(name, length);
    int32_t used = g_Sfx->targetLen;
    for (int32_t i = 0; i < used; ++i) path[i] = g_Sfx->targetDir[i];
    if (length > 0 && name[length - 1] == kNameSeparator) --length;
    int32_t start = 0;
    bool first = true;
    while (start <= length) {
        int32_t end = start;
        while (end < length && name[end] != kNameSeparator) ++end;
        if (!first) {
            if (used >= kSfxPathMaxLength) return nullptr;
            path[used++] = kPathSeparator;
        }
        first = false;
        // Room left for this component (the NUL excluded); MendComponent
        // reports more than that when it does not fit.
        const int32_t room = kSfxPathMaxLength - used;
        char component[kSfxPathBytes];
        int32_t n = ToAnsi(name + start, end - start, charset, component, kSfxPathMaxLength);
        if (end - start > kSfxPathMaxLength || n > kSfxPathMaxLength) return nullptr;
        n = MendComponent(component, n, kSfxPathMaxLength);
        if (n > room) return nullptr;
        for (int32_t i = 0; i < n; ++i) path[used++] = component[i];
        start = end + 1;
    }
    path[used] = '\0';
    return SfxDupText(path);
}

int32_t SfxMakePath(const char* path, bool parentOnly, bool probeOnly) {
    char work[kSfxPathBytes];
    if (!SfxCopyText(work, kSfxPathBytes, path)) {
        g_Sfx->stop = 1;
        return 0;
    }
    int32_t length = SfxStrLen(work);
    if (probeOnly) {
        // Leaves the current directory at the deepest existing ancestor, so
        // that the free space is measured on the target's drive.
        while (length > 0) {
            if (SetCurrentDirectoryA(work)) return 1;
            while (length > 0 && work[length - 1] != kPathSeparator) --length;
            if (length > 0) --length;
            work[length] = '\0';
            if (length == 2 && work[1] == ':') {
                work[2] = kPathSeparator;
                work[3] = '\0';
                SetCurrentDirectoryA(work);
                return 1;
            }
        }
        return 1;
    }
    if (parentOnly) {
        while (length > 0 && work[length - 1] != kPathSeparator) --length;
        if (length > 0) --length;
        work[length] = '\0';
    }
    if (length == 0 || IsDirectory(work)) return 1;
    // Forward over the components: a bounded loop, never a recursion per
    // component.
    for (int32_t i = FirstMakeable(work, length); i <= length; ++i) {
        if (i < length && work[i] != kPathSeparator) continue;
        const char kept = work[i];
        work[i] = '\0';
        if (!IsDirectory(work) && !CreateDirectoryA(work, nullptr)) {
            SfxErrorBox(SFX_TEXT_CANNOT_CREATE_DIRECTORY);
            g_Sfx->stop = 1;
            return 0;
        }
        work[i] = kept;
    }
    return 1;
}

namespace {

// Asks before replacing an existing file: IDYES, IDNO or IDCANCEL.
int AskReplace(const char* path, DWORD attributes) {
    char question[kQuestionBytes];
    char part[256];
    int32_t used = 0;
    auto append = [&](const char* text) {
        for (int32_t i = 0; text[i] != '\0' && used < kQuestionBytes - 1; ++i) question[used++] = text[i];
    };
    append(SfxLoadText(SFX_TEXT_REPLACE, part, sizeof part));
    append(path);
    append("?");
    if ((attributes & kAskedAttributes) != 0) append(SfxLoadText(SFX_TEXT_RSH_SET, part, sizeof part));
    question[used] = '\0';
    return SfxQuestion(question, MB_YESNOCANCEL);
}

// The length of path's directory with its trailing '\' (0 when it has none).
int32_t DirectoryLength(const char* path) {
    int32_t length = SfxStrLen(path);
    while (length > 0 && path[length - 1] != kPathSeparator) --length;
    return length;
}

// The number-th name of the run's own files beside path: its directory
// followed by "~SFX" and four hexadecimal digits and ".TMP". False when it
// would not fit.
bool NameBeside(const char* path, uint32_t number, char* name) {
    const int32_t length = DirectoryLength(path);
    if (length == 0 || length + kBesideNameLength >= kSfxPathBytes) return false;
    for (int32_t i = 0; i < length; ++i) name[i] = path[i];
    char* out = name + length;
    for (const char* p = kBesidePrefix; *p != '\0'; ++p) *out++ = *p;
    for (int32_t shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(number >> shift) & 0xF];
    for (const char* p = kBesideExtension; *p != '\0'; ++p) *out++ = *p;
    *out = '\0';
    return true;
}

bool IsNameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// A new temporary file beside path under a free name (CREATE_NEW: a file of
// that name, or one that answers to it, is never opened); its handle, or
// INVALID_HANDLE_VALUE.
HANDLE CreateBeside(const char* path, char* temporary) {
    const uint32_t first = GetTickCount();
    for (uint32_t i = 0; i < kBesideNames; ++i) {
        if (!NameBeside(path, first + i, temporary)) break;
        const HANDLE file =
            CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || !IsNameTaken(GetLastError())) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Moves path to a free name beside it (into aside); false when it stays.
bool MoveAside(const char* path, char* aside) {
    const uint32_t first = GetTickCount();
    for (uint32_t i = 0; i < kBesideNames; ++i) {
        if (!NameBeside(path, first + i, aside)) break;
        if (MoveFileA(path, aside)) return true;
        if (!IsNameTaken(GetLastError())) break;
    }
    return false;
}

// Puts the finished temporary file in the place of the existing file path.
// False when it cannot: the old file then is where and what it was.
bool PutInPlace(const char* temporary, const char* path) {
    if (g_Sfx->moveFileEx != nullptr) {
        if (g_Sfx->moveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING)) return true;
        // Windows 95 has the name, but the call only says it is not there.
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    }
    // The old file steps aside first and comes back when the new one
    // cannot take its place.
    char aside[kSfxPathBytes];
    if (!MoveAside(path, aside)) return false;
    if (MoveFileA(temporary, path)) {
        DeleteFileA(aside);
        return true;
    }
    if (!MoveFileA(aside, path)) SfxErrorBoxPath(SFX_TEXT_LEFT_ASIDE, aside);
    return false;
}

// Fills the open file; false when the member failed (its message shown).
bool FillAndClose(SfxMemberFiller& member) {
    g_Sfx->memberOpen = 1;
    bool ok = member.Fill();
    g_Sfx->memberOpen = 0;
    if (!CloseHandle(g_Sfx->outputHandle) && ok) {
        SfxErrorBox(SFX_TEXT_WRITE_FAILED);
        ok = false;
    }
    g_Sfx->outputHandle = INVALID_HANDLE_VALUE;
    return ok;
}

bool SetMemberAttributes(const char* path, SfxMemberFiller& member) {
    const DWORD attributes = member.Attributes() & kKeptAttributes;
    if (SetFileAttributesA(path, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL)) return true;
    SfxErrorBox(SFX_TEXT_WRITE_FAILED);
    return false;
}

// Writes a member whose file does not exist yet; a failure removes it.
bool WriteNewFile(const char* path, SfxMemberFiller& member) {
    g_Sfx->outputHandle =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_Sfx->outputHandle == INVALID_HANDLE_VALUE) return false;
    if (FillAndClose(member) && SetMemberAttributes(path, member)) return true;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path);
    return false;
}

// Writes a member over an existing file: into a temporary file first, which
// replaces the old file only once the member is known to be good. Whatever
// fails, the old file stays with its attributes.
bool ReplaceFile(const char* path, DWORD oldAttributes, SfxMemberFiller& member) {
    char temporary[kSfxPathBytes];
    g_Sfx->outputHandle = CreateBeside(path, temporary);
    if (g_Sfx->outputHandle == INVALID_HANDLE_VALUE) return false;
    if (!FillAndClose(member)) {
        DeleteFileA(temporary);
        return false;
    }
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (PutInPlace(temporary, path)) return SetMemberAttributes(path, member);
    SetFileAttributesA(path, oldAttributes);
    DeleteFileA(temporary);
    SfxErrorBox(SFX_TEXT_WRITE_FAILED);
    return false;
}

uint8_t UpperChar(uint8_t c) {
    char one = static_cast<char>(c);
    CharUpperBuffA(&one, 1);
    return static_cast<uint8_t>(one);
}

// Another entry that answers to a member's path only through its 8.3 alias
// (a member REPORT~1.DOC and "Report for 1997.doc") is no file of the
// member's name: as the file-system layer's short-name guard does, it waits
// under a free alias while the member's file is made and then takes its
// name back, so the member is written under its own name and the other
// entry is neither asked about nor replaced.
struct AliasClash {
    bool moved;
    char original[kSfxPathBytes];
    char aside[kSfxPathBytes];
};

// False after the message when the other entry cannot make way.
bool StepAsideFromAlias(const char* path, AliasClash* clash) {
    clash->moved = false;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    FindClose(search);
    const int32_t directory = DirectoryLength(path);
    if (lstrcmpiA(found.cFileName, path + directory) == 0) return true;
    const int32_t longLength = SfxStrLen(found.cFileName);
    if (directory + longLength >= kSfxPathBytes || directory + kShortAliasBytes > kSfxPathBytes) {
        SfxErrorBox(SFX_TEXT_WRITE_FAILED);
        return false;
    }
    for (int32_t i = 0; i < directory; ++i) clash->original[i] = clash->aside[i] = path[i];
    for (int32_t i = 0; i <= longLength; ++i) clash->original[directory + i] = found.cFileName[i];
    for (int32_t number = 2; number <= kMaxShortAliasNumber; ++number) {
        BuildShortAliasText(found.cFileName, number, UpperChar, clash->aside + directory);
        if (GetFileAttributesA(clash->aside) != kInvalidAttributes) continue;
        if (!MoveFileA(clash->original, clash->aside)) break;
        clash->moved = true;
        return true;
    }
    SfxErrorBox(SFX_TEXT_WRITE_FAILED);
    return false;
}

// The other entry takes its name back; when it cannot, the box says where
// it is.
void ReturnFromAside(const AliasClash& clash) {
    if (clash.moved && !MoveFileA(clash.aside, clash.original)) SfxErrorBoxPath(SFX_TEXT_LEFT_ASIDE, clash.aside);
}

}  // namespace

void SfxBindMoveFileEx() {
    // Bound at run time: the stub must load where kernel32 lacks the call.
    const FARPROC call = GetProcAddress(GetModuleHandleA(kKernelName), kMoveFileExName);
    g_Sfx->moveFileEx = reinterpret_cast<SfxMoveFileEx>(reinterpret_cast<void (*)()>(call));
}

void SfxCreateOutputFile(const char* path, SfxMemberFiller& member) {
    const int64_t doneBefore = g_Sfx->doneBytes;
    if (!SfxMakePath(path, true, false)) return;
    AliasClash clash;
    if (!StepAsideFromAlias(path, &clash)) {
        g_Sfx->stop = 1;
        g_Sfx->doneBytes = doneBefore + member.UnpackedSize();
        return;
    }
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != kInvalidAttributes;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A directory where the file should go: the member fails without a
        // message of its own.
        g_Sfx->stop = 1;
    } else if (exists) {
        const int answer = AskReplace(path, attributes);
        if (answer == IDNO) {
            g_Sfx->doneBytes = doneBefore + member.UnpackedSize();
            SfxShowProgress();
            return;
        }
        if (answer != IDYES || !ReplaceFile(path, attributes, member)) g_Sfx->stop = 1;
    } else if (!WriteNewFile(path, member)) {
        g_Sfx->stop = 1;
    }
    ReturnFromAside(clash);
    g_Sfx->doneBytes = doneBefore + member.UnpackedSize();
}

bool SfxSetOutputDosTime(WORD date, WORD time) {
    FILETIME local, universal;
    return DosDateTimeToFileTime(date, time, &local) && LocalFileTimeToFileTime(&local, &universal) &&
           SetFileTime(g_Sfx->outputHandle, nullptr, nullptr, &universal);
}

bool SfxReportMemberEnd(int32_t code) {
    switch (code) {
    case kSfxEndComplete: return true;
    case kSfxEndDamaged: SfxErrorBox(SFX_TEXT_DAMAGED); break;
    case kSfxEndWriteFailed: SfxErrorBox(SFX_TEXT_WRITE_FAILED); break;
    case kSfxEndEncrypted: SfxErrorBox(SFX_TEXT_ENCRYPTED); break;
    case kSfxEndUnsupported: SfxErrorBox(SFX_TEXT_UNSUPPORTED); break;
    default: break;
    }
    return false;
}
