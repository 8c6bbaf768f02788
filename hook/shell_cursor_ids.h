#pragma once
// Resource id of cursor image 0; image i has this id plus i.
#define kShellCursorResource 100
