/*
 * Turns a dropped ListingText into string lists, either by taking its lines or by copying out its
 * file names.
 */
#include "app/dragdrop/commands/dropped_lines.h"

#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "ui/input/listing_text.h"

CountedList* TakeDroppedLines(void* listingText) {
    return listingText ? static_cast<ListingText*>(listingText)->TakeLines() : nullptr;
}

CountedList* DroppedLineNames(void* listingText) {
    const ListingText* text = static_cast<const ListingText*>(listingText);
    if (!text || !text->HasColumns()) return nullptr;
    CountedList* names = nullptr;
    for (int32_t line = 0; line < text->LineCount(); ++line) {
        AutoString name(text->GetFileName(line));
        if (name->IsEmpty()) continue;
        // The list is made at the first name found, so a payload that names no file gives null,
        // not an empty list.
        if (!names) names = NewCountedList();
        names->InsertAt(NewStringCopy(name), names->Count());
    }
    return names;
}
