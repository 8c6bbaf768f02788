#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What a drive, disk image or archive is: its kind, label and space in a
// message box, or why that cannot be told now (it cannot be opened, or a
// disk copy or format holds the floppy).

// Task entry: the information of the path in *path (an RcString made with
// NewStringCopy), which it frees.
void ShowDriveInformation(void* path);

// The free system resources of the Windows 95 family, as the support
// library's GetFreeResources tells them (system, GDI, user in percent).
[[nodiscard]] RcString GetFreeResourcesText();
// The text for three such percentages.
[[nodiscard]] RcString FreeResourcesText(const int32_t percentages[3]);

// What the information shows; tests replace the entries.
struct DriveInformationServices {
    // The error box (busy drive, drive that cannot be opened).
    void (*showError)(const RcString& text);
    // The one-button message box of the information.
    void (*showMessage)(const RcString& text);
    // Whether the free resources belong to the text (the Windows 95 family).
    bool (*showsFreeResources)();
    // The support library's GetFreeResources; 0 when it cannot tell.
    int (*getFreeResources)(int32_t* percentages);
};
extern DriveInformationServices g_DriveInformationServices;
void ResetDriveInformationServices();
