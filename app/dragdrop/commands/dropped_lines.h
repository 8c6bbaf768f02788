#pragma once
// What receivers make of a dropped text payload (a ListingText): its lines,
// or the file names its listing lines name.

struct CountedList;

// The payload's lines, handed over (the payload keeps none); null for no
// payload.
[[nodiscard]] CountedList* TakeDroppedLines(void* listingText);
// The file names of the payload's listing lines in their order, the
// directory, special and empty lines left out: a new list of strings the
// caller frees (DeleteStringList); null when no line names a file (plain
// text among them).
[[nodiscard]] CountedList* DroppedLineNames(void* listingText);
