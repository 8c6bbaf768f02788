#pragma once
// How the converter's reader and writers reach the user: warnings go to the
// progress dialog's list, progress moves its bar, and the one fatal error
// of a run shows the severe-problem box.

#include "corvex/reader/help_messages.h"

class ConverterReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override;
    void Fatal(const HelpMessage& message) override;
    void Progress(int phase, int percent) override;
};

// The message's text in the user's language with its values filled in.
void MessageText(const HelpMessage& message, char* out, size_t capacity);
