/*
 * Converts between the editor's lines and counted lists of strings, in both directions as new
 * objects. A failure part way deletes what was built and returns null, so the caller never gets a
 * partial result.
 */
#include "editor/window/editor_line_lists.h"

#include "editor/text/text_position.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/rc_string.h"

CountedList* NewLineListOf(const TextLines& lines) {
    auto* list = new CountedList;
    list->Init();
    for (int32_t row = 0; row < lines.Count(); ++row) {
        RcString line;
        line.InitBuffer(lines.Bytes(row), lines.Length(row));
        RcString* element = NewStringCopy(line);
        line.Release();
        if (!list->InsertAt(element, list->Count())) {
            // The element did not get into the list, so deleting the list would not reach it.
            DeleteString(element);
            DeleteStringList(list);
            return nullptr;
        }
    }
    return list;
}

TextLines* NewTextLinesOf(const CountedList& list) {
    TextLines* lines = NewTextLines();
    if (!lines) return nullptr;
    const int32_t count = list.Count();
    if (!lines->Reserve(count)) {
        DeleteTextLines(lines);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        const auto* line = static_cast<const RcString*>(list.GetAt(i));
        // Cut first, then stripped of trailing blanks: "ab" with two blanks goes from length 4 to
        // 2, and a line of blanks becomes empty.
        int32_t length = line->GetLength() > kMaxLineLength ? kMaxLineLength : line->GetLength();
        while (length > 0 && line->CStr()[length - 1] == ' ') --length;
        if (!lines->Insert(i, line->CStr(), length)) {
            DeleteTextLines(lines);
            return nullptr;
        }
    }
    return lines;
}
