// The directory and volume half of the native file system: construction,
// directory reading, entries, names, attributes, deletion, space, labels and
// the display name. The file I/O half is fs/native/native_file_io.cpp.
#include "fs/native/native_file_system.h"

#include <shellapi.h>

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/text/size_text.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/system/later_calls.h"
#include "foundation/system/windows_version.h"
#include "fs/listing/dir_entry.h"
#include "fs/native/short_name_guard.h"
#include "platform/velwin95.h"

namespace {

// Handed to GetText. The pattern is appended straight to a directory path in ReadDirectory and
// HasSubdirsUncached, with no backslash added in between, so the text has to bring its own
// separator.
constexpr int kTextAllFilesPattern = 800;
constexpr int kTextNoLabel = 806;
constexpr int kTextLabelOpen = 588;
constexpr int kTextLabelClose = 507;
constexpr int kTextNetworkArrow = 772;
constexpr int kTextKindRamDisk = 807;
constexpr int kTextKindCdRom = 808;
constexpr int kTextKindRemovable = 809;
constexpr int kTextKindNetwork = 810;
constexpr int kTextKindDrive = 811;
constexpr int kTextDescriptionRoot = 812;
constexpr int kTextDescriptionNoLabel = 813;
constexpr int kTextDescriptionLabel = 814;
constexpr int kTextDescriptionFree = 815;
constexpr int kTextDescriptionTotal = 594;

// Indexes into g_NumericSettings, not bits. Word 0 is tested for the listing policy in Create,
// word 8 for packed sizes and for the subdirectory options.
constexpr int kSettingsWordOptions = 0;
constexpr int kSettingsWordSecondOptions = 8;

constexpr DWORD kCaseSensitiveFlag = 0x1;  // FILE_CASE_SENSITIVE_SEARCH
constexpr DWORD kCasePreservedFlag = 0x2;  // FILE_CASE_PRESERVED_NAMES
constexpr DWORD kFileCompressionFlag = 0x10;
constexpr DWORD kVolumeCompressedFlag = 0x8000;
// Unlike the flags above, which are volume flags from GetVolumeInformationA, this bit is tested in
// the attributes of a single found file.
constexpr DWORD kCompressedAttribute = 0x800;

// True for "." and ".." alone: "..." fails because name[2] is not the end, and ".x" because
// name[1] is neither the end nor a dot. The tests stop at the terminator, so short names are not
// read past their end.
bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The intermediate string is released by hand, while the arguments stay with the caller, who also
// has to release the result.
RcString Concat3(const RcString& a, const RcString& b, const RcString& c) {
    RcString ab = ConcatStr(a, b);
    RcString result = ConcatStr(ab, c);
    ab.Release();
    return result;
}

// Wine reports a rename onto a name that differs only in letter case as
// done but keeps the old spelling. Going through a free temporary name in
// the same directory works there and on every Windows. On failure the entry
// is back under its old name (an error box says so when even that failed)
// and the last error tells why.
bool MoveChangingLetterCase(const char* from, const char* to) {
    // The length includes the backslash, so "C:\A\b" gives 5 and the temporary name can be written
    // right behind it. A name without a backslash gives 0.
    const char* slash = strrchr(to, '\\');
    const size_t directoryLength = slash != nullptr ? static_cast<size_t>(slash - to) + 1 : 0;
    char aside[MAX_PATH];
    // The sizeof counts the terminating NUL, 12 bytes in all, so the directory part may take up to
    // 248 of the 260 bytes. The last error is set by hand because no system call has failed here,
    // yet the caller reads the reason from it.
    if (directoryLength + sizeof("~VEL000.TMP") > sizeof(aside)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    memcpy(aside, to, directoryLength);
    bool movedAside = false;
    // Numbers stop at 999 because %03d then yields exactly three digits, the length that the size
    // check above allowed for.
    for (int number = 0; number < 1000 && !movedAside; ++number) {
        wsprintfA(aside + directoryLength, "~VEL%03d.TMP", number);
        movedAside = g_NativeFileCalls.moveFile(from, aside) != 0;
        // A name in use is skipped; any other failure is the rename's.
        const DWORD error = movedAside ? ERROR_SUCCESS : GetLastError();
        if (!movedAside && error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
    }
    // All thousand names were in use. The last error is still that of the final attempt, so the
    // caller sees a reason.
    if (!movedAside) return false;
    if (g_NativeFileCalls.moveFile(aside, to)) return true;
    // The error is saved before the entry is moved back, since that call and the report may both
    // overwrite it.
    const DWORD error = GetLastError();
    if (!g_NativeFileCalls.moveFile(aside, from)) ReportEntryLeftAside(aside, from);
    SetLastError(error);
    return false;
}

}  // namespace

// Calls go through this table so that they can be replaced, and ResetNativeFileCalls puts the
// system functions back. In this half ReadDirectory and the moves use it, while GetEntry and
// HasSubdirsUncached call FindFirstFileA directly.
NativeFileCalls g_NativeFileCalls = {CreateFileA, ::WriteFile, FindFirstFileA, MoveFileA};

void ResetNativeFileCalls() { g_NativeFileCalls = {CreateFileA, ::WriteFile, FindFirstFileA, MoveFileA}; }

// A label with a dot within its first nine characters is shown as an 8.3 name without the dot, the
// base padded to eight: "AB.CD" becomes "AB", six blanks, "CD". A label with no dot, or with more
// than eight characters before it, comes back unchanged.
RcString FormatVolumeLabelText(const char* label) {
    RcString result;
    const char* dot = strchr(label, '.');
    if (dot == nullptr || dot - label > 8) {
        result.InitCStr(label);
        return result;
    }
    char shown[64];
    int32_t baseLength = static_cast<int32_t>(dot - label);
    memcpy(shown, label, static_cast<size_t>(baseLength));
    while (baseLength < 8) shown[baseLength++] = ' ';
    size_t restLength = strlen(dot + 1);
    // At most 55 characters follow the eight of the base, so 63 of the 64 bytes are used. The text
    // is passed on with its length and needs no terminator.
    if (restLength > sizeof(shown) - 9) restLength = sizeof(shown) - 9;
    memcpy(shown + 8, dot + 1, restLength);
    result.InitBuffer(shown, static_cast<int32_t>(8 + restLength));
    return result;
}

// Windows expresses "no attributes" as FILE_ATTRIBUTE_NORMAL, so an empty set is turned into that
// value instead of being passed as 0.
DWORD NativeFileSystem::AttributesForSystem(DWORD attributes) {
    attributes &= kEntryAttributeMask;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Sets absent only when the system says that the file or its path does not exist. Other failures,
// such as a denied access, leave it false, so GetEntry goes on to a real search instead of
// declaring the entry missing.
DWORD NativeFileSystem::QueryAttributes(const char* full, bool* absent) {
    const DWORD attributes = GetFileAttributesA(full);
    // Read at once, before another call can change it. A success counts as ERROR_SUCCESS, because
    // a successful call need not reset the last error.
    const DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    *absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    // The caller may read the error as after GetFileAttributesA itself.
    SetLastError(error);
    return attributes;
}

FileSystem* NewNativeFileSystem(const RcString& rootPath) { return NativeFileSystem::Create(rootPath); }

// The -1 in archiveBitKept_ means not yet known; SetAttributes finds out. In cachedFreeSpace_ it
// means no figure. A driveNumber_ of 0 stands for no drive letter.
NativeFileSystem::NativeFileSystem(const RcString& rootPath)
    : FileSystem(rootPath),
      archiveBitKept_(-1),
      volumeInfoAllowed_(1),
      cachedLabel_(nullptr),
      cachedFreeSpace_(-1),
      driveNumber_(0) {
    kind_ = kFsKindNative;
    if (rootPath.GetLength() >= 1) {
        uint8_t letter = static_cast<uint8_t>(rootPath.CStr()[0]);
        // Letters of either case give the same number, counted from 1: "c:" and "C:" both give 3.
        if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
        if (letter >= 'A' && letter <= 'Z') driveNumber_ = letter - 'A' + 1;
    }
}

NativeFileSystem::~NativeFileSystem() { DeleteString(cachedLabel_); }

// Accepts exactly a letter and a colon, as in "C:", without a backslash. Each refusal returns null
// and leaves kErrDriveInaccessible as the task error. The volume is asked first, because the case
// mode, compression kind and name length derived from its answer steer the later methods.
NativeFileSystem* NativeFileSystem::Create(const RcString& rootPath) {
    const char* root = rootPath.CStr();
    bool isDriveRoot = rootPath.GetLength() == 2 && root[1] == ':' &&
                       ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
    if (!isDriveRoot) {
        SetTaskError(kErrDriveInaccessible);
        return nullptr;
    }
    NativeFileSystem* fileSystem = new NativeFileSystem(rootPath);

    // CD-ROMs are not asked: a drive without a disc would hold up the start.
    DWORD maximumComponent = 255;
    // These defaults stand for a CD-ROM, which is not asked: names keep their case, there is no
    // compression, and long names are allowed.
    DWORD volumeFlags = kCasePreservedFlag;
    if (fileSystem->GetDriveKindCode() != kDriveKindCdRom) {
        // GetVolumeInformationA wants the trailing backslash that rootPath does not have.
        char volumeRoot[4] = {root[0], ':', '\\', 0};
        RcString drive = fileSystem->DrivePath();
        bool reached = fileSystem->RetrySystemCall(drive, kFsOpAccessDrive, kErrDriveInaccessible, [&] {
            return GetVolumeInformationA(volumeRoot, nullptr, 0, nullptr, &maximumComponent, &volumeFlags,
                                         nullptr, 0) != 0;
        });
        drive.Release();
        if (!reached) {
            // The error is set after the release, so that nothing done while the object goes away
            // can replace it.
            fileSystem->Release(0);
            SetTaskError(kErrDriveInaccessible);
            return nullptr;
        }
    }
    // Preserved case is tested first, so a volume that reports both flags (0x3) gets mode 1. Mode
    // 2 is left for one that reports only case-sensitive search, and mode 0 for one that reports
    // neither.
    fileSystem->caseMode_ = (volumeFlags & kCasePreservedFlag) ? 1 : (volumeFlags & kCaseSensitiveFlag) ? 2 : 0;
    // Kind 1 is a volume compressed as a whole, kind 2 one that compresses file by file.
    // NewEntryFromFind trusts the compressed attribute of a file only for kind 2.
    fileSystem->compressionKind_ = (volumeFlags & kVolumeCompressedFlag) ? 1
                                   : (volumeFlags & kFileCompressionFlag) ? 2
                                                                          : 0;
    // Twelve is the length of an 8.3 name: eight characters, the dot and three more.
    fileSystem->shortNamesOnly_ = maximumComponent <= 12 ? 1 : 0;

    if (fileSystem->ShowBusyText()) {
        fileSystem->Release(0);
        SetTaskError(kErrDriveInaccessible);
        return nullptr;
    }
    // Network drives and the others have separate bits. A set bit gives policy 0, a clear one
    // policy 1.
    int32_t dropBit = fileSystem->GetDriveKindCode() == kDriveKindNetwork ? kSettingDropListingsNetwork
                                                                           : kSettingDropListingsOther;
    fileSystem->listingPolicy_ = (g_NumericSettings[kSettingsWordOptions] & dropBit) ? 0 : 1;
    // The reference is taken before the object is handed to AddDriveFileSystem, at a point where
    // no failure path is left in this method.
    fileSystem->AddRef();
    AddDriveFileSystem(fileSystem);
    SetTaskError(kErrNone);
    return fileSystem;
}

// The drive table counts from 0 and driveNumber_ from 1, so C: asks for slot 2. Without a drive
// letter the table's answer is returned as it is, because there is no root to ask the system
// about.
int32_t NativeFileSystem::GetDriveKindCode() const {
    int32_t code = GetDriveTableKind(driveNumber_ - 1);
    if (code != kDriveKindNone || driveNumber_ == 0) return code;
    // The table has not probed the drive (a drive opened before the layer
    // started): its system type stands in, so the display name never
    // starts with a NUL.
    char root[4] = {static_cast<char>('A' + driveNumber_ - 1), ':', '\\', 0};
    // Types that are not listed, including an unknown drive or one without a root, count as fixed.
    switch (GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE: return kDriveKindRemovable;
    case DRIVE_REMOTE: return kDriveKindNetwork;
    case DRIVE_CDROM: return kDriveKindCdRom;
    case DRIVE_RAMDISK: return kDriveKindRamDisk;
    default: return kDriveKindFixed;
    }
}

// The path is taken relative to the drive root, and an empty one gives the root itself. The caller
// has to release the result.
FileNameString NativeFileSystem::FullPath(const FileNameString& path) const {
    FileNameString root;
    root.Init(rootPath_, caseMode_);
    FileNameString full = FileNameString::Join(root, static_cast<const RcString&>(path));
    root.Release();
    return full;
}

// This name is only passed to RetrySystemCall; the system calls themselves use rootPath_. A task's
// path alias replaces the letter with its low byte, so an alias of 0x41 gives "A:". The caller
// releases the string.
RcString NativeFileSystem::DrivePath() const {
    int32_t alias = GetTaskPathAlias();
    char drive[3] = {rootPath_.CStr()[0], ':', 0};
    if (alias != 0) drive[0] = static_cast<char>(alias & 0xFF);
    RcString result;
    result.InitCStr(drive);
    return result;
}

// A result of 1 means that the text was shown and the caller has to give up, or take its fallback,
// before touching the drive. The string from GetBusyText belongs to this method and is deleted
// here.
int NativeFileSystem::ShowBusyText() {
    RcString* busy = GetBusyText();
    if (busy == nullptr) return 0;
    g_ShowFsErrorText(*busy, kTextFsOkButton);
    DeleteString(busy);
    return 1;
}

// Shared by ReadDirectory, GetEntry and GetEntryOfCreatedFile, which differ only in how they fill
// the find data. The directory is a full path without a trailing backslash, needed just for the
// packed size query. The caller owns the entry.
DirEntry* NativeFileSystem::NewEntryFromFind(const WIN32_FIND_DATAA& found, const FileNameString& directory,
                                             int32_t subdirState) {
    FileNameString name;
    name.InitCStr(found.cFileName, caseMode_);
    DirEntry* entry = new DirEntry(name);
    name.Release();
    entry->creationTime.FromFileTime(found.ftCreationTime);
    entry->lastWriteTime.FromFileTime(found.ftLastWriteTime);
    entry->lastAccessTime.FromFileTime(found.ftLastAccessTime);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes.
    entry->size = static_cast<int64_t>((static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    entry->attributes = static_cast<int32_t>(found.dwFileAttributes) & kEntryAttributeMask;
    entry->isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    entry->subdirState = subdirState;
    // The packed size costs an extra query for each file, so it is asked only on volumes that
    // compress and while the setting does not forbid it.
    if (!entry->isDirectory && compressionKind_ != 0 &&
        (g_NumericSettings[kSettingsWordSecondOptions] & kSettingNoPackedSizes) == 0) {
        RcString withSlash = ConcatStrCStr(directory, "\\");
        RcString path = ConcatStrCStr(withSlash, found.cFileName);
        withSlash.Release();
        uint64_t packed = 0;
        if (RunsOnWindows95()) {
            packed = GetCompFileSize(path.CStr());
        } else {
            DWORD high = 0;
            // INVALID_FILE_SIZE can also be the honest low half of a large size. The last error
            // alone tells the two apart, so it has to be cleared before the call.
            SetLastError(ERROR_SUCCESS);
            DWORD low = GetCompressedFileSizeA(path.CStr(), &high);
            if (!(low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)) {
                packed = (static_cast<uint64_t>(high) << 32) | low;
            }
        }
        path.Release();
        // A packed value of 0 means that the query failed or had nothing to tell, and is not
        // stored. Of a 10000-byte file, 4096 packed bytes are recorded, but 12288 (whole clusters
        // of an uncompressed file) are not.
        if (packed != 0 && packed < static_cast<uint64_t>(entry->size)) {
            entry->packedSize = static_cast<int64_t>(packed);
        } else if ((found.dwFileAttributes & kCompressedAttribute) && compressionKind_ == 2) {
            // A file marked compressed that saved nothing still gets a packed size, equal to its
            // size, so that it differs from a file that is not compressed.
            entry->packedSize = entry->size;
        }
    }
    return entry;
}

// A file created under the name it is asked by is stored under that
// spelling on a volume that keeps the case of names, so its attribute data
// completes the entry without a search for the name. Elsewhere (names stored
// in capitals or cut to 8.3, trailing dots and blanks that the system drops,
// Windows 95 without the attribute query) the search tells the stored name.
DirEntry* NativeFileSystem::GetEntryOfCreatedFile(const FileNameString& path) {
    FileNameString name = GetNamePartOfFileName(path);
    const int32_t length = name.GetLength();
    // An empty name is treated like one that ends in a dot, which sends it to the ordinary search.
    const char last = length > 0 ? name.CStr()[length - 1] : '.';
    // The length limit also keeps the copy below, terminator included, within the MAX_PATH bytes
    // of cFileName.
    const bool storedAsNamed = caseMode_ != kCaseInsensitive && length < MAX_PATH && last != '.' && last != ' ';
    WIN32_FIND_DATAA found = {};
    if (storedAsNamed) memcpy(found.cFileName, name.CStr(), static_cast<size_t>(length) + 1);
    name.Release();
    if (!storedAsNamed || ShowBusyText()) return GetEntry(path);
    FileNameString full = FullPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A directory or a failed query goes to GetEntry, which then sets the task error itself.
    if (!QueryAttributeData(full.CStr(), &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        full.Release();
        return GetEntry(path);
    }
    found.dwFileAttributes = data.dwFileAttributes;
    found.ftCreationTime = data.ftCreationTime;
    found.ftLastAccessTime = data.ftLastAccessTime;
    found.ftLastWriteTime = data.ftLastWriteTime;
    found.nFileSizeHigh = data.nFileSizeHigh;
    found.nFileSizeLow = data.nFileSizeLow;
    FileNameString directory = GetDirPartOfFileName(full);
    DirEntry* entry = NewEntryFromFind(found, directory, WantsSubdirState() ? kSubdirsUnknown : kSubdirsNone);
    directory.Release();
    full.Release();
    SetTaskError(kErrNone);
    return entry;
}

// Returns a sorted vector that the caller owns, or null with a task error. A directory with
// nothing in it gives an empty vector, not null. Each way out of the loop closes the search handle
// once, and an error path clears entries so that the success steps at the end are skipped.
SortedVector* NativeFileSystem::ReadDirectory(const FileNameString& path) {
    if (ShowBusyText()) {
        SetTaskError(kErrDirectoryUnreadable);
        return nullptr;
    }
    FileNameString directory = FullPath(path);
    RcString pattern = ConcatStr(directory, GetText(kTextAllFilesPattern));
    RcString drive = DrivePath();
    WIN32_FIND_DATAA found;
    HANDLE search = INVALID_HANDLE_VALUE;
    bool empty = false;
    bool ok = RetrySystemCall(drive, kFsOpReadDirectory, kErrDirectoryUnreadable, [&] {
        search = g_NativeFileCalls.findFirstFile(pattern.CStr(), &found);
        if (search != INVALID_HANDLE_VALUE) return true;
        // An empty directory (or drive root) has nothing to find.
        empty = GetLastError() == ERROR_FILE_NOT_FOUND;
        return empty;
    });
    pattern.Release();
    SortedVector* entries = nullptr;
    if (ok) {
        int32_t subdirState = WantsSubdirState() ? kSubdirsUnknown : kSubdirsNone;
        entries = NewDirEntryVector();
        // The first pass uses the data of the first find call; each pass handles what is in found
        // and then fetches the next. The empty flag does not change inside the loop.
        while (!empty) {
            if (!IsDotName(found.cFileName)) entries->Append(NewEntryFromFind(found, directory, subdirState));
            // Checked after each entry, so that a huge directory is given up as a whole rather
            // than returned in part.
            if (IsMemoryLow()) {
                DeleteDirEntryVector(entries);
                entries = nullptr;
                FindClose(search);
                ReportError(kFsOpReadDirectory, kFileErrNotEnoughMemory);
                SetTaskError(kErrNoMemoryWhileReading);
                break;
            }
            bool more = false;
            ok = RetrySystemCall(drive, kFsOpReadDirectory, kErrDirectoryUnreadable, [&] {
                more = FindNextFileA(search, &found) != 0;
                // Reaching the end is the normal outcome and counts as success; more then stays
                // false and ends the loop. The last error has to be read directly after
                // FindNextFileA.
                return more || GetLastError() == ERROR_NO_MORE_FILES;
            });
            if (!ok) {
                DeleteDirEntryVector(entries);
                entries = nullptr;
                FindClose(search);
                break;
            }
            if (!more) {
                FindClose(search);
                break;
            }
        }
        if (entries != nullptr) {
            // A readable directory shows that the drive answers, so FetchVolumeInfo may try again
            // after an earlier failure had barred it.
            volumeInfoAllowed_ = 1;
            entries->Sort();
            SetTaskError(kErrNone);
        }
    }
    drive.Release();
    directory.Release();
    return entries;
}

// Looks up one entry by its path below the root. The caller owns the result; null comes with
// kErrEntryNotFound, or with kErrOtherNameForm when something was found under a different name.
DirEntry* NativeFileSystem::GetEntry(const FileNameString& path) {
    if (ShowBusyText()) {
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    FileNameString full = FullPath(path);
    // A missing entry, the usual case before a copy or an extraction, is
    // known without a directory search.
    bool absent = false;
    // An empty path is the drive root, which has no entry of its own to find, so both the query
    // and the search are skipped and it ends as not found.
    if (!path.IsEmpty()) QueryAttributes(full.CStr(), &absent);
    WIN32_FIND_DATAA found;
    HANDLE search = path.IsEmpty() || absent ? INVALID_HANDLE_VALUE : FindFirstFileA(full.CStr(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        full.Release();
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    // One match is all that is needed; the found data stays valid after the handle is closed.
    FindClose(search);
    FileNameString asked = GetNamePartOfFileName(path);
    FileNameString foundName;
    foundName.InitCStr(found.cFileName, caseMode_);
    DirEntry* entry = nullptr;
    // The system also finds a file by its short name. Asked for "PROGRA~1" it may return "Program
    // Files", which must not pass for an entry of the requested name.
    if (FileNameString::Compare(asked, foundName) != 0) {
        // The path named the entry through its other name form.
        SetTaskError(kErrOtherNameForm);
    } else {
        FileNameString directory = GetDirPartOfFileName(full);
        entry = NewEntryFromFind(found, directory, WantsSubdirState() ? kSubdirsUnknown : kSubdirsNone);
        directory.Release();
        SetTaskError(kErrNone);
    }
    foundName.Release();
    asked.Release();
    full.Release();
    return entry;
}

// An existing directory is refused with its own error. A file of the same name is not caught here
// and makes the system call fail instead.
int NativeFileSystem::CreateDirectory(const FileNameString& path) {
    DirEntry* existing = GetEntry(path);
    bool isDirectory = existing != nullptr && existing->IsDirectory();
    delete existing;
    if (isDirectory) {
        SetTaskError(kErrDirectoryExists);
        return 0;
    }
    // GetEntry has left an error behind in the usual case that nothing exists yet, and it must not
    // look like the result of the creation.
    SetTaskError(kErrNone);
    FileNameString full = FullPath(path);
    ShortNameGuard guard;
    // A positive result lets the operation go on, and Restore then has to follow whether it worked
    // or not. Zero gives up without a report; a negative result is a failure of the guard itself
    // and is reported.
    int way = guard.Protect(full, nullptr, caseMode_);
    bool ok = false;
    if (way > 0) {
        RcString drive = DrivePath();
        ok = RetrySystemCall(drive, kFsOpCreateDirectory, kErrCreateDirectoryFailed,
                             [&] { return ::CreateDirectoryA(full.CStr(), nullptr) != 0; });
        drive.Release();
        guard.Restore();
    } else {
        if (way < 0) ReportError(kFsOpCreateDirectory, static_cast<int>(guard.FailureError()));
        SetTaskError(kErrCreateDirectoryFailed);
    }
    full.Release();
    return ok ? 1 : 0;
}

int NativeFileSystem::RemoveDirectory(const FileNameString& path) {
    // A directory that is current anywhere in the process cannot be removed.
    char root[4] = {rootPath_.CStr()[0], ':', '\\', 0};
    SetCurrentDirectoryA(root);
    FileNameString full = FullPath(path);
    DWORD oldAttributes = GetFileAttributesA(full.CStr());
    // The read-only attribute would make the removal fail. Since cleared can be true only when the
    // masked attributes are not zero, they can be put back below without AttributesForSystem.
    bool cleared = oldAttributes != INVALID_FILE_ATTRIBUTES && (oldAttributes & kEntryAttributeMask) != 0 &&
                   SetFileAttributesA(full.CStr(), FILE_ATTRIBUTE_NORMAL);
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpDeleteDirectory, kErrRemoveDirectoryFailed,
                              [&] { return ::RemoveDirectoryA(full.CStr()) != 0; });
    drive.Release();
    // The directory stays: it keeps the attributes it had.
    if (!ok && cleared) SetFileAttributesA(full.CStr(), oldAttributes & kEntryAttributeMask);
    full.Release();
    return ok ? 1 : 0;
}

// The common core of renames and moves. With protect at 0 the guard is not asked and the move goes
// ahead directly.
int NativeFileSystem::MoveProtected(const FileNameString& oldPath, const FileNameString& newPath, int operation,
                                    int protect) {
    FileNameString fullOld = FullPath(oldPath);
    FileNameString fullNew = FullPath(newPath);
    // Only the letter case changes (possible only where names are compared
    // without case).
    const bool caseOnly = !fullOld.RcString::Equals(fullNew) && FileNameString::Equals(fullOld, fullNew);
    ShortNameGuard guard;
    int way = protect ? guard.Protect(fullNew, &fullOld, caseMode_) : 1;
    bool ok = false;
    if (way > 0) {
        RcString drive = DrivePath();
        ok = RetrySystemCall(drive, operation, kErrMoveFailed, [&] {
            // The helper leaves its reason in the last error, just as a plain move does, so both
            // branches look the same to RetrySystemCall.
            if (caseOnly) return MoveChangingLetterCase(fullOld.CStr(), fullNew.CStr());
            return g_NativeFileCalls.moveFile(fullOld.CStr(), fullNew.CStr()) != 0;
        });
        drive.Release();
        guard.Restore();
    } else {
        if (way < 0) ReportError(operation, static_cast<int>(guard.FailureError()));
        SetTaskError(kErrMoveFailed);
    }
    fullNew.Release();
    fullOld.Release();
    return ok ? 1 : 0;
}

// Directories need no way of their own, because MoveFileA renames them as it does files.
int NativeFileSystem::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                                  const FileNameString& newName) {
    return RenameFile(directory, oldName, newName);
}

int NativeFileSystem::RenameFile(const FileNameString& directory, const FileNameString& oldName,
                                 const FileNameString& newName) {
    // An empty directory gives "\name", which FullPath completes to "C:\name".
    FileNameString withSlash = FileNameString::Join(directory, "\\");
    FileNameString oldPath = FileNameString::Join(withSlash, static_cast<const RcString&>(oldName));
    FileNameString newPath = FileNameString::Join(withSlash, static_cast<const RcString&>(newName));
    // Probing callers (report mode 0) must not be asked about aliases.
    int result = MoveProtected(oldPath, newPath, kFsOpRenameEntry, errorReportMode_ != kReportNothing);
    newPath.Release();
    oldPath.Release();
    withSlash.Release();
    return result;
}

int NativeFileSystem::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    return MoveProtected(oldPath, newPath, kFsOpMoveFile, 1);
}

// Label and free space are cleared together, so that no other task sees one without the other. The
// string is deleted only after it has been detached and the section left.
void NativeFileSystem::DropVolumeInfo() {
    EnterNoSwitch();
    RcString* label = cachedLabel_;
    cachedLabel_ = nullptr;
    cachedFreeSpace_ = -1;
    LeaveNoSwitch();
    DeleteString(label);
}

// Unlike DropVolumeInfo this also lifts the bar that a failed fetch has set, and raises the volume
// generation.
void NativeFileSystem::InvalidateVolumeInfo() {
    EnterNoSwitch();
    volumeInfoAllowed_ = 1;
    RcString* label = cachedLabel_;
    cachedLabel_ = nullptr;
    cachedFreeSpace_ = -1;
    DeleteString(label);
    RaiseVolumeGeneration();
    LeaveNoSwitch();
    SetTaskError(kErrNone);
}

// Does nothing once a label is cached. After a failure volumeInfoAllowed_ keeps it from asking
// again on each repaint, until ReadDirectory succeeds or InvalidateVolumeInfo is called.
void NativeFileSystem::FetchVolumeInfo() {
    if (!volumeInfoAllowed_ || cachedLabel_ != nullptr) return;
    // Painting a drive list never asks the user.
    int32_t savedMode = errorReportMode_;
    errorReportMode_ = kReportNothing;
    RcString label = GetVolumeLabel();
    // Neither call returns its failure as a distinct value: an empty label and a free space of 0
    // are both possible results. The task error has to be taken after each one.
    int32_t error = TakeTaskError(1);
    uint64_t freeSpace = 0;
    if (error == kErrNone) {
        freeSpace = GetSpace(kSpaceFree);
        error = TakeTaskError(1);
    }
    if (error != kErrNone) {
        DropVolumeInfo();
        volumeInfoAllowed_ = 0;
    } else {
        RcString decorated;
        if (label.IsEmpty()) {
            // Even a volume without a label gets a text, so a non-null cachedLabel_ always means
            // that the figures have been read.
            decorated.InitCopy(GetText(kTextNoLabel));
        } else {
            decorated = Concat3(GetText(kTextLabelOpen), label, GetText(kTextLabelClose));
        }
        DeleteString(cachedLabel_);
        cachedLabel_ = NewStringCopy(decorated);
        cachedFreeSpace_ = static_cast<int64_t>(freeSpace);
        decorated.Release();
    }
    label.Release();
    errorReportMode_ = savedMode;
}

// Builds the line from the kind code as its first character, then the drive letter and colon, free
// space, label and network name. The code is a raw character, which is why GetDriveKindCode must
// not give 0 for a drive.
RcString NativeFileSystem::GetDisplayName() {
    int32_t kind = GetDriveKindCode();
    char head[4] = {static_cast<char>(kind), rootPath_.CStr()[0], ':', 0};
    RcString text;
    text.InitCStr(head);
    bool showSpace = false;
    if (!IsWatched() && kind != kDriveKindCdRom) {
        // Without an open listing the figures would go stale unseen.
        if (listings_.Count() == 0) {
            DropVolumeInfo();
        } else {
            FetchVolumeInfo();
            showSpace = cachedLabel_ != nullptr;
        }
    } else {
        FetchVolumeInfo();
        showSpace = cachedLabel_ != nullptr;
    }
    if (showSpace) {
        // The free space is set together with the label, so the -1 for "no figure" does not reach
        // this cast.
        RcString size = FormatSizeText(6, static_cast<uint64_t>(cachedFreeSpace_));
        AppendStr(text, size);
        AppendStr(text, *cachedLabel_);
        size.Release();
    }
    if (!IsWatched() && kind != kDriveKindCdRom && driveNumber_ != 0) {
        RcString network = GetDriveNetworkName(driveNumber_ - 1);
        if (!network.IsEmpty()) {
            AppendStr(text, GetText(kTextNetworkArrow));
            AppendStr(text, network);
        }
        network.Release();
    }
    return text;
}

RcString NativeFileSystem::GetDescription() {
    int textId;
    switch (GetDriveKindCode()) {
    case kDriveKindRemovable: textId = kTextKindRemovable; break;
    case kDriveKindNetwork: textId = kTextKindNetwork; break;
    case kDriveKindRamDisk: textId = kTextKindRamDisk; break;
    case kDriveKindCdRom: textId = kTextKindCdRom; break;
    default: textId = kTextKindDrive; break;
    }
    RcString text = ConcatStr(GetText(textId), GetText(kTextDescriptionRoot));
    AppendShortenedPath(text, rootPath_, kFsMessagePathWidth);
    RcString label = GetVolumeLabel();
    // A label that could not be read is shown as no label, and its error must not be mistaken for
    // one of the space queries below.
    SetTaskError(kErrNone);
    if (label.IsEmpty()) {
        AppendStr(text, GetText(kTextDescriptionNoLabel));
    } else {
        AppendStr(text, GetText(kTextDescriptionLabel));
        AppendStr(text, label);
    }
    label.Release();
    // The figures are only shown when they can be read; nobody is asked.
    int32_t savedMode = errorReportMode_;
    errorReportMode_ = kReportNothing;
    uint64_t freeSpace = GetSpace(kSpaceFree);
    int32_t error = TakeTaskError(1);
    // The total is asked only after the free space could be read. If either fails, both figures
    // are left out.
    uint64_t totalSpace = error == kErrNone ? GetSpace(kSpaceTotal) : 0;
    if (error == kErrNone) error = TakeTaskError(1);
    errorReportMode_ = savedMode;
    if (error == kErrNone) {
        RcString freeText = FormatSizeText(1, freeSpace);
        RcString totalText = FormatSizeText(1, totalSpace);
        AppendStr(text, GetText(kTextDescriptionFree));
        AppendStr(text, freeText);
        AppendStr(text, GetText(kTextDescriptionTotal));
        AppendStr(text, totalText);
        totalText.Release();
        freeText.Release();
    }
    // The description counts as a success even when parts of it could not be read.
    SetTaskError(kErrNone);
    return text;
}

// Returns the attributes as the system gives them, without kEntryAttributeMask, or -1 on failure.
int32_t NativeFileSystem::GetAttributes(const FileNameString& path) {
    FileNameString full = FullPath(path);
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpGetAttributes, kErrAttributesFailed, [&] {
        attributes = GetFileAttributesA(full.CStr());
        return attributes != INVALID_FILE_ATTRIBUTES;
    });
    drive.Release();
    full.Release();
    return ok ? static_cast<int32_t>(attributes) : -1;
}

// The hint chooses only which operation an error report names: -1 opening, 0 setting attributes,
// anything else deleting. Returns the masked attributes, or 255 on failure.
int32_t NativeFileSystem::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    int operation = hint == -1 ? kFsOpOpenFile : hint == 0 ? kFsOpSetAttributes : kFsOpDeleteFile;
    int32_t masked = attributes & kEntryAttributeMask;
    FileNameString full = FullPath(path);
    // An entry that has these attributes already, and none of the others
    // that SetFileAttributesA would clear, is left alone: the call would
    // change nothing but costs a write of the directory entry.
    constexpr DWORD kSettableAttributes = kEntryAttributeMask | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD current = GetFileAttributesA(full.CStr());
    // On a drive that keeps no cleared archive bit, a call that would only
    // clear it changes nothing either.
    const DWORD ignored = archiveBitKept_ == 0 ? FILE_ATTRIBUTE_ARCHIVE : 0;
    // INVALID_FILE_ATTRIBUTES has all bits set and must not be compared. After a failed query the
    // real call is made, and its error is the one that gets reported.
    if (current != INVALID_FILE_ATTRIBUTES &&
        (current & kSettableAttributes & ~ignored) == (static_cast<DWORD>(masked) & ~ignored)) {
        full.Release();
        SetTaskError(kErrNone);
        return masked;
    }
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, operation, kErrAttributesFailed, [&] {
        return SetFileAttributesA(full.CStr(), AttributesForSystem(static_cast<DWORD>(masked))) != 0;
    });
    drive.Release();
    // The first call that clears the bit of a file shows whether it stays clear.
    if (ok && archiveBitKept_ < 0 && current != INVALID_FILE_ATTRIBUTES && (current & FILE_ATTRIBUTE_ARCHIVE) &&
        !(current & FILE_ATTRIBUTE_DIRECTORY) && !(masked & FILE_ATTRIBUTE_ARCHIVE)) {
        // Only a file that had the bit and was asked to lose it proves anything. If the bit is
        // still there, archiveBitKept_ becomes 0, otherwise 1. A failed query leaves it at -1, so
        // a later call tries again.
        const DWORD after = GetFileAttributesA(full.CStr());
        if (after != INVALID_FILE_ATTRIBUTES) archiveBitKept_ = (after & FILE_ATTRIBUTE_ARCHIVE) ? 0 : 1;
    }
    full.Release();
    return ok ? masked : 255;
}

namespace {

// The shell's delete with undo; true only when it ran to its end.
bool SendToRecycleBin(const FileNameString& full) {
    // Holds a path of up to 259 characters plus two terminators. DeleteFile checks that length
    // before calling.
    char from[MAX_PATH + 1];
    memcpy(from, full.CStr(), static_cast<size_t>(full.GetLength()));
    from[full.GetLength()] = 0;
    // The shell reads a list of names here that ends with an empty one, so a second NUL has to
    // follow the first.
    from[full.GetLength() + 1] = 0;
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    // No system box either: the caller asks.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    // A return value of 0 alone is not enough, because an aborted operation can also end with it.
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

}  // namespace

// A recycle value of 1 uses the bin, 2 follows UseRecycleBinDefault, and anything else deletes for
// good.
int NativeFileSystem::DeleteFile(const FileNameString& path, int recycle) {
    FileNameString full = FullPath(path);
    DWORD oldAttributes = GetFileAttributesA(full.CStr());
    // A read-only file could not be deleted otherwise. The flag remembers that something was
    // really changed, so only then are the old attributes put back.
    bool cleared = oldAttributes != INVALID_FILE_ATTRIBUTES && (oldAttributes & kEntryAttributeMask) != 0 &&
                   SetFileAttributesA(full.CStr(), FILE_ATTRIBUTE_NORMAL);
    bool toRecycleBin = recycle == 1 || (recycle == 2 && UseRecycleBinDefault != 0);
    if (toRecycleBin) {
        // A file the bin does not take stays: deleting it for good is the
        // caller's question, never a silent fallback.
        const bool recycled = full.GetLength() <= MAX_PATH - 1 && SendToRecycleBin(full);
        if (!recycled && cleared) SetFileAttributesA(full.CStr(), AttributesForSystem(oldAttributes));
        full.Release();
        SetTaskError(recycled ? kErrNone : kErrRecycleBinRefused);
        return recycled ? 1 : 0;
    }
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpDeleteFile, kErrDeleteFileFailed,
                              [&] { return ::DeleteFileA(full.CStr()) != 0; });
    drive.Release();
    // A file that stays keeps its protection.
    if (!ok && cleared) SetFileAttributesA(full.CStr(), AttributesForSystem(oldAttributes));
    full.Release();
    return ok ? 1 : 0;
}

// Gives 0 on failure, which a full drive gives as well, so a caller has to look at the task error
// to tell them apart. Any value other than kSpaceFree asks for the total.
uint64_t NativeFileSystem::GetSpace(int which) {
    char root[4] = {rootPath_.CStr()[0], ':', '\\', 0};
    uint64_t result = 0;
    // False only for a network drive on Windows 95.
    bool useEx = !RunsOnWindows95() || GetDriveKindCode() != kDriveKindNetwork;
    RcString drive = DrivePath();
    RetrySystemCall(drive, kFsOpGetCapacity, kErrCapacityUnknown, [&] {
        uint64_t available, total;
        if (!QueryDriveSpace(root, useEx, &available, &total)) return false;
        result = which == kSpaceFree ? available : total;
        return true;
    });
    drive.Release();
    return result;
}

// Answers whether the directory holds a subdirectory or a file whose name IsContainerNameEntry
// accepts. The first pass is a quick one for directories; only when it finds none does the second
// go through all entries.
int NativeFileSystem::HasSubdirsUncached(const FileNameString& path) {
    if (ShowBusyText()) {
        SetTaskError(kErrDirectoryUnreadable);
        return 0;
    }
    if (!WantsSubdirState()) return 0;
    FileNameString directory = FullPath(path);
    RcString pattern = ConcatStr(directory, GetText(kTextAllFilesPattern));
    directory.Release();
    int result = 0;
    WIN32_FIND_DATAA found;
    if (RunsOnWindows95()) {
        RcString oemPattern;
        oemPattern.InitCopy(pattern);
        // The Windows 95 helper is given the OEM character set, so a copy is converted and the
        // ANSI pattern is kept for the second pass.
        oemPattern.AnsiToOem();
        result = HasSubDirs(oemPattern.CStr()) != 0 ? 1 : 0;
        oemPattern.Release();
    } else {
        HANDLE search = FindFirstPreferringDirectories(pattern.CStr(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // Limiting to directories is only advice to the file system.
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotName(found.cFileName)) {
                    result = 1;
                    break;
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    if (result == 0) {
        HANDLE search = FindFirstFileA(pattern.CStr(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                bool isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (isDirectory) {
                    // The dot entries are directories too, but every subdirectory has them, so
                    // they do not count.
                    result = IsDotName(found.cFileName) ? 0 : 1;
                } else {
                    RcString name;
                    name.InitCStr(found.cFileName);
                    result = IsContainerNameEntry(name) ? 1 : 0;
                    name.Release();
                }
                if (result) break;
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    pattern.Release();
    return result;
}

// The first two options switch the state off and the last one switches it on. With all bits clear,
// watched and network drives want it and the others do not.
int NativeFileSystem::WantsSubdirState() {
    int32_t options = g_NumericSettings[kSettingsWordSecondOptions];
    if (IsWatched()) return (options & kSettingNoSubdirsWatched) == 0 ? 1 : 0;
    if (GetDriveKindCode() == kDriveKindNetwork) return (options & kSettingNoSubdirsNetwork) == 0 ? 1 : 0;
    return (options & kSettingSubdirsOther) != 0 ? 1 : 0;
}

int NativeFileSystem::SetVolumeLabel(const RcString& label) {
    char root[4] = {rootPath_.CStr()[0], ':', '\\', 0};
    RcString drive = DrivePath();
    bool ok = RetrySystemCall(drive, kFsOpSetLabel, kErrLabelFailed, [&] {
        // SetVolumeLabelA removes the label when it is given a null pointer, so an empty label
        // means removal.
        return ::SetVolumeLabelA(root, label.IsEmpty() ? nullptr : label.CStr()) != 0;
    });
    drive.Release();
    return ok ? 1 : 0;
}

// A failure gives an empty string, just as a volume without a label does. The task error tells
// them apart: FetchVolumeInfo takes it, GetDescription discards it.
RcString NativeFileSystem::GetVolumeLabel() {
    char root[4] = {rootPath_.CStr()[0], ':', '\\', 0};
    char label[MAX_PATH + 1] = {};
    RcString drive = DrivePath();
    // A failure leaves the question's code: there is no code of its own.
    bool ok = RetrySystemCall(drive, kFsOpAccessDrive, kErrRetryCancelled, [&] {
        return GetVolumeInformationA(root, label, sizeof(label), nullptr, nullptr, nullptr, nullptr, 0) != 0;
    });
    drive.Release();
    // A failed call may have left something in the buffer, which must not be shown as a label.
    if (!ok) label[0] = 0;
    return FormatVolumeLabelText(label);
}
