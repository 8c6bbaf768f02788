/*
 * Carries lines of text together with the column positions that let a listing line be turned back
 * into a file name. Init takes the list over, readers go through LineAt, which tolerates a missing
 * list or a bad index, and the list leaves either through TakeLines or through a task that deletes
 * it. Without columns the same record serves plain text.
 */
#include "ui/input/listing_text.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextExtensionSeparator = 95;

bool IsMarkerCharacter(char c) { return c == '>' || c == 'e'; }

// A field of a line without its trailing blanks.
RcString LineField(const RcString& line, int32_t start, int32_t width) {
    AutoString field(line.Mid(start, width));
    TrimTrailingBlanks(field.Get());
    return field.Detach();
}

}  // namespace

void ListingText::Init(CountedList* textLines, int32_t name, int32_t extension, int32_t marker,
                       int32_t nameFieldWidth, int32_t extensionFieldWidth) {
    lines = textLines;
    nameColumn = name;
    extensionColumn = extension;
    markerColumn = marker;
    nameWidth = nameFieldWidth;
    extensionWidth = extensionFieldWidth;
}

void ListingText::InitPlain(CountedList* textLines) {
    // Any one negative column makes HasColumns false, so GetFileName answers the empty text for
    // each line.
    Init(textLines, kNoListingColumn, kNoListingColumn, kNoListingColumn, 0, 0);
}

int32_t ListingText::LineCount() const { return lines ? lines->Count() : 0; }

const RcString& ListingText::LineAt(int32_t index) const {
    if (index < 0 || index >= LineCount()) return SharedEmptyText();
    const auto* line = static_cast<const RcString*>(lines->GetAt(index));
    return line ? *line : SharedEmptyText();
}

RcString ListingText::GetFileName(int32_t index) const {
    const RcString& line = LineAt(index);
    if (!HasColumns() || line.IsEmpty()) return SharedEmptyText();
    // With the marker column at 20 the probe is position 27. A line of 27 characters or fewer has
    // nothing there and counts as a file.
    const int32_t probe = markerColumn + kListingMarkerProbeOffset;
    if (probe < line.GetLength() && IsMarkerCharacter(line.CStr()[probe])) return SharedEmptyText();
    AutoString name(LineField(line, nameColumn, nameWidth));
    AutoString extension(LineField(line, extensionColumn, extensionWidth));
    if (extension->IsEmpty()) return name.Detach();
    AutoString joined(ConcatStr(name, GetText(kTextExtensionSeparator)));
    return ConcatStr(joined, extension);
}

CountedList* ListingText::TakeLines() {
    // The pointer is cleared before it is handed on, so the list has one owner and a second call
    // gives null.
    CountedList* taken = lines;
    lines = nullptr;
    return taken;
}

void ListingText::FreeLinesLater() {
    CountedList* taken = TakeLines();
    if (taken) CreateTask(DeleteLineListTask, taken, kTaskOrdinary);
}

ListingText* NewListingText(CountedList* lines, int32_t nameColumn, int32_t extensionColumn, int32_t markerColumn,
                            int32_t nameWidth, int32_t extensionWidth) {
    // The plain new leaves the fields without values; Init sets each of them.
    auto* text = new ListingText;
    text->Init(lines, nameColumn, extensionColumn, markerColumn, nameWidth, extensionWidth);
    return text;
}

void DeleteListingText(ListingText* text) {
    if (!text) return;
    // The lines are detached first, so the deletion task does not depend on the record, which goes
    // at once.
    text->FreeLinesLater();
    delete text;
}
