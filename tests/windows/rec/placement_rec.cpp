#include "tests/windows/rec/placement_rec.h"

#include <string>

#include "windows/placement/placement_state.h"
#include "windows/placement/screen_side.h"

// The side keys' outcome in the transcript: "side-activated <serial>" when a
// window came forward, "drive-popup" when the drives were offered; the real
// steps follow. A damaged remembered position is noted as
// "damaged-positions" before its box.

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
ScreenSideSeams g_Real;
void (*g_RealDamageReport)() = nullptr;

void RecordedDamageReport() {
    g_Record("damaged-positions", "");
    g_RealDamageReport();
}

RcString RecordedDrivePopup() {
    g_Record("drive-popup", "");
    return g_Real.chooseDirectory();
}

void RecordedActivation(WindowSerialId window) {
    g_Record("side-activated", std::to_string(window).c_str());
    g_Real.activateWindow(window);
}

}  // namespace

void InstallPlacementRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    g_Real = g_ScreenSideSeams;
    g_ScreenSideSeams.chooseDirectory = RecordedDrivePopup;
    g_ScreenSideSeams.activateWindow = RecordedActivation;
    g_RealDamageReport = g_PlacementSeams.reportDamagedRecords;
    g_PlacementSeams.reportDamagedRecords = RecordedDamageReport;
}
