#include <cstring>

#include "foundation/tasks/ticks.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/rc_string.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_box.h"

namespace {

// Characters item texts may begin with that typing passes over.
const char kSkippedLead[] = " &*.:?\\";

}  // namespace

bool ListBox::ItemMatches(int32_t item, const RcString& search) {
    ListItem entry;
    GetItem(item, &entry);
    AutoString text(entry.text);
    const char* characters = text.CStr();
    int32_t start = 0;
    const int32_t length = text->GetLength();
    while (start < length && strchr(kSkippedLead, characters[start])) ++start;
    // A remainder shorter than the search text never matches.
    if (length - start < search.GetLength()) return false;
    for (int32_t i = 0; i < search.GetLength(); ++i)
        if (ToUpperChar(static_cast<uint8_t>(characters[start + i])) != static_cast<uint8_t>(search.CStr()[i]))
            return false;
    return true;
}

void ListBox::TypeAhead(int32_t key, const RcString& previous) {
    const uint32_t now = CurrentTicks();
    const uint32_t elapsed = now - typeAheadTime_;
    typeAheadTime_ = now;
    ReleaseInputLoop();
    if (count_ < 2) return;
    const uint8_t typed = static_cast<uint8_t>(key);
    const uint8_t ch = ToUpperChar(typed);
    // A letter typed with Shift searches backwards.
    const int32_t step = (typed != ToLowerChar(typed) && typed == ch) ? -1 : 1;
    char single[2] = {static_cast<char>(ch), 0};
    AutoString search(RcString{});
    search->InitCStr(single);
    int32_t item = current_;
    if (!previous.IsEmpty() && elapsed <= kTypeAheadMs) {
        search.Reset(RcString{});
        search->InitCStr(previous.CStr());
        AppendCStr(search.Get(), single);
    } else {
        typeAheadDirection_ = step;
        item = current_ + step;
    }
    const int32_t d = typeAheadDirection_;
    // At most one pass over the items per search text: a tree list never
    // visits its first item, so a current first item is never met again.
    int32_t visited = 0;
    for (;;) {
        if (item < 0) item = count_ - 1;
        if (item >= count_) item = 0;
        const bool skipped = typeAheadMode_ == kTypeAheadNoFirstItem && item == 0;
        if (!skipped && ItemMatches(item, search)) {
            typeAhead_.Assign(search);
            SetCurrent(item, false);
            return;
        }
        item += d;
        if (item < 0) item = count_ - 1;
        if (item >= count_) item = 0;
        ++visited;
        if (item != current_ && visited < count_) continue;
        const char* text = search.CStr();
        const int32_t length = search->GetLength();
        bool repeated = length > 1;
        for (int32_t i = 0; i < length && repeated; ++i) repeated = static_cast<uint8_t>(text[i]) == ch;
        if (!repeated) break;
        // The same letter typed again cycles through the items it begins.
        search.Reset(RcString{});
        search->InitCStr(single);
        item = current_ + d;
        visited = 0;
    }
    typeAhead_.Assign(search);
}
