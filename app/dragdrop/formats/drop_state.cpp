/*
 * Holds the shared drop state, starting with no drop or icon.
 */
#include "app/dragdrop/formats/drop_state.h"

DropState g_DropState = {false, -1, -1, 0};
