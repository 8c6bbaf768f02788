/*
 * Translates between the editor window's settings and the text file loader and saver. Loading
 * returns either lines the caller owns or null with an error set in the result.
 */
#include "editor/window/editor_file_access.h"

#include "foundation/text/char_tables.h"

TextLines* LoadEditorFile(const RcString& path, int32_t tabWidth, TabWidthQuestion* question,
                          LineLoadResult* result) {
    RcString name;
    name.InitCopy(path);
    // The loader takes a non-const pointer, so it gets a copy and the caller's path stays as it
    // is.
    AutoString owned(name);
    const LineLoadOptions options = {tabWidth, question, ClassifyHighChar};
    const TextFileLoad load = LoadTextFile(&owned.Get(), options);
    *result = load.facts;
    // Must follow the copy of the facts, which would overwrite it.
    result->error = load.error;
    if (load.error != kLoadErrorNone || !load.lines) {
        DeleteTextLines(load.lines);
        // No lines and no error counts as memory shortage, so null comes with an error.
        if (result->error == kLoadErrorNone) result->error = kLoadErrorMemory;
        return nullptr;
    }
    // A document holds one line at least.
    if (load.lines->Count() == 0 && !load.lines->Insert(0, "", 0)) {
        DeleteTextLines(load.lines);
        result->error = kLoadErrorMemory;
        return nullptr;
    }
    return load.lines;
}

int32_t SaveEditorFile(const RcString& path, const EditorSaveRequest& request) {
    TextFileSaveOptions options = {};
    options.tabFormat = request.tabFormat;
    options.tabWidth = request.tabWidth;
    options.endOfFileMark = request.endOfFileMark;
    options.askBeforeOverwrite = request.askBeforeOverwrite;
    ApplyEditorOptionWord(request.optionWord, &options);
    const DocumentLineSource source(*request.lines);
    return SaveTextFile(source, path, options);
}
