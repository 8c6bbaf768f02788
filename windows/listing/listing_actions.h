#pragma once
#include <cstdint>
// The listing text of a file window's entries and what is done with it:
// onto the clipboard with the entries' drop-file block, or to the editor or
// the printer as text lines.

class FileWindow;
struct ListingText;

// What building a listing asks of the program. Defaults: the memory
// manager's reserve test and the program's error box; tests replace them.
struct ListingServices {
    bool (*isMemoryLow)();
    void (*showError)(int textId);
};
extern ListingServices g_ListingServices;
void ResetListingServices();

// The message shown when memory runs low while a listing is built.
constexpr int kTextListingMemoryLow = 563;

// A new ListingText of all entries (true) or those counted as marked: the
// header line, one line per entry and an empty line. When memory runs low
// on the way the lines built are dropped, text 563 is shown and the record
// holds one empty line. Never null.
[[nodiscard]] ListingText* BuildListingText(FileWindow& window, bool all);
// The listing text and the drop-file block onto the clipboard.
void PutListingOnClipboard(FileWindow& window, bool all);
// The listing text's lines handed to a new Command of a kind (editor or
// print, which become their kinds for lines), run as a task.
void RunListingAsCommand(FileWindow& window, int32_t kind, bool all);
