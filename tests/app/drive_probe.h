#pragma once
// velwin_rec's part for the drive popups and drive dialogs: a hidden window
// of class kDriveProbeClass (title kDriveProbeTitle) takes posted requests
// (app_window_probe post), each run as a task of the program:
//
//   WM_APP + 0, wParam I: the drive popup of the I-th path of the
//       environment variable VELWIN_REC_DRIVE_PATHS (entries PATH*KINDMASK
//       joined by '|')
//   WM_APP + 1, wParam I: the archive password dialog of the I-th path
//   WM_APP + 2, wParam D: floppy drive D (0 A:, 1 B:) opened and held as
//       a disk copy holds it; "floppy-held" or "floppy-hold-failed TEXT"
//       recorded
//   WM_APP + 3, wParam D: floppy drive D let go; "floppy-free" recorded
//
// The drive information's boxes are recorded before they show:
// "drive-info TEXT" and "drive-info-error TEXT" (line ends as '|').

constexpr const char kDriveProbeClass[] = "VEL_DRIVE_PROBE_rec";
constexpr const char kDriveProbeTitle[] = "Drive probe rec";

void InstallDriveProbe(void (*record)(const char* what, const char* text));
