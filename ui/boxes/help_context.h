#pragma once
#include <windows.h>

#include <cstdint>
// Opening the online help at a window's or control's help context. Help
// contexts have the top bit set (negative as signed values); -1 is none.

// A context below -1 opens its topic (the context negated) and returns what
// the help program answered; any other opens the contents and returns 0.
int ShowHelpContext(int32_t helpContext);
// A topic of the help file in a popup window (the tip of the day); what the
// help program answered. Nothing (0) when the help file is not there.
int ShowHelpPopup(uint32_t topic);

// The help program as ShowHelpContext reaches it; tests replace it, since no
// help file exists where they run. Null puts back WinHelpA.
typedef BOOL (*WinHelpFunction)(HWND window, const char* file, UINT command, ULONG_PTR data);
void SetWinHelpFunctionForTesting(WinHelpFunction help);

constexpr int kTextHelpFileName = 167;
