#pragma once
#include "foundation/text/rc_string.h"
// Calls from the configuration loader and saver into code built on top of
// the foundation: replaceable entries, each with a harmless default, so the
// store works alone; the owning code replaces its entry when it starts.

struct ConfigUpcalls {
    // After the numeric settings were loaded: the default window type of
    // directory commands, then the drive settings. Defaults: nothing.
    void (*updateDefaultWindowType)();
    void (*applyDriveSettings)();
    // Makes a path the configuration file. Default: g_ConfigPath takes it.
    void (*setConfigFilePath)(const RcString& path);
    // The directory of the program file (no final '\'). Default: from
    // GetModuleFileNameA.
    RcString (*programDirectory)();
    // Whether the path names an existing file. Default: a plain-drive test.
    bool (*isExistingFile)(const RcString& path);
    // The error box with two buttons (text ids): 1 for the first, 2 for the
    // second. Default: a yes/no question through AskUser.
    int (*showErrorBox2)(int textId, int firstButtonTextId, int secondButtonTextId);
    // The configured directories of a drive (0 = A), newest first, at most
    // kDriveDirectorySlots. read gives 1 and the path of a filled slot, else
    // 0; store replaces the drive's list. Defaults: a table kept here.
    int (*readDriveDirectory)(int drive, int slot, RcString* path);
    void (*storeDriveDirectories)(int drive, const RcString* paths, int count);
    // The directories the file-system layer recorded at start (index 0 to 2):
    // 1 and the path when there is one. Default: none.
    int (*startDirectory)(int index, RcString* path);
};

constexpr int kDriveDirectorySlots = 10;

extern ConfigUpcalls g_ConfigUpcalls;

// Puts every entry back to its default and empties the default directory
// table.
void ResetConfigUpcalls();
