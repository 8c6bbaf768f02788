#pragma once
// The ids of the help-file list's resources (English; German at + 512).

#define CORVEX_DIALOG_HELP_LIST 8001
#define CORVEX_CONTROL_HELP_LINES 8002
#define CORVEX_CONTROL_HELP_DIRECTORY 8003
#define CORVEX_CONTROL_HELP_VIEW 9009
