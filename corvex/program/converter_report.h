#pragma once
// How the converter's reader and writers reach the user: warnings go to the
// progress dialog's list and are kept for the run's report file, progress
// moves its bar, and the one fatal error of a run shows the severe-problem
// box.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_messages.h"

class ConverterReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override;
    void Fatal(const HelpMessage& message) override;
    void Progress(int phase, int percent) override;

    uint32_t WarningCount() const { return lines_.Count(); }
    // Writes the warnings, one a line, to `name` in the current directory
    // (replacing the report of an earlier run only once it is complete).
    // False when it could not be written.
    bool WriteReportFile(const char* name) const;

private:
    HelpTable<uint32_t> lines_;  // offsets in the pool
    HelpStringPool pool_;
};

// The report file of a conversion: the input's name without its directory
// and extension, and ".LOG" ("C:\HELP\EDITOR.HLP" gives "EDITOR.LOG").
void ReportFileName(const char* inputPath, char* name, size_t capacity);

// The bytes the conversion's output may take: the free space of the
// current directory's drive less a reserve, at least 1; 0 (no limit) when
// the free space cannot be learned.
uint64_t OutputSpaceLimit();

// The message's text in the user's language with its values filled in.
void MessageText(const HelpMessage& message, char* out, size_t capacity);
