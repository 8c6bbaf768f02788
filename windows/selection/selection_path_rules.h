#pragma once
#include <cstdint>
// The path rules of the file-selection dialog, free of the window system
// (plain byte strings with their lengths) so the host build tests them:
// where the next container of a path begins, which way a directory that
// cannot be read gives way, which entry of a shown directory a path names,
// and which directory an accepted choice leaves in the recent directories.

// The first ':' at or after position from; -1 when there is none.
int32_t FindColonFrom(const char* path, int32_t length, int32_t from);

// Where a directory the dialog cannot read sends it next.
enum class SelectionUpStep {
    kDefaultRoot,          // a drive (two characters or fewer): the default drive root
    kContainerDirectory,   // a container root ("...\A.ZIP:"): the directory holding the file
    kParentDirectory,      // any other directory: its directory part
};
SelectionUpStep ChooseUpStep(const char* path, int32_t length);

// The length of the path of the directory holding a container root's file
// ("T:\SUB\A.ZIP:" gives 6, "T:\SUB"); the file's own path is the root
// without its final ':'.
int32_t ContainerDirectoryLength(const char* root, int32_t length);

// The entry of the shown directory that path names: path begins with the
// directory and a '\', and the name runs to the next '\', ':' or the end.
// Writes the name's start to *start and answers its length; 0 when path
// names nothing inside the directory. Case is ignored in the comparison.
int32_t NamedEntrySpan(const char* path, int32_t length, const char* directory, int32_t directoryLength,
                       int32_t* start);

// Path kinds of a request.
constexpr int32_t kSelectionFileKind = -3;
constexpr int32_t kSelectionDirectoryRequest = -9037;
constexpr int32_t kSelectionFixedKindLimit = -9000;
// Whether an accepted path is remembered by its directory part: the caller
// asked for a file (the kind of a file or a fixed file icon) and the path
// is not a container root.
bool RemembersDirectoryPart(int32_t requestKind, const char* path, int32_t length);
