#pragma once
// A folder of the run's own under the system's temporary directory: the
// conversion's temporary files go there, whatever the length of TEMP, and
// never into the output directory where they could replace a user's file.

#include <cstddef>

// Creates the folder; its path with a '\' at the end. false when none could
// be made.
bool CreateTemporaryFolder(char* path, size_t capacity);

// Deletes what is left in the folder (the conversion's own folder inside it
// too) and the folder itself.
void RemoveTemporaryFolder(const char* path);
