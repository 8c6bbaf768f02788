/*
 * Keeps directories and the file names found in them as records in a vector sorted by path. Each
 * record owns its path and a sorted set of name copies, and the list owns its records. The add
 * functions search before they insert, so a path or name already present is not added twice. Those
 * searches depend on the sort order, which is why a rename that changes paths ends with a sort.
 */
#include "windows/search/found_directory.h"

#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/char_tables.h"
#include "windows/search/found_path_rules.h"

namespace {

FileNameString* NewNameCopy(const FileNameString& name) {
    auto* copy = new FileNameString;
    copy->InitCopy(name);
    return copy;
}

void DeleteName(void* element) {
    auto* name = static_cast<FileNameString*>(element);
    name->Release();
    delete name;
}

void DeleteFoundDirectory(void* element) { delete static_cast<FoundDirectory*>(element); }

// Adapts the typed key comparison to the vector's untyped search. It must order paths exactly as
// CompareFoundDirectories does, or a search would miss records that are there.
int SearchFoundKey(const void* element, const void* key) {
    return CompareFoundDirectoryKey(element, static_cast<const FileNameString*>(key));
}

bool SameCharsAnyCase(const char* a, const char* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (ToUpperChar(uint8_t(a[i])) != ToUpperChar(uint8_t(b[i]))) return false;
    return true;
}

bool SameBytes(const char* a, const char* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The parent directory's path of a record (its case rule kept).
FileNameString ParentOf(const FileNameString& path) {
    return GetFileNameSubstring(path, 0, FoundParentLength(path.text, path.length));
}

}  // namespace

FoundDirectory::FoundDirectory(const FileNameString& directoryPath) {
    path.InitCopy(directoryPath);
    names.Init(0, CompareFileNames, 0);
}

FoundDirectory::~FoundDirectory() {
    // The vector holds plain pointers, so the name copies have to be deleted one by one here.
    ClearVectorWith(&names, DeleteName);
    path.Release();
}

bool FoundDirectory::AddName(const FileNameString& name) {
    if (HoldsName(name)) return false;
    // A copy is stored, so the caller keeps ownership of its own string. A false result means the
    // name was already held and nothing changed.
    names.Insert(NewNameCopy(name));
    return true;
}

bool FoundDirectory::HoldsName(const FileNameString& name) const { return names.FindEqual(&name) != nullptr; }

int CompareFoundDirectories(const void* a, const void* b, uint32_t) {
    return FileNameString::Compare(static_cast<const FoundDirectory*>(a)->path,
                                   static_cast<const FoundDirectory*>(b)->path);
}

int CompareFoundDirectoryKey(const void* element, const FileNameString* key) {
    return FileNameString::Compare(static_cast<const FoundDirectory*>(element)->path, *key);
}

SortedVector* NewFoundDirectoryList() {
    auto* list = new SortedVector;
    list->Init(0, CompareFoundDirectories, 0);
    return list;
}

void ClearFoundDirectoryVector(SortedVector* list) { ClearVectorWith(list, DeleteFoundDirectory); }

void FreeFoundDirectoryList(void* list) {
    if (!list) return;
    auto* vector = static_cast<SortedVector*>(list);
    ClearFoundDirectoryVector(vector);
    delete vector;
}

FoundDirectory* FindFoundDirectory(const SortedVector& list, const FileNameString& path) {
    return static_cast<FoundDirectory*>(list.Search(SearchFoundKey, &path));
}

// Returns the existing record for a known path, so names can be added to it without a check. The
// record stays owned by the list.
FoundDirectory* AddFoundDirectory(SortedVector* list, const FileNameString& path) {
    if (FoundDirectory* found = FindFoundDirectory(*list, path)) return found;
    auto* record = new FoundDirectory(path);
    list->Insert(record);
    return record;
}

void CompleteFoundList(SortedVector* list) {
    // Records before the index are joined to the start directory already. A
    // parent sorts before its child (it is a prefix of it), so the records a
    // climb inserts land before the one it started from.
    int32_t index = 1;
    while (index < list->Count()) {
        auto* record = static_cast<FoundDirectory*>(list->GetAt(index));
        int32_t inserted = 0;
        FileNameString parent = ParentOf(record->path);
        while (!FindFoundDirectory(*list, parent)) {
            list->Insert(new FoundDirectory(parent));
            ++inserted;
            FileNameString above = ParentOf(parent);
            // The root is its own parent: an inserted root ends the climb.
            parent.Release();
            parent = above;
        }
        parent.Release();
        index += inserted + 1;
    }
}

bool RenameFoundPaths(SortedVector* list, const FileNameString& oldPath, const FileNameString& newPath) {
    // Letter case counts only if the old path, the new path and the record's path are all case
    // sensitive; otherwise the prefix is compared without regard to case.
    const bool exact = oldPath.caseMode == kCaseSensitive && newPath.caseMode == kCaseSensitive;
    bool changed = false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto* record = static_cast<FoundDirectory*>(list->GetAt(i));
        FileNameString& path = record->path;
        if (!FoundPathIsAtOrBelow(path.text, path.length, oldPath.text, oldPath.length,
                                  exact && path.caseMode == kCaseSensitive ? SameBytes : SameCharsAnyCase))
            continue;
        // Renaming \a to \new turns \a\x into \new\x: the first two characters go and \x is kept.
        // For the renamed directory itself the rest is empty. The rest is taken before the old
        // path is released.
        AutoString rest(path.Mid(oldPath.length, path.length));
        FileNameString renamed = FileNameString::Join(newPath, rest.Get());
        path.Release();
        path = renamed;
        changed = true;
    }
    // Sorting waits until the loop is over, since moving records during it could make the index
    // skip one or visit it twice.
    if (changed) list->Sort();
    return changed;
}

SortedVector* CopyFoundDirectoryList(const SortedVector& list) {
    SortedVector* copy = NewFoundDirectoryList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* record = static_cast<const FoundDirectory*>(list.GetAt(i));
        auto* twin = new FoundDirectory(record->path);
        for (int32_t n = 0; n < record->names.Count(); ++n)
            twin->names.Append(NewNameCopy(*static_cast<const FileNameString*>(record->names.GetAt(n))));
        copy->Append(twin);
    }
    return copy;
}
