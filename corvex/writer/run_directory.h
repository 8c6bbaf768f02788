#pragma once
// The private directory of one conversion, where its temporary files (the
// pictures of printing output) go: made fresh under a parent directory so
// that no file of the user's can be overwritten or deleted, and removed
// at the end of the run.

#include <cstdint>

// Makes a new directory under `parent` (null: TMP, TEMP or TMPDIR from the
// environment, else the current directory); `path` gets its name with a
// separator at the end. False when none could be made.
bool MakeRunDirectory(const char* parent, char* path, uint32_t capacity);
// Removes the directory (its files must be gone).
void RemoveRunDirectory(const char* path);
