/*
 * Turns a conversion's messages into text and passes them on: a warning goes to the progress
 * dialog and into a string pool, with its offset kept in a table, and a fatal error goes into a
 * message box. The kept lines are later written through an output set that is committed only if
 * all writes and the close succeeded. The report's name and the limit on output space are worked
 * out here too.
 */
#include "corvex/program/converter_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/message_format.h"
#include "corvex/program/progress_dialog.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/output_names.h"
#include "foundation/system/later_calls.h"

namespace {

constexpr size_t kMessageCapacity = 1024;
constexpr char kReportExtension[] = ".LOG";
// Room the output leaves on its drive, so that the system and the program
// can still write once the conversion stops at the limit.
constexpr uint64_t kOutputReserve = 4ull * 1024 * 1024;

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
    // The text is cut at its first line break, because the report file holds one line for each
    // warning.
    char* lineEnd = strpbrk(text, "\r\n");
    if (lineEnd) *lineEnd = '\0';
    AddProgressWarning(text);
    uint32_t at = pool_.Add(text, static_cast<uint32_t>(strlen(text)));
    // If the pool has no offset to give, the warning has still been shown but is neither counted
    // nor written to the report.
    if (at != UINT32_MAX) lines_.Append(at);
}

bool ConverterReport::WriteReportFile(const char* name) const {
    OutputFiles files;
    FILE* file = files.CreateOutput(name, true);
    if (!file) return false;
    bool written = true;
    for (uint32_t i = 0; i < lines_.Count(); ++i)
        if (fputs(pool_.At(lines_[i]), file) < 0 || fputc('\n', file) == EOF) written = false;
    // Closing flushes buffered text, so a full disk may show only here. That is why the result is
    // checked before the commit.
    if (fclose(file) != 0) written = false;
    const char* failed;
    if (written && files.Commit(&failed)) return true;
    files.Discard();
    return false;
}

void ReportFileName(const char* inputPath, char* name, size_t capacity) {
    OutputNames names;
    MakeOutputNames(inputPath, false, true, &names);
    snprintf(name, capacity, "%s%s", names.base, kReportExtension);
}

uint64_t OutputSpaceLimit() {
    uint64_t free, total;
    if (!QueryDriveSpace(nullptr, true, &free, &total)) return 0;
    // Since 0 stands for no limit, a drive with no more than the reserve free gives 1. With 10 MB
    // free the limit is 6 MB.
    return free > kOutputReserve ? free - kOutputReserve : 1;
}

void ConverterReport::Fatal(const HelpMessage& message) {
    char text[kMessageCapacity];
    MessageText(message, text, sizeof text);
    MessageBoxA(ProgressWindow(), text, LoadText(CORVEX_TEXT_SEVERE_PROBLEM), MB_OK | MB_ICONERROR);
}

void ConverterReport::Progress(int phase, int percent) {
    ShowProgress(percent, phase);
}
