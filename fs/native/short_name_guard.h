#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/native/short_alias_rule.h"
// Protection of existing entries against being hit through their 8.3 alias.
// On volumes with short names, a new name such as "LONGNA~1.TXT" may already
// be the short alias of "Longname.txt"; creating, opening for writing or
// moving onto the new name would then reach that other entry. The guard
// finds such an entry before the call, asks the user, moves the entry to a
// free alias for the duration of the call and moves it back afterwards, so
// the new name is created exactly and the old entry keeps its long name.

// The alias tried for a long name with a number (2 to kMaxShortAliasNumber),
// upper-cased through the program's table (BuildShortAliasText).
RcString BuildShortAlias(const char* longName, int32_t number);

// The system calls of the guard, replaceable by tests (hosts without short
// names). Defaults: FindFirstFileA, GetFileAttributesA, MoveFileA.
struct ShortNameGuardCalls {
    // The long name of the entry that answers to the path (by its long name
    // or its alias) into longName (size bytes); 0 when nothing answers.
    int (*findEntry)(const char* path, char* longName, uint32_t size);
    // Non-zero when an entry of that name exists.
    int (*exists)(const char* path);
    // MoveFileA: non-zero on success.
    int (*move)(const char* from, const char* to);
};
extern ShortNameGuardCalls g_ShortNameGuardCalls;
void ResetShortNameGuardCalls();

// One protected call: Protect before it, Restore after it (also when the
// call failed).
class ShortNameGuard {
public:
    ShortNameGuard();
    ~ShortNameGuard();
    ShortNameGuard(const ShortNameGuard&) = delete;
    ShortNameGuard& operator=(const ShortNameGuard&) = delete;

    // newPath: the full path ("X:\dir\name") about to be created or moved
    // onto; sourcePath: the full path of the entry being moved or renamed,
    // or null. Returns 1 when the call may go ahead (nothing in the way, the
    // way is the entry's own, or the other entry was moved aside). Otherwise
    // the call must not be made, because it would reach the other entry:
    // 0 when the user declined, -1 when the entry could not be moved aside
    // (FailureError tells why). Nothing was changed in either case.
    int Protect(const FileNameString& newPath, const FileNameString* sourcePath, int32_t caseMode);

    // Moves a moved-aside entry back to its long name; when that fails an
    // error box names both names. Does nothing when nothing was moved.
    void Restore();

    // After Protect: 1 while an entry is moved aside.
    int HasMovedEntry() const { return moved_; }
    // The Win32 error of a failed Protect (-1).
    uint32_t FailureError() const { return failureError_; }

private:
    int32_t moved_;
    uint32_t failureError_;
    RcString originalPath_;   // where the other entry lives normally
    RcString temporaryPath_;  // where it waits during the call
};

// Tells the user in an error box that an entry moved aside for a call could
// not be moved back: it stays under temporaryPath instead of the name part
// of originalPath (both full paths).
void ReportEntryLeftAside(const char* temporaryPath, const char* originalPath);

// Text ids of the question and of the error after a failed move back.
constexpr int kTextAliasClashHead = 801;
constexpr int kTextAliasClashName = 802;
constexpr int kTextAliasClashTail = 803;
constexpr int kTextAliasRestoreFailed = 805;
constexpr int kTextAliasRestoreTo = 279;
