#pragma once
// The converter's warnings and fatal errors as JSON lines, one a message,
// for the host checks to read from a test tool's output.
#include <cstdio>

#include "corvex/reader/help_messages.h"
#include "tests/corvex/json_print.h"

class PrintingReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override { Print("warning", message); }
    void Fatal(const HelpMessage& message) override { Print("fatal", message); }
    void Progress(int, int) override {}

private:
    static void Print(const char* kind, const HelpMessage& message) {
        printf("{\"%s\": %d, \"first\": %ld, \"detail\": ", kind, message.id, message.first);
        if (message.detail)
            PrintText(message.detail);
        else
            printf("null");
        printf("}\n");
    }
};
