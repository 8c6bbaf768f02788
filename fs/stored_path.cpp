// FileSystem::NormalizePath: a path in the form the file system stores it
// (its case and long names), taken from the cached listings as far as they
// reach and from the entries of the file system below that.
#include <windows.h>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"

namespace {

bool HasWildcard(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '*' || text[i] == '?') return true;
    }
    return false;
}

// The end of the component that starts at start (a '\' or the first
// character of a path without one).
int32_t ComponentEnd(const FileNameString& path, int32_t start) {
    int32_t end = start + 1;
    while (end < path.GetLength() && path.CStr()[end] != '\\') ++end;
    return end;
}

// The stored name of the last component through the system's own search,
// which also finds a name by its 8.3 alias. False when it finds nothing.
bool FindStoredName(const RcString& rootPath, const FileNameString& path, int32_t end, char* name) {
    // A search pattern would find whatever it matches, not the entry asked for.
    if (HasWildcard(path.CStr(), end)) return false;
    const int32_t length = rootPath.GetLength() + end;
    if (length >= MAX_PATH) return false;
    char full[MAX_PATH];
    memcpy(full, rootPath.CStr(), size_t(rootPath.GetLength()));
    memcpy(full + rootPath.GetLength(), path.CStr(), size_t(end));
    full[length] = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(full, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    lstrcpynA(name, found.cFileName, MAX_PATH);
    return name[0] != 0;
}

// The stored name of the component at [start, end) of path (a leading
// '\\' left out) in listing, copied to name; false when the listing lacks it.
bool FindListedName(DirListingCache* listing, const FileNameString& path, int32_t start, int32_t end,
                    char* name) {
    if (path.CStr()[start] == '\\') ++start;
    FileNameString component = GetFileNameSubstring(path, start, end - start);
    // The reference keeps the listing while this task waits for its lock.
    listing->AddRef();
    listing->lock.LockRecursive();
    const DirEntry* entry = listing->FindEntry(component);
    const bool found = entry && entry->name.GetLength() < MAX_PATH;
    if (found) lstrcpynA(name, entry->name.CStr(), MAX_PATH);
    listing->ReleaseAndUnlock();
    component.Release();
    return found;
}

// Whether the component at [start, end) (a leading '\\' left out) can name
// only an entry spelled like it.
bool IsNewListedName(const FileNameString& path, int32_t start, int32_t end) {
    if (path.CStr()[start] == '\\') ++start;
    return !HasWildcard(path.CStr() + start, end - start) && !MayNameOtherEntry(path.CStr() + start, end - start);
}

void Append(FileNameString* result, const char* text) {
    FileNameString joined = FileNameString::Join(*result, text);
    result->Release();
    *result = joined;
}

}  // namespace

FileNameString FileSystem::NormalizePath(const FileNameString& path, int allowMissing, int mapped) {
    FileNameString result;
    result.InitCStr("", caseMode_);

    // The longest leading part of the path whose listing is cached.
    DirListingCache* cached = nullptr;
    FileNameString part;
    part.InitCopy(path);
    for (;;) {
        cached = static_cast<DirListingCache*>(listings_.Search(CompareCachePathKey, &part));
        if (cached || part.IsEmpty()) break;
        FileNameString parent = GetDirPartOfFileName(part);
        part.Release();
        part = parent;
    }
    int32_t done = cached ? part.GetLength() : 0;
    part.Release();

    if (cached) {
        FileNameString known;
        if (mapped) {
            FileNameString empty;
            empty.InitCStr("", caseMode_);
            FileNameString prefix = MapToStoragePath(empty);
            known = GetFileNameSubstring(cached->GetPath(), prefix.GetLength(),
                                         cached->GetPath().GetLength() - prefix.GetLength());
            prefix.Release();
            empty.Release();
        } else {
            // The reference keeps the listing while this task waits for its
            // lock; a rename changes the path only under that lock.
            cached->AddRef();
            cached->lock.LockRecursive();
            known = cached->GetPathFor(this);
            cached->ReleaseAndUnlock();
        }
        result.Release();
        result.Init(known, caseMode_);
        known.Release();
    }

    int32_t code = kErrNone;
    int32_t start = done;
    while (start < path.GetLength()) {
        const int32_t end = ComponentEnd(path, start);
        // The entry right below the cached listing is spelled as the listing
        // has it, so that opening a listed file asks the storage nothing;
        // what the listing lacks (a new file, an alias) is asked for.
        if (start == done && cached && !cached->IsMissing()) {
            char listedName[MAX_PATH];
            if (FindListedName(cached, path, start, end, listedName)) {
                Append(&result, "\\");
                Append(&result, listedName);
                start = end;
                continue;
            }
            // A new name for the last component: a watched drive's listing
            // holds every entry of its directory, so a name it lacks that
            // cannot be another spelling of a stored one is missing, and is
            // kept as given without asking the storage (which under Wine
            // reads the whole directory in search of another case of it).
            if (allowMissing && end == path.GetLength() && IsWatched() && IsNewListedName(path, start, end)) break;
        }
        FileNameString prefix = GetFileNameSubstring(path, 0, end);
        SetTaskError(kErrNone);
        DirEntry* entry = GetEntry(prefix);
        const int32_t missing = entry ? kErrNone : TakeTaskError(1);
        bool found = false;
        if (entry) {
            Append(&result, "\\");
            Append(&result, entry->name.CStr());
            delete entry;
            found = true;
        } else if (missing == kErrOtherNameForm && !allowMissing) {
            char name[MAX_PATH];
            if (FindStoredName(rootPath_, path, end, name)) {
                Append(&result, "\\");
                Append(&result, name);
                found = true;
            } else {
                code = kErrOtherNameForm;
            }
        }
        prefix.Release();
        if (!found) break;
        start = end;
    }

    if (start < path.GetLength()) {
        FileNameString rest = GetFileNameSubstring(path, start, path.GetLength() - start);
        Append(&result, rest.CStr());
        rest.Release();
    }
    result.SetCaseMode(caseMode_);
    SetTaskError(code);
    return result;
}
