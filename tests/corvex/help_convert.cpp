// Runs one conversion in OUTDIR, as the program does in its current
// directory, and prints the warnings and the fatal error as JSON lines.
// Ends with 2 after a conversion and 1 after a fatal error, the program's
// own exit codes.
//
//   help_convert OPTIONS FILE.hlp OUTDIR     (OPTIONS in hex)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "corvex/writer/convert_help.h"
#include "corvex/writer/rtf_frame.h"
#include "tests/corvex/json_print.h"

namespace {

constexpr int kExitConverted = 2;
constexpr int kExitFatal = 1;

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: help_convert OPTIONS FILE.hlp OUTDIR\n");
        return kExitFatal;
    }
    if (chdir(argv[3]) != 0) {
        perror(argv[3]);
        return kExitFatal;
    }
    PrintingReport report;
    ConvertRequest request = {static_cast<uint32_t>(strtoul(argv[1], nullptr, 16)), argv[2], &report,
                              kPaperEnglish, kPageOfPagesEnglish, "C:\\Program Files\\Velwin\\", nullptr};
    return ConvertHelpFile(request) == kHelpOk ? kExitConverted : kExitFatal;
}
