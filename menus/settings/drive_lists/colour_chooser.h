#pragma once
#include <windows.h>

#include <cstdint>
// Choosing one of the four configured colours with the system colour
// dialog. The dialog runs on a thread of its own, owned by a hidden window
// made there, while the calling task yields and an empty information
// window keeps input away from the owner. It opens fully expanded at the
// current colour, with colours 4-19 of the colour table as its 16 custom
// colours. OK writes the colour and the custom colours back at once,
// recreates the colour's brush and redraws every window.

class WindowBase;

// 1 when a colour was chosen, 0 when the dialog was cancelled or the index
// is not one of the four.
int ChooseConfiguredColour(WindowBase* owner, int32_t index);

// The colour dialog as the chooser thread reaches it (tests answer it).
typedef BOOL (*ChooseColorFunction)(CHOOSECOLORA* choice);
void SetChooseColorFunctionForTesting(ChooseColorFunction choose);

// Colour table entries the dialog shows as its custom colours.
constexpr int32_t kFirstCustomColour = 4;
constexpr int32_t kCustomColourCount = 16;
constexpr int32_t kChoosableColours = 4;
constexpr int kTextColourDialogActivity = 1233;
constexpr const char* kColorParentTitle = "ColorParent";
