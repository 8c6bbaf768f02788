#pragma once
#include <cstdint>

#include "editor/file/text_file_io.h"
#include "editor/text/document_lines.h"
#include "editor/text/line_loader.h"
#include "foundation/text/rc_string.h"
// The window's side of reading and writing text files: the loader's options
// from the window's tab width and question, and the save's options from its
// option word.

// The lines of the file (new; null with an error), and the load's facts.
// A negative tab width asks the question at the first tab.
TextLines* LoadEditorFile(const RcString& path, int32_t tabWidth, TabWidthQuestion* question,
                          LineLoadResult* result);

struct EditorSaveRequest {
    const TextLines* lines;
    int32_t tabFormat, tabWidth;
    bool endOfFileMark;
    uint32_t optionWord;
    // A new name or a block: an existing file is replaced only after a
    // question.
    bool askBeforeOverwrite;
};
// kSaveDone, kSaveDeclined or the message to show.
int32_t SaveEditorFile(const RcString& path, const EditorSaveRequest& request);
