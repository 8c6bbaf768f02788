#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/config/shell_link_flags.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
// The program's own list of the file types registered under
// HKEY_CLASSES_ROOT: for every extension with an open command its class,
// description, command and default icon. File windows take descriptions and
// icons from it, the context menu the open command, and the file-type dialog
// defines and removes associations through it.

// The icon store's id of the generic file icon.
constexpr int32_t kGenericFileIconId = 9040;

struct RegisteredFileType {
    RcString extension;     // upper case, without the '.'
    RcString className;     // the default value of the extension's key
    RcString description;   // of the class key; empty when the extension key has the command
    RcString command;       // cut before the argument placeholder, no trailing blanks
    RcString defaultIcon;   // file name, comma, icon index; expanded
    int32_t iconId;         // -1 until first asked for

    // Five empty strings and icon id -1.
    void Init();
    void Destroy();
    // Writes the extension key and, for a class of its own, the class key
    // with description and command. Result 1 on success.
    int Write();
    // Deletes the WIN.INI entry and the extension key. Result 1 when both
    // went away (or were not there).
    int RemoveKeys();
};

// The list, ordered by CompareFileTypes, and the lock that code holding
// record pointers across switch points takes. The list loads itself on
// first use: any query that finds it empty loads it.
extern SortedVector g_FileTypes;
extern TaskLock g_FileTypesLock;

// By extension (RcString::Compare); descending when the mode is not 0.
int CompareFileTypes(const void* a, const void* b, uint32_t mode);
// Record against an extension key (an upper-case RcString).
int CompareFileTypeKey(const void* element, const void* key);

// Module initialiser and finaliser (WinMain): the lock and the empty list.
void CreateFileTypeList();
void DestroyFileTypeList();

// Rebuilds the list from the registry; icon ids of unchanged types are kept.
void LoadFileTypes();
// The record of an extension (any case), or null.
RegisteredFileType* FindFileType(const RcString& extension);
// A copy of the open command; the empty text when none.
[[nodiscard]] RcString GetFileTypeCommand(const RcString& extension);
// The registered description, else the description of the program named in
// the command, else text 91 + extension; the empty text without a record.
[[nodiscard]] RcString GetFileTypeDescription(const RcString& extension);
// The type's icon id, computed on first request and kept in the record;
// kGenericFileIconId when there is no record or no icon.
int32_t GetFileTypeIcon(const RcString& extension);
// Defines or changes an association; 1 on success. The extension must be a
// name without '\'.
int RegisterFileType(const RcString& extension, const RcString& command, const RcString& description);
// Removes an association; 1 when it was found and its keys removed.
int UnregisterFileType(const RcString& extension);

// Typed clean-up of vectors of RegisteredFileType records (new/delete).
void ClearRegisteredFileTypeVector(SortedVector* vector);
void RemoveRegisteredFileTypeAt(SortedVector* vector, int32_t index);

// Services of the program and icon layers that the file types use; the
// owning layers install them at start. The defaults work alone: they
// find programs on the search path, describe a program by its file name,
// take icons from the file itself, keep no icon store and take every file
// for a plain file.
struct FileTypeServices {
    // The full path of a program named in a command; the empty text when
    // not found.
    RcString (*findProgramPath)(const RcString& name);
    // The display name of a program file; the empty text when none.
    RcString (*getProgramDescription)(const RcString& path);
    // The large and small icon of a file (index -1: the shell's choice);
    // non-zero when both were obtained.
    int (*extractShellIcons)(const RcString& path, HICON* large, HICON* small, int index);
    // Adds an icon pair to the icon store under the store's lock; the new
    // id, or -1 (the icons are then destroyed).
    int32_t (*addIcon)(HICON large, HICON small);
    // What the shell shortcut at path points to (flags: the shell-link
    // resolve flags of shell_link_flags.h); a copy of the path when it is no shortcut.
    RcString (*resolveShellLink)(const RcString& path, uint32_t flags);
};
extern FileTypeServices g_FileTypeServices;
void ResetFileTypeServices();
