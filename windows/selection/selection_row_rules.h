#pragma once
#include <cstddef>
#include <cstdint>
// The text rules of the file-selection dialog's two lists, free of the
// window system (plain byte strings), so the host build tests them.
//
// The shown directory is a full composite path without a trailing '\'
// ("C:" for a drive root, "C:\WINDOWS\SYSTEM", "T:\A.ZIP:\DIR"). Its levels
// are the components after the drive: level 1 is "WINDOWS" or "A.ZIP:".

// A part of a text: where it starts and how long it is.
struct TextSpan {
    int32_t start = 0;
    int32_t length = 0;
};

// The number of levels of the shown directory (its backslashes).
int32_t CountPathLevels(const char* directory);
// The name of a level, 1 to CountPathLevels: the text after the level's
// '\' up to the next one or the end. An empty span for any other level.
TextSpan LevelNameSpan(const char* directory, int32_t level);
// The length of the directory's prefix through a level: 2 (the drive) for
// level 0, the whole length for the last level.
int32_t LevelPrefixLength(const char* directory, int32_t level);

// What a row of the directory list shows: the drive, a level of the shown
// path, or an entry of the shown directory.
enum class DirectoryRowKind { kDrive, kLevel, kEntry, kNone };
struct DirectoryRowPlace {
    DirectoryRowKind kind;
    int32_t index;  // the level (1 up) or the entry index (0 up)
};
DirectoryRowPlace PlaceDirectoryRow(int32_t row, int32_t levelCount, int32_t entryCount);
// The indent level of a row: 0 the drive, a level its own number, the
// entries one below the last level.
int32_t DirectoryRowLevel(int32_t row, int32_t levelCount);

// The path edit after the directory list's current row moved to rowPath
// (a new text written to out, which has room for outSize bytes; the
// length, or -1 when it does not fit).
//
// Directory mode: a name typed after the selected directory ("\NAME",
// the edit's own last component) follows the selection, unless the new
// selection already ends in it.
int32_t FollowTypedTail(const char* editText, const char* selectedDirectory, const char* rowPath, char* out,
                        size_t outSize);
// File mode with a fixed kind: the edit's file name is kept after the new
// directory; rowPath + "\" when the edit has no name or ends in ':'.
int32_t KeepTypedFileName(const char* editText, const char* rowPath, char* out, size_t outSize);

// The top row that shows the file made current by name: 0 while it is on
// the first page, else it stands three rows above the page's bottom (at
// the top of a page too small for that).
int32_t TopRowForNamedFile(int32_t index, int32_t visibleRows);

// What a changed entry does to a list: the old one was a row (oldIsRow)
// and the new one belongs there (newBelongs).
enum class RowChange { kNone, kAdd, kRemove, kMove };
RowChange DecideRowChange(bool oldIsRow, bool newBelongs);

// Whether a file system's root path lies at or below a released path:
// root begins with path, letters compared without case.
bool RootLiesAtOrBelow(const char* root, const char* released);
