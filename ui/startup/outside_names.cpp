/*
 * Holds the product's own set of names, in UiOutsideNames field order.
 */
#include "ui/startup/outside_names.h"

const UiOutsideNames kProductOutsideNames = {
    "VEL_MAIN",
    "Velmora",
    "Velmora Start Synchronize Semaphore",
    "VEL_ENDSESSION",
};
