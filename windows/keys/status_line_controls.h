#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The two status lines of a file window as controls: double clicks mark
// or unmark every entry, the right click pops up the marking and listing
// menu, a right hold drags the listing text. The first line stands for all
// entries, the second for the marked ones.

class FileWindow;
struct ControlEvent;

// The popup's entries, in menu order.
enum StatusPopupChoice : int32_t {
    kStatusMarkAll = 0,
    kStatusUnmarkAll = 1,
    kStatusInvertMarks = 2,
    kStatusSelectWithFileSet = 3,
    kStatusListingToClipboard = 4,
    kStatusListingToEditor = 5,
    kStatusPrintListing = 6,
    kStatusBrowse = 7,  // not in search-result windows
};

// The popup's menu lines for a window type (a new string).
[[nodiscard]] RcString StatusPopupText(int32_t windowType);

void HandleStatusLine(FileWindow& window, const ControlEvent& event);

// Shows a popup menu of menu-definition lines and answers the chosen
// entry's item code, -1 when nothing was chosen. Tests answer it
// themselves; null restores the real popup.
typedef int32_t (*StatusPopupFunction)(const RcString& lines, bool bringForward);
void SetStatusPopupFunctionForTesting(StatusPopupFunction track);
