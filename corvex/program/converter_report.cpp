#include "corvex/program/converter_report.h"

#include <windows.h>

#include <cstring>

#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/message_format.h"
#include "corvex/program/progress_dialog.h"

namespace {

constexpr size_t kMessageCapacity = 1024;

}  // namespace

void MessageText(const HelpMessage& message, char* out, size_t capacity) {
    FormatMessageText(LoadText(message.id), message, out, capacity);
    if (message.id != kMessageCannotWrite || !message.detail) return;
    // A file that cannot be written is named by the text of a file that
    // cannot be created, after the disk-full line.
    size_t used = strlen(out);
    FormatMessageText(LoadText(kMessageCannotCreate), message, out + used, capacity - used);
}

void ConverterReport::Warning(const HelpMessage& message) {
    char text[kMessageCapacity];
    MessageText(message, text, sizeof text);
    char* lineEnd = strpbrk(text, "\r\n");
    if (lineEnd) *lineEnd = '\0';
    AddProgressWarning(text);
}

void ConverterReport::Fatal(const HelpMessage& message) {
    char text[kMessageCapacity];
    MessageText(message, text, sizeof text);
    MessageBoxA(ProgressWindow(), text, LoadText(CORVEX_TEXT_SEVERE_PROBLEM), MB_OK | MB_ICONERROR);
}

void ConverterReport::Progress(int phase, int percent) {
    ShowProgress(percent, phase);
}
