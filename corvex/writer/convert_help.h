#pragma once
// One conversion of a help file into RTF (and, for re-compilation, a help
// project with its baggage files), all written into the current directory.
// A fatal error has been reported through the request's HelpReport when
// kHelpFatal comes back; the caller then ends the program. A failed run
// leaves nothing: the files it created are removed, and a file an output
// would have replaced keeps its old content (OutputFiles).

#include <cstdint>

#include "corvex/reader/help_messages.h"

struct TopicTexts;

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
    // Where the run makes its private directory for temporary files (the
    // pictures of printing output): GetTempPathA's answer, with or without
    // a separator at its end. Null takes TMP or TEMP from the environment.
    const char* temporaryParent;
    const TopicTexts* topicTexts;  // "Contents", "Index", "Page"; null for English
    // The bytes the RTF files may take in all (the free space of the output
    // directory's drive less a reserve); 0 for no limit. Output that would
    // pass it stops with the disk-full error.
    uint64_t outputLimit;
    // A file the caller writes into the directory after the run (its
    // report), whose name no file of the help file may take; null for none.
    const char* reservedName;
};

HelpStatus ConvertHelpFile(const ConvertRequest& request);
