// A program that does nothing: its version resource describes it as
// "Tool: the best?", a description holding characters no file name may.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
