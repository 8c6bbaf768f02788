#pragma once
// The topics of a help file as RTF: each topic's footnotes (context names,
// title, keywords, browse code, entry macros) or, for printing, bookmarks,
// table-of-contents and index entries, then its paragraphs and table rows.
// Topics are separated by page breaks or blank paragraphs; with SplitRtf a
// new file starts every kTopicsPerRtfFile topics. Re-compilation runs a
// first pass into the null device that collects the browse sequences, so
// the real pass names every topic's group and place.

#include <cstdio>

#include "corvex/reader/help_messages.h"
#include "corvex/writer/browse_groups.h"
#include "corvex/writer/output_names.h"
#include "corvex/writer/rtf_frame.h"
#include "corvex/writer/topic_pass.h"

constexpr uint32_t kTopicsPerRtfFile = 152;

struct TopicWriterSetup {
    ConverterContext* context;
    uint32_t options;
    const OutputNames* names;
    FILE* project;
    RtfFrame frame;  // the frame each RTF file starts with
    const SecondaryWindows* windows;
    const TopicTexts* texts;
};

// One pass over |TOPIC. The real pass writes the RTF files (and names them
// in the project); a first pass only fills `groups`.
HelpStatus WriteTopics(const TopicWriterSetup& setup, BrowseGroups* groups, bool realPass);
