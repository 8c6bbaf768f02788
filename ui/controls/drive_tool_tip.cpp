/*
 * Builds the tip in one pass over the drive names: the first name whose second character is the
 * letter wins, and its text and the hint are appended in turn. Every append goes through
 * AppendBounded, which returns the new length for the next one.
 */
#include "ui/controls/drive_tool_tip.h"

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextDriveHint = 1944;
constexpr int kTextNoDrive = 1945;

// Appends at most what fits, leaving room for the NUL.
size_t AppendBounded(char* buffer, size_t size, size_t used, const char* text, size_t length) {
    // used must be below size, or the unsigned subtraction wraps. With size 80 and used 10, 69
    // characters still fit before the NUL.
    const size_t room = size - 1 - used;
    const size_t count = length < room ? length : room;
    for (size_t i = 0; i < count; ++i) buffer[used + i] = text[i];
    buffer[used + count] = '\0';
    return used + count;
}

}  // namespace

void FillDriveToolTip(char* buffer, size_t size, char letter, const SortedVector* names, bool plain) {
    if (size == 0) return;
    buffer[0] = '\0';
    const RcString* match = nullptr;
    for (int32_t i = 0; names && i < names->Count() && !match; ++i) {
        const auto* name = static_cast<const RcString*>(names->GetAt(i));
        if (name->GetLength() > 1 && name->text[1] == letter) match = name;
    }
    if (!match) {
        if (!plain) {
            const RcString& none = GetText(kTextNoDrive);
            AppendBounded(buffer, size, 0, none.CStr(), static_cast<size_t>(none.GetLength()));
        }
        return;
    }
    size_t used = AppendBounded(buffer, size, 0, match->text + 1, static_cast<size_t>(match->GetLength() - 1));
    if (!plain) {
        const RcString& hint = GetText(kTextDriveHint);
        AppendBounded(buffer, size, used, hint.CStr(), static_cast<size_t>(hint.GetLength()));
    }
}
