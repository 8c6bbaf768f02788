#pragma once
#include <windows.h>
// velwin_rec's request window for the command palette: a hidden window of
// class and title kPaletteRequestClass; each kPaletteRequestMessage posted
// to it opens the palette (or brings it forward) and records
// "palette-shown N" with the number of palettes then open. The palette's
// neighbours record what they are handed (palette-properties KIND,
// palette-copy KIND, palette-message TEXT, palette-popup TEXT and
// palette-chosen ENTRY) and then do what they did before.

constexpr const char kPaletteRequestClass[] = "VEL_PALETTE_rec";
constexpr UINT kPaletteRequestMessage = WM_APP + 1;

using PaletteRecordLine = void (*)(const char* what, const char* text);
void InstallPaletteRecording(PaletteRecordLine record);
