#pragma once
// The depth-first walk of a drive for help files: every entry not starting
// with '.' whose text after its first '.' is "HLP" or "MVB" (any case) is
// offered as a help file; every other directory is entered. The walk never
// enters a reparse point (a junction or link), nor a directory that is one
// of the directories it is inside (a host symlink under Wine that leads
// back), and it skips an entry whose path does not fit MAX_PATH.

#include <windows.h>

struct HelpFileSearchCalls {
    void* context;
    // A help-named entry that is not a directory, by its whole path.
    void (*offered)(void* context, const char* path);
    // A directory whose entries are all done.
    void (*finished)(void* context, const char* directory);
    // After each entry: false ends the walk.
    bool (*goOn)(void* context);
};

// Walks from root (a directory path with or without its ending '\');
// false when the walk was ended by goOn.
bool SearchHelpFiles(const char* root, const HelpFileSearchCalls& calls);

// Whether a name counts as a help file's by its extension.
bool HasHelpFileExtension(const char* name);
