#include "ui/startup/end_session.h"

bool StartEndSessionThread(const UiOutsideNames&) { return true; }
void StopEndSessionThread() {}
