#pragma once
#include "tools/uidemo/demo_menus.h"
// uidemo's box page: a task asks two message boxes in turn through the same
// centre variables, logging each box's buttons and each answer with the
// centre written back, so the checks can drag a box and see the next one
// open where they left it. Its buttons are the demo's own stand-ins.

void OpenBoxDemo(DemoLogFunction log);
