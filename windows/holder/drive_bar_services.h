#pragma once
#include <cstdint>
// What the drive bar asks of the program's other parts: the drives present,
// dragging a drive, and running dropped things on a drive. Replaceable
// entries; the defaults read the drive table and otherwise do nothing
// (no drag, nothing run), so a bar works wherever those parts are absent.

struct DragItem;
class RcString;

struct DriveBarServices {
    // The drives present, bit 0 = A.
    uint32_t (*getDriveMask)();
    // Drags a path as an item of the kind (DragKind) and mode (DragPathMode).
    void (*startDrag)(const RcString& path, int32_t kind, int32_t mode);
    // Runs the first dropped command on a path of the kind and mode.
    void (*runDroppedCommandOnPath)(DragItem* item, const RcString& path, int32_t kind, int32_t mode);
    // Copies dropped files and directories to the target path.
    void (*runCopyForDrop)(DragItem* item, const RcString& target);
};
extern DriveBarServices g_DriveBarServices;
void ResetDriveBarServices();
