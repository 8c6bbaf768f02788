#pragma once
#include <windows.h>
// velwin_rec's way to the file-mask dialog: a hidden window of class and
// title kMaskRequestClass; each kMaskRequestMessage posted to it opens a
// mask dialog from a task of its own, as an edit field's mask button does
// (wParam 0: one mask, 1: several), and records what that task is handed
// back: "masks-chosen MASK|MASK..." or "masks-cancelled".

constexpr const char kMaskRequestClass[] = "VEL_MASKS_rec";
constexpr UINT kMaskRequestMessage = WM_APP + 1;

using MaskRecordLine = void (*)(const char* what, const char* text);
void InstallMaskRecording(MaskRecordLine record);
