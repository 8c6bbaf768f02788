/*
 * Loads the key table, cursors and program icon from the module and frees them again.
 * LoadCursorsAndIcon goes on after a missing entry and reports the failure only at the end, so the
 * table can be partly filled; FreeProgramResources checks each handle before destroying it and can
 * therefore follow an incomplete load.
 */
#include "ui/startup/program_resources.h"

#include "ui/input/input_loop.h"
#include "ui/resources/ui_resource_ids.h"

HCURSOR g_Cursors[kCursorCount];
HICON g_ProgramIcon;

namespace {

// Resource of each cursor-table entry; entry 0 is the system arrow, entry 6
// repeats entry 4.
constexpr WORD kCursorResources[kCursorCount] = {0,
                                                 VEL_FIRST_CURSOR,
                                                 VEL_FIRST_CURSOR + 1,
                                                 VEL_FIRST_CURSOR + 2,
                                                 VEL_FIRST_CURSOR + 3,
                                                 VEL_FIRST_CURSOR + 4,
                                                 0,
                                                 VEL_FIRST_CURSOR + 5,
                                                 VEL_FIRST_CURSOR + 6,
                                                 VEL_FIRST_CURSOR + 7,
                                                 VEL_FIRST_CURSOR + 8,
                                                 VEL_LAST_CURSOR};

// False for the two entries that must not be destroyed: the arrow belongs to the system, and entry
// 6 is a second copy of entry 4's handle.
bool OwnsCursor(int32_t index) { return index != kCursorArrow && index != kCursorSharedWithFour; }

}  // namespace

bool LoadKeyTable(HINSTANCE instance) {
    g_KeyAccelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(VEL_ACCELERATOR_TABLE));
    return g_KeyAccelerators != nullptr;
}

bool LoadCursorsAndIcon(HINSTANCE instance) {
    g_Cursors[kCursorArrow] = LoadCursorA(nullptr, IDC_ARROW);
    bool complete = g_Cursors[kCursorArrow] != nullptr;
    for (int32_t index = 0; index < kCursorCount; ++index) {
        if (!OwnsCursor(index)) continue;
        g_Cursors[index] = LoadCursorA(instance, MAKEINTRESOURCEA(kCursorResources[index]));
        complete = complete && g_Cursors[index] != nullptr;
    }
    // Copied after the loop, since entry 4 is filled in there.
    g_Cursors[kCursorSharedWithFour] = g_Cursors[4];
    g_ProgramIcon = LoadIconA(instance, MAKEINTRESOURCEA(VEL_PROGRAM_ICON));
    return complete && g_ProgramIcon != nullptr;
}

void FreeProgramResources() {
    if (g_KeyAccelerators) DestroyAcceleratorTable(g_KeyAccelerators);
    g_KeyAccelerators = nullptr;
    for (int32_t index = 0; index < kCursorCount; ++index) {
        if (OwnsCursor(index) && g_Cursors[index]) DestroyCursor(g_Cursors[index]);
        // Cleared for the entries not owned as well; entry 6 would otherwise keep the handle
        // already destroyed through entry 4.
        g_Cursors[index] = nullptr;
    }
    if (g_ProgramIcon) DestroyIcon(g_ProgramIcon);
    g_ProgramIcon = nullptr;
}
