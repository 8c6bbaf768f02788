#pragma once
#include <windows.h>

#include <cstdint>
// The program's own resources every window uses: the key table, the cursor
// table and the program icon. A start-up without any of them fails instead
// of drawing with holes.

constexpr int32_t kCursorCount = 12;
// Entries of the cursor table that controls and drag feedback name.
enum CursorIndex : int32_t {
    kCursorArrow = 0,
    kCursorSharedWithFour = 6,  // the same handle as entry 4, never deleted twice
};

extern HCURSOR g_Cursors[kCursorCount];
extern HICON g_ProgramIcon;

// The key table (resource 10) into g_KeyAccelerators; false when missing.
bool LoadKeyTable(HINSTANCE instance);
// The 12 cursors and the program icon; false when one is missing (what was
// loaded stays until FreeProgramResources).
bool LoadCursorsAndIcon(HINSTANCE instance);
// Every handle loaded, the table cleared.
void FreeProgramResources();
