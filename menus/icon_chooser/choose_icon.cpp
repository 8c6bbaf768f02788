#include "menus/icon_chooser/choose_icon.h"

int32_t ChooseIcon(WindowBase*, const RcString&, int32_t, RcString*, int32_t*, int32_t*) { return -1; }
