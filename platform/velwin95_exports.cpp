// The calls of VELWIN95.DLL for printing through the print manager,
// formatting and the command interpreter's window: each answers that the
// service is not present, so a caller takes its plain Win32 path.
#include <cstdint>

extern "C" {

// A print job through the print manager: none can be opened.
int PJobInit(const char*) { return 0; }
int PJobOutChar(int, int) { return 0; }
int PJobStatus(int) { return 0; }

// Formatting a disk: no session can be opened.
int Format(int, int, int) { return 0; }

// Whether the command interpreter's window closes when the program ends.
int SetPifClose(const char*, int) { return 0; }

}  // extern "C"
