#pragma once
#include <windows.h>
// velwin_rec's seams for the file windows' drops: a hidden window of class
// and title kFileDropRequestClass; each kFileDropRequestMessage posted to
// it carries out the request that the file VELWIN_REC_DROP_REQUEST holds
// (one line, fields separated by tabs), recorded first as "drop-request":
//
//   drop KIND MODE X Y PATH   hands a DragItem of the drag kind and mode
//       with the path (a file or directory) at the screen point to the
//       framework's drop delivery, as a drag would
//   listing all|marked PATH   puts the listing of the first file window
//       showing PATH onto the clipboard, recorded as "listing-clipboard"
//       with the number of lines
//
// What the drops then do shows in the transcript's "command" lines (the
// copies and Update Directory) and in the probe's windows.

constexpr const char kFileDropRequestClass[] = "VEL_FILEDROP_rec";
constexpr UINT kFileDropRequestMessage = WM_APP + 7;

void InstallDropsRecording(void (*record)(const char* what, const char* text));
