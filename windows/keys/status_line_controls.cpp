/*
 * Turns mouse events on a file window's two status lines into marking, a popup menu or a listing
 * drag. HandleStatusLine picks the reaction by the event's code, and the event's id tells which
 * line was hit and so whether listings take all entries or the marked ones. For the menu,
 * StatusPopupText supplies the lines, the popup function returns a choice and RunStatusChoice
 * carries it out.
 */
#include "windows/keys/status_line_controls.h"

#include "app/commands/command.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/input/click_interpreter.h"
#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window.h"
#include "windows/keys/input_hand_over.h"
#include "windows/keys/window_item.h"
#include "windows/listing/listing_actions.h"
#include "windows/menubar/menu_actions.h"

namespace {

constexpr int kTextStatusPopup = 535;
constexpr int kTextBrowseEntry = 519;

constexpr int32_t kLeftDoubleClick = kActionDoubleClick;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDoubleClick = kActionDoubleClick << kRightActionShift;
// Reported when the hold starts, with the button still down.
constexpr int32_t kRightHold = kActionDrag << kRightActionShift;

constexpr int32_t kMarked = 1;
constexpr int32_t kUnmarked = 0;

// Replaceable through SetStatusPopupFunctionForTesting; it is not null, since a null argument
// there puts TrackTextPopupMenu back.
StatusPopupFunction g_TrackStatusPopup = TrackTextPopupMenu;

void RunStatusChoice(FileWindow& window, int32_t choice, bool allEntries) {
    switch (choice) {
    case kStatusMarkAll: window.MarkAll(kMarked); return;
    case kStatusUnmarkAll: window.MarkAll(kUnmarked); return;
    case kStatusInvertMarks: window.MarkAll(kInvertMarks); return;
    case kStatusSelectWithFileSet: SelectWithFileSet(window, nullptr); return;
    case kStatusListingToClipboard: PutListingOnClipboard(window, allEntries); return;
    case kStatusListingToEditor: RunListingAsCommand(window, kCommandEditor, allEntries); return;
    case kStatusPrintListing: RunListingAsCommand(window, kCommandPrint, allEntries); return;
    case kStatusBrowse:
        // Repeats the condition of StatusPopupText, so the choice has no effect in a search-result
        // window even if the popup function answers it.
        if (window.GetType() != kSearchResultWindow) window.BrowseDirectory();
        return;
    // An answer of -1, when nothing was chosen, ends here without any action.
    default: return;
    }
}

}  // namespace

RcString StatusPopupText(int32_t windowType) {
    RcString lines;
    lines.InitCopy(GetText(kTextStatusPopup));
    if (windowType != kSearchResultWindow) AppendStr(lines, GetText(kTextBrowseEntry));
    return lines;
}

void HandleStatusLine(FileWindow& window, const ControlEvent& event) {
    switch (event.code) {
    case kLeftDoubleClick: window.MarkAll(kMarked); return;
    case kRightDoubleClick: window.MarkAll(kUnmarked); return;
    case kRightClick: {
        // Declared before the popup opens and destroyed after the choice has run, so it covers
        // dialogs that the choice opens as well.
        const InputLoopHandOver handOver;
        AutoString lines(StatusPopupText(window.GetType()));
        const int32_t choice = g_TrackStatusPopup(lines, false);
        RunStatusChoice(window, choice, event.id == kStatusLineId);
        return;
    }
    case kRightHold: StartListingDrag(window, event.id == kStatusLineId, true); return;
    default: return;
    }
}

void SetStatusPopupFunctionForTesting(StatusPopupFunction track) {
    g_TrackStatusPopup = track ? track : TrackTextPopupMenu;
}
