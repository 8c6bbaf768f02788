#pragma once
// One conversion of a help file into RTF (and, for re-compilation, a help
// project with its baggage files), all written into the current directory.
// A fatal error has been reported through the request's HelpReport when
// kHelpFatal comes back; the caller then ends the program.

#include <cstdint>

#include "corvex/reader/help_messages.h"

// The conversion options (kOptionPageLinks lives with the context reader).
enum ConvertOption : uint32_t {
    kOptionNoShg = 0x0001,
    kOptionEmbedPictures = 0x0002,
    kOptionForPrint = 0x0004,
    kOptionFirstPass = 0x0008,
    kOptionPageBreak = 0x0010,
    kOptionJumps = 0x0020,
    kOptionEwSupport = 0x0040,
    kOptionToc = 0x0200,
    kOptionIndex = 0x0400,
    kOptionSplitRtf = 0x0800,
    kOptionProgress = 0x1000,
    kOptionLocalize = 0x4000,
};

struct ConvertRequest {
    uint32_t options;
    const char* inputPath;
    HelpReport* report;
    const char* paper;             // RTF syntax of the paper size
    const char* pageFooter;        // RTF syntax of "Page n of m"
    const char* programDirectory;  // where the template lies, '\' at its end
    const char* temporaryDirectory;  // the run's own folder for temporary files, '\' at its end
};

HelpStatus ConvertHelpFile(const ConvertRequest& request);
