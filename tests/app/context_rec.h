#pragma once
// velwin_rec's stand-in for a file window's item menus: a window titled
// "Context Test" listing the paths of the configuration section
// "Context Test" (keys 1, 2, ... in order; a value "F path" is a file,
// "D path" a directory). A right click on a row shows the row's context
// menu; Enter on a file row runs its default entry, on a directory row
// shows its menu. Every command popup is recorded before it shows
// ("context-popup SHAPE": items joined by '|', "-" a separator, '~' before
// a greyed item, a submenu's items in brackets) and what was chosen after
// ("context-chosen INDEX", -1 none); the Commands that run are recorded by
// the runner as usual.

using ContextRecordLine = void (*)(const char* what, const char* text);
void InstallContextRecording(ContextRecordLine record);
// Opens the window when the configuration lists paths (at the end of the
// start, once the configuration is loaded).
void OpenContextTestWindow();
