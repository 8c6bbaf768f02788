/*
 * Holds the replaceable table of drive bar entries; at start and after a reset only the drive mask
 * entry does any work.
 */
#include "windows/holder/drive_bar_services.h"

#include "fs/drives/drive_table.h"

namespace {

void NoDrag(const RcString&, int32_t, int32_t) {}
void NoCommandRun(DragItem*, const RcString&, int32_t, int32_t) {}
void NoCopy(DragItem*, const RcString&) {}

constexpr DriveBarServices kDefaults = {GetDriveMask, NoDrag, NoCommandRun, NoCopy};

}  // namespace

DriveBarServices g_DriveBarServices = kDefaults;

void ResetDriveBarServices() { g_DriveBarServices = kDefaults; }
