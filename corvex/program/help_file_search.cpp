/*
 * Walks a directory tree depth first, with SearchDirectory, VisitEntry and EnterDirectory calling
 * each other on one shared Walk. Files with a help extension go to the offered callback, and a
 * directory goes to finished once its entries are done. When goOn returns false, ended stays set
 * and each level closes its find handle and returns without further callbacks.
 */
#include "corvex/program/help_file_search.h"

#include <cstring>

#include "fs/listing/directory_identity.h"

namespace {

// Each level adds a name and a '\' to the path, so MAX_PATH bounds the depth.
constexpr int kMaxDepth = MAX_PATH / 2;
constexpr char kAllEntries[] = "*.*";

struct Walk {
    const HelpFileSearchCalls* calls;
    // Used as a stack: the entries below depth are the directories the walk is in now, starting
    // with the root.
    WalkIdentity inside[kMaxDepth];  // the identities of the directories entered
    int depth;
    bool ended;
};

// directory + name (+ tail) into out when it fits; directory ends with '\'.
bool JoinPath(char* out, const char* directory, const char* name, const char* tail) {
    size_t used = strlen(directory);
    size_t nameLength = strlen(name);
    size_t tailLength = strlen(tail);
    // The >= leaves room for the NUL, so a joined path has at most MAX_PATH - 1 = 259 characters.
    if (used + nameLength + tailLength >= MAX_PATH) return false;
    memcpy(out, directory, used);
    memcpy(out + used, name, nameLength);
    memcpy(out + used + nameLength, tail, tailLength + 1);
    return true;
}

// Compares only with the directories on the current path, not with all those visited, which is
// enough to stop a link that leads back up.
bool IsAncestor(const Walk& walk, const WalkIdentity& identity) {
    for (int level = 0; level < walk.depth; ++level)
        if (SameWalkIdentity(walk.inside[level], identity)) return true;
    return false;
}

void SearchDirectory(Walk* walk, const char* directory);

void EnterDirectory(Walk* walk, const char* directory, const char* name) {
    char path[MAX_PATH];
    if (walk->depth >= kMaxDepth || !JoinPath(path, directory, name, "\\")) return;
    WalkIdentity identity = ReadDirectoryIdentity(path);
    if (IsAncestor(*walk, identity)) return;
    // The push here and the pop after the search must stay paired, or finished directories would
    // count as ancestors.
    walk->inside[walk->depth++] = identity;
    SearchDirectory(walk, path);
    --walk->depth;
}

void VisitEntry(Walk* walk, const char* directory, const WIN32_FIND_DATAA& entry) {
    if (entry.cFileName[0] == '.') return;
    bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A directory with a help extension is neither offered nor entered.
    if (HasHelpFileExtension(entry.cFileName)) {
        char path[MAX_PATH];
        if (!isDirectory && JoinPath(path, directory, entry.cFileName, ""))
            walk->calls->offered(walk->calls->context, path);
        return;
    }
    if (isDirectory && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        EnterDirectory(walk, directory, entry.cFileName);
}

// directory ends with '\'.
void SearchDirectory(Walk* walk, const char* directory) {
    char pattern[MAX_PATH];
    // The pattern needs three more characters, so a directory path of more than 256 is passed over
    // without a finished call, as is one that cannot be listed.
    if (!JoinPath(pattern, directory, kAllEntries, "")) return;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        VisitEntry(walk, directory, entry);
        if (!walk->ended && !walk->calls->goOn(walk->calls->context)) walk->ended = true;
    } while (!walk->ended && FindNextFileA(find, &entry));
    FindClose(find);
    if (!walk->ended) walk->calls->finished(walk->calls->context, directory);
}

}  // namespace

bool HasHelpFileExtension(const char* name) {
    // The comparison starts after the first dot, so "EDITOR.HLP" counts but "A.B.HLP" does not, as
    // its rest is "B.HLP".
    const char* dot = strchr(name, '.');
    return dot && (lstrcmpiA(dot + 1, "HLP") == 0 || lstrcmpiA(dot + 1, "MVB") == 0);
}

bool SearchHelpFiles(const char* root, const HelpFileSearchCalls& calls) {
    Walk walk = {};
    walk.calls = &calls;
    char start[MAX_PATH];
    size_t length = strlen(root);
    // "C:\" stays as it is, "C:\HELP" gets a backslash, and an empty root becomes "\".
    const char* tail = length && root[length - 1] == '\\' ? "" : "\\";
    if (!JoinPath(start, root, "", tail)) return true;
    walk.inside[walk.depth++] = ReadDirectoryIdentity(start);
    SearchDirectory(&walk, start);
    return !walk.ended;
}
