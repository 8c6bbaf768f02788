#pragma once
#include <windows.h>
// velwin_rec's stand-in for paths dragged from other programs onto the
// options dialog: a hidden window of class and title
// kOptionsDropRequestClass; each kOptionsDropRequestMessage posted to it
// drops one path at a screen point (lParam: x in the low word, y in the
// high word) through the framework's drop delivery. The path is the first
// line of the file the environment variable VELWIN_REC_OPTIONS_DROP names,
// read when the message arrives, so a check writes it just before it
// posts; wParam says what the path is: kOptionsDropDirectory or
// kOptionsDropFile. Each drop is recorded as "options-drop KIND PATH", a
// drop without a readable path as "options-drop-failure".

constexpr const char kOptionsDropRequestClass[] = "VEL_OPTIONSDROP_rec";
constexpr UINT kOptionsDropRequestMessage = WM_APP + 1;
constexpr WPARAM kOptionsDropDirectory = 0;
constexpr WPARAM kOptionsDropFile = 1;
constexpr const char kOptionsDropPathVariable[] = "VELWIN_REC_OPTIONS_DROP";

using OptionsDropRecordLine = void (*)(const char* what, const char* text);
void InstallOptionsDropRequests(OptionsDropRecordLine record);
