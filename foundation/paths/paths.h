#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// Composite paths and the pure text functions on names and paths.
//
// A composite path names every file, directory and archive member: a drive
// letter and ':', then container parts, then the inner part. A container
// part is a path from the root of the enclosing level to a container file
// followed by ':'; the inner part is empty (the root of the last level) or
// '\' + component, repeated. No part ends in '\':
//   C:                      root of drive C
//   C:\dir                  a directory
//   C:\dir\a.zip:           root of an archive
//   C:\x.zip:\y.tar:\z      a member of an archive inside an archive
// Resolving a path to a file system is the file-system layer's work.
//
// Functions that return a string hand over their own reference.

// Longest long name, in characters.
constexpr int32_t kMaxLongNameLength = 260;

// 1 to 260 characters, all IsLongNameChar, not ending in '.' or blank.
bool IsValidLongName(const char* text, int32_t length);
bool IsValidNameString(const RcString& name);
// An 8.3 name: 1 to 8 name characters, optionally '.' and 1 to 3 extension
// characters, all IsShortNameChar, one '.' at most, no blank at the start,
// at the end or just before the '.'.
bool IsValidShortName(const char* text, int32_t length);
// Whether the system may take the name for another spelling of a stored
// entry: its short-name form has a '~', and trailing dots and blanks are
// dropped. A name without either names only an entry of that very name
// (in any case).
bool MayNameOtherEntry(const char* text, int32_t length);
// Empty, or '\' + valid long name, repeated ('\' alone is not valid).
bool IsValidRootedPath(const char* text, int32_t length);
// A non-empty rooted path: the form of each container part.
bool IsValidFilePath(const char* text, int32_t length);
// A drive letter and ':', container parts each a valid file path followed
// by ':', the rest a valid rooted path.
bool IsValidCompositePath(const RcString& path);
// The path in canonical form (the file-system layer's normalisation without
// flags) when that is a valid composite path; otherwise the empty text.
[[nodiscard]] RcString NormalizeValidPath(const RcString& path);

// After the last '\' (all of it without one).
[[nodiscard]] RcString GetNamePart(const RcString& path);
// Before the last '\'; a '\' at position 0 does not count; empty without one.
[[nodiscard]] RcString GetDirPart(const RcString& path);
// Up to and including the last ':' (the drive, or the innermost container's
// root); empty without ':'.
[[nodiscard]] RcString GetContainerPart(const RcString& path);
// After the last ':'; empty without ':'.
[[nodiscard]] RcString GetInnerPart(const RcString& path);
// The same for names, keeping the case mode (upper-cased in mode 0).
[[nodiscard]] FileNameString GetNamePartOfFileName(const FileNameString& path);
[[nodiscard]] FileNameString GetDirPartOfFileName(const FileNameString& path);
// After the last '.' of the last component; empty without one.
[[nodiscard]] RcString GetExtension(const RcString& path);
// A path ending in ".zip:" in any case (a final '\' ignored) without the ':'
// and that '\'; any other path unchanged.
[[nodiscard]] RcString StripZipColon(const RcString& path);
// The path begins with prefix (exact bytes) and goes on with '\' or ends.
bool IsPathPrefix(const RcString& prefix, const RcString& path);
// In place: blanks removed at both ends, then one final '\'.
void TrimPathText(RcString& text);

// Ends in .EXE .COM .BAT .BTM .LNK .PIF, or .CMD except on Windows 95.
bool IsProgramName(const RcString& name);
// Ends in .GZ .ARJ .VEL .TAR .TGZ .VCP .ZIP .RAR .LZH .LZS .LHA, or .EXE
// (self-extracting archives) when withExe is set. Any case.
bool IsContainerName(const RcString& name, bool withExe);
// The same test for the name of a directory entry, without .EXE.
bool IsContainerNameEntry(const RcString& name);

// The path names an existing directory. Wildcards name nothing.
bool IsExistingDirectory(const RcString& path);
// Environment variables expanded; the empty text when the system fails.
[[nodiscard]] RcString ExpandEnvironmentText(const RcString& text);
// The next name of a numbered series: the last run of digits counted up with
// carry ("a9" gives "a10"); without digits text 123 goes before the last '.'
// or at the end.
[[nodiscard]] RcString NextNumberedName(const RcString& name);
// Replaces *path by its short (8.3) form; false, and the path unchanged, when
// it holds characters no path may hold or the system has no short form.
// onOwnThread runs the system call on a one-shot thread while the task
// yields (it may wait on a network).
bool ToShortPath(RcString* path, bool onOwnThread);

// The order of listings and caches: through g_UpperCase, with the end of a
// path before '\' and '\' before every other character; when both are
// case-sensitive, a component that differs only in case is ordered by its
// exact bytes. -1, 0 or 1.
int ComparePaths(const FileNameString& a, const FileNameString& b);
// The order of tree nodes and the directory browser, component by component
// (each with its leading '\'): an ended text first, a container component
// (ending in ':') after a plain one, then through g_UpperCase, the shorter
// first, the exact bytes last. -1, 0 or 1.
int ComparePathTexts(const char* a, const char* b);

// Services of the file-system layer used here; the layer installs them when
// it starts. The defaults take a path as it stands and notify nobody.
struct PathServices {
    // NormalizePath without flags: the canonical path, or the empty text.
    RcString (*normalizePath)(const RcString& path);
    // Tells the archive-shell driver about a system path look-up. Also
    // called on one-shot threads, where it must not touch the task system.
    void (*notifyArchiveDriver)();
};
extern PathServices g_PathServices;
void ResetPathServices();
