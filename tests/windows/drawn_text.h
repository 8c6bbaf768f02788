#pragma once
#include <string>

#include "tests/support/string_helpers.h"
#include "ui/drawing/display_record.h"
#include "ui/window/window_base.h"

// The texts a window draws, joined in drawing order.
inline std::string DrawnText(WindowBase& window) {
    std::string joined;
    DisplayList& records = window.GetDisplayList();
    for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
        if (r->kind == kDisplayText) joined += Str(*r->Text());
    return joined;
}
