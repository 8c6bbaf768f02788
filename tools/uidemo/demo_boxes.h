#pragma once
#include "tools/uidemo/demo_menus.h"
// uidemo's box page: a task asks, one after the other, message boxes of 2,
// 3 and 5 buttons through the same centre variables, a question the user
// can silence, a confirm box, a please-wait window with Cancel and the
// system font dialog twice, logging each box's real buttons and tick where
// the screen shows them, each answer with the centre written back and the
// window font's setting around each font dialog.

void OpenBoxDemo(DemoLogFunction log);
