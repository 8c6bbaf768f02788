#include "windows/listing/listing_actions.h"

ListingText* BuildListingText(FileWindow&, bool) { return nullptr; }

void PutListingOnClipboard(FileWindow&, bool) {}

void RunListingAsCommand(FileWindow&, int32_t, bool) {}
