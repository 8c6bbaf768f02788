#include "ui/startup/instance_handover.h"

int SingleInstanceHandover(const UiOutsideNames&, const char*) { return 0; }
