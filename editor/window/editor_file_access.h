#pragma once
#include <cstdint>

#include "editor/text/document_lines.h"
#include "editor/text/line_loader.h"
#include "editor/text/line_writer.h"
#include "foundation/text/rc_string.h"
// Reading a text file into editor lines and writing lines back, through the
// file-system layer's streams. The window calls only these two, so the
// load and save flows can grow (backups, temporary names, archive
// write-back) behind them.

// The lines of the file (new; null with an error), and the load's facts.
// A negative tab width asks the question at the first tab.
TextLines* LoadEditorFile(const RcString& path, int32_t tabWidth, TabWidthQuestion* question,
                          LineLoadResult* result);
// Writes the lines; false when the file could not be written.
bool SaveEditorFile(const RcString& path, const TextLines& lines, const LineWriteOptions& options);
