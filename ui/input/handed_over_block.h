#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// The command line a second instance hands over: an unnamed mapping it
// duplicated into this process, announced by a thread message carrying the
// handle and the text length. Anyone on the desktop can post that message,
// so the block is taken only when it really is a mapping of a sane size
// holding a terminated text, and no other handle is ever closed.

// Longest command line a block may announce.
constexpr intptr_t kMaxHandedOverLength = 32767;

// The program's own mappings: whoever creates a file mapping notes its
// handle here for as long as it is open, so that a hand-over naming one of
// them is refused and the handle never closed.
void NoteOwnMapping(HANDLE mapping);
// Forgets and closes it.
void CloseOwnMapping(HANDLE mapping);
bool IsOwnMapping(HANDLE handle);

enum HandedOverVerdict {
    kBlockAccepted,      // text copied, the mapping closed
    kBlockEmpty,         // no handle or no length: only come forward
    kBlockNotASection,   // the handle is no mapping (or no handle at all)
    kBlockBadLength,     // negative or longer than kMaxHandedOverLength
    kBlockShortView,     // the mapping cannot be viewed as long as the announced text
    kBlockUnterminated,  // no NUL within the announced length
    kBlockOwnMapping,    // one of the program's own mappings
};

// Checks and reads a block; the text is filled only when accepted. A block
// refused in any way leaves the handle open.
HandedOverVerdict TakeHandedOverBlock(WPARAM handleValue, LPARAM length, RcString* text);

// The pump's answer to InstanceCommandLineMessage: a refused block gets an
// error box; otherwise the handed-over text (empty without a block) goes to
// the program's command-line upcall. The main window comes forward in
// every case. Only one refusal box is open at a time: refusals while it is
// open (the box's own loop hands them over at once) are counted instead.
void ReceiveHandedOverCommandLine(WPARAM handleValue, LPARAM length);
// Refusals not shown because a refusal box was open.
int32_t HandedOverRefusalsNotShown();
