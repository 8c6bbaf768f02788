#include "menus/settings/options/options_dialog.h"
