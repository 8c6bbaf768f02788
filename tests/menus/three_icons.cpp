// A program that holds three icons and does nothing: the icon chooser's
// tests list its icons.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
