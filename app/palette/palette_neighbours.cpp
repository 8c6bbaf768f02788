/*
 * Holds the table of replaceable calls through which the palette reaches the rest of the program,
 * and the defaults that fill it at start and after a reset.
 */
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/dialogs/command_property_editor.h"
#include "app/palette/command_palette.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

constexpr int kTextOk = 1;
constexpr int32_t kCancelledIcon = -1;

// An entry owns the Command it receives, so a default that does nothing with it must still delete
// it.
void FreeCommand(Command* command) { delete command; }
void NoDrag(Command* command, int32_t) { delete command; }
int32_t NoIconChosen(WindowBase*, const RcString&, int32_t, const RcString&) { return kCancelledIcon; }
CountedList* NoLines(void*) { return nullptr; }
int32_t TextPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }
void MessageWithOk(const RcString& text) { ShowMessage1(text, GetText(kTextOk), DefaultBoxPlace()); }

// The values are matched to the fields of PaletteNeighbours by position.
const PaletteNeighbours kDefaultNeighbours = {StartCommand, FreeCommand, NoDrag,        NoIconChosen,
                                              NoLines,      EditCommandProperties, TextPopup, MessageWithOk};

}  // namespace

PaletteNeighbours g_PaletteNeighbours = kDefaultNeighbours;

void ResetPaletteNeighbours() { g_PaletteNeighbours = kDefaultNeighbours; }
