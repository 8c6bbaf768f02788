#pragma once
#include <cstdint>
// The listing text of a file window's entries and what is done with it:
// onto the clipboard with the entries' drop-file block, or to the editor or
// the printer as text lines.

class FileWindow;
struct ListingText;

// ListingText/drop-file block of all entries (true) or the marked ones.
[[nodiscard]] ListingText* BuildListingText(FileWindow& window, bool all);
// The listing text and the drop-file block onto the clipboard.
void PutListingOnClipboard(FileWindow& window, bool all);
// The listing text's lines handed to a new Command of a kind (editor or
// print, which become their kinds for lines), run as a task.
void RunListingAsCommand(FileWindow& window, int32_t kind, bool all);
