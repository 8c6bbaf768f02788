// Runs one conversion in OUTDIR, as the program does in its current
// directory, and prints the warnings and the fatal error as JSON lines.
// Ends with 2 after a conversion and 1 after a fatal error, the program's
// own exit codes.
//
//   help_convert OPTIONS FILE.hlp OUTDIR [LIMIT]
//
// OPTIONS in hex; LIMIT the bytes the RTF output may take (none without).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "corvex/writer/convert_help.h"
#include "corvex/writer/rtf_frame.h"
#include "tests/corvex/json_report.h"

namespace {

constexpr int kExitConverted = 2;
constexpr int kExitFatal = 1;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: help_convert OPTIONS FILE.hlp OUTDIR [LIMIT]\n");
        return kExitFatal;
    }
    if (chdir(argv[3]) != 0) {
        perror(argv[3]);
        return kExitFatal;
    }
    PrintingReport report;
    ConvertRequest request = {static_cast<uint32_t>(strtoul(argv[1], nullptr, 16)), argv[2], &report,
                              kPaperEnglish, kPageOfPagesEnglish, "C:\\Program Files\\Velwin\\", nullptr, nullptr,
                              argc == 5 ? strtoull(argv[4], nullptr, 10) : 0, nullptr};
    return ConvertHelpFile(request) == kHelpOk ? kExitConverted : kExitFatal;
}
