#pragma once
// Ids of the user interface's resources, shared by the resource script and
// the code that loads them (hence macros: the resource compiler reads them).

#define VEL_ACCELERATOR_TABLE 10
#define VEL_FIRST_CURSOR 20
#define VEL_LAST_CURSOR 29
#define VEL_PROGRAM_ICON 9001
#define VEL_BITMAP_STRIP 9500
