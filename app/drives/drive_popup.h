#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The popup menu of a drive, or of an archive or disk image shown as the
// root of a tree: open it in one of the four window types, its information,
// its label, an update, and the entries of what it is (properties, format
// and disk copies of the floppy drives, the password and extraction of
// archives, the disk copy from an image). The kind mask is the file
// system's kind masked with kDrivePopupKindMask: 0 for drives, SUBST drives
// and disk images, else the archive's kind bit.

struct Command;

constexpr int32_t kDrivePopupKindMask = 0xFA;

// What the popup reaches; tests replace the entries to see what a choice did.
struct DrivePopupServices {
    // Runs a Command as a task of its own; the runner owns it from here.
    void (*runCommand)(Command* command);
    // Starts a task that takes over the path string (ShowDriveInformation,
    // OpenArchivePasswordTask).
    void (*startPathTask)(void (*task)(void* path), RcString* path);
    // Shows the menu of BuildDrivePopupText: the chosen entry or -1.
    int32_t (*trackPopupMenu)(const RcString& lines);
    // The recent-directory menu of one drive (it runs the drive entries
    // itself): the chosen directory or the empty text.
    RcString (*chooseRecentDirectory)(uint32_t driveMask);
    // A drive "X:"'s newest remembered directory.
    RcString (*latestDirectory)(const RcString& drive);
};
extern DrivePopupServices g_DrivePopupServices;
void ResetDrivePopupServices();

// The menu text: one entry per line ended by text 266, each with its icon.
[[nodiscard]] RcString BuildDrivePopupText(const RcString& path, int32_t kindMask);
// Carries out the entry at index of the menu BuildDrivePopupText made.
void RunDrivePopupChoice(int32_t kindMask, int32_t index, const RcString& path);
// A drive "X:": its recent-directory menu; any other path: the menu above.
void ShowDrivePopup(const RcString& path, int32_t kindMask);

// The action an entry index stands for once the entries the kind leaves
// out are counted in (0 to 10; see RunDrivePopupChoice).
int32_t DrivePopupAction(int32_t kindMask, int32_t index);
// Whether the path is one of the two floppy drive roots (texts 736, 762).
bool IsFloppyRoot(const RcString& path);
