/*
 * Runs one pass over the topic records and turns them into RTF, with the state of the pass held in
 * one TopicLoop. WriteTopics sets the loop up, WalkTopics keeps the character position and hands
 * each record to WriteRecord, which passes it to the topic header or the display writer. Display
 * records rely on the position, flags and scroll offsets that the header before them left in the
 * loop. An output file is opened when the first record needs one, and failures travel back as
 * kHelpFatal or through the failed flag of the pass.
 */
#include "corvex/writer/topic_writer.h"

#include <cstring>

#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_topics.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/rtf_tables.h"

namespace {

enum WriterPhase : int {
    kPhaseFirstPass = 6,
    kPhaseTopics = 7,
};
constexpr int kPercentDone = 100;
// Re-compilation output names browse sequences (and runs the first pass).
constexpr uint32_t kOptionBrowseSequences = kOptionFirstPass;

// The topic header's fields in its format part.
struct TopicHeader {
    int32_t browseBack = kNoBrowse;
    int32_t browseForward = kNoBrowse;
    uint32_t number = 0;
    int32_t nonScroll = -1;
    int32_t scroll = -1;
    int32_t nextTopic = -1;  // -1 for the last topic
};
constexpr uint32_t kTopicHeaderSize = 28;

// Built anew for each pass, so only what the browse groups collect is carried from the first pass
// to the real one. The setup is held by reference and must outlive the loop.
struct TopicLoop {
    TopicLoop(const TopicWriterSetup& writerSetup, BrowseGroups* browse) : setup(writerSetup), groups(browse) {}

    const TopicWriterSetup& setup;
    BrowseGroups* groups;
    TopicPass pass;
    RtfOutput out{nullptr};
    FILE* file = nullptr;
    char fileName[kMaxOutputName] = {};
    uint32_t fileNumber = 0;
    uint32_t topicsInFile = 0;
    uint32_t topicCounter = 0;
    uint32_t characterPosition = 0;
    uint32_t topicCharacter = 0;  // the character position of the topic's header
    // The characters of the last record, added to characterPosition when the next record lies in
    // the same block.
    uint32_t previousCount = 0;
    // Set at a topic's header unless printing, cleared by its first context mark. If it is still
    // set at the next header, the topic is reported.
    bool topicWithoutContext = false;
    // True from a topic's header up to its first display or table record, which writes the
    // keywords and also takes the contexts of the header.
    bool firstDisplay = false;
    uint8_t previousType = 0;
    uint32_t topicsSeen = 0;
    TopicHeader header;
    LocalText local;
    HelpBytes keywords;  // one topic's keyword list

    bool Option(uint32_t bit) const { return (setup.options & bit) != 0; }
};

HelpStatus Fatal(TopicLoop* loop, HelpMessageId id, const char* name) {
    loop->pass.Fail(id, name);
    return kHelpFatal;
}

// Does nothing when no file is open. Buffered data may fail to reach the disk only at fclose, so
// its result counts as well as the output's own failure flag. The handle is cleared before the
// error is reported, so a second call cannot close it twice.
HelpStatus CloseFile(TopicLoop* loop) {
    if (!loop->file)
        return kHelpOk;
    CloseRtfFile(&loop->out);
    bool written = fclose(loop->file) == 0 && !loop->out.Failed();
    loop->file = nullptr;
    return written ? kHelpOk : Fatal(loop, kMessageCannotWrite, loop->fileName);
}

// The file before is closed first, and its failure stops the opening. The first pass writes into
// the null device and returns before the RTF header, so it leaves no output file and no project
// entry.
HelpStatus OpenNextFile(TopicLoop* loop) {
    if (CloseFile(loop) != kHelpOk)
        return kHelpFatal;
    ++loop->fileNumber;
    bool realPass = loop->pass.realPass;
    if (realPass)
        RtfFileName(*loop->setup.names, loop->Option(kOptionSplitRtf), loop->fileNumber, loop->fileName,
                    sizeof loop->fileName);
    else
        snprintf(loop->fileName, sizeof loop->fileName, "%s", kNullDevice);
    OutputFiles* outputs = loop->setup.context->outputs;
    if (realPass && outputs)
        loop->file = outputs->CreateOutput(loop->fileName, false);
    else
        loop->file = fopen(loop->fileName, "wb");
    if (!loop->file)
        return Fatal(loop, kMessageCannotCreate, loop->fileName);
    loop->out.Continue(loop->file);
    if (realPass && outputs)
        loop->out.Limit(outputs->Budget());
    // The count starts again with each file; StartTopic compares it with the limit for a split.
    loop->topicsInFile = 0;
    if (!realPass)
        return kHelpOk;
    WriteRtfHeader(loop->setup.frame, loop->setup.project, &loop->out, loop->fileName);
    // The contents field stands only at the head of the first file, even when the RTF is split.
    if (loop->fileNumber == 1 && loop->Option(kOptionToc)) {
        loop->out.Raw("{\\b\\f0\\fs40 ");
        loop->out.Text(loop->pass.texts->contents);
        loop->out.Raw("}\\par {\\field\\fldedit {\\*\\fldinst TOC \\\\f}}\\page ");
    }
    return kHelpOk;
}

// Resets the header first, so a record with fewer than 28 format bytes leaves no links or offsets
// of the topic before. The fields are little-endian 32-bit values at offsets 4 to 24; the first
// four bytes are not used here.
void ReadTopicHeader(const TopicRecord& record, TopicHeader* header) {
    *header = TopicHeader();
    if (record.formatSize < kTopicHeaderSize)
        return;
    const uint8_t* at = record.format;
    header->browseBack = static_cast<int32_t>(ReadLe32(at + 4));
    header->browseForward = static_cast<int32_t>(ReadLe32(at + 8));
    header->number = ReadLe32(at + 12);
    header->nonScroll = static_cast<int32_t>(ReadLe32(at + 16));
    header->scroll = static_cast<int32_t>(ReadLe32(at + 20));
    header->nextTopic = static_cast<int32_t>(ReadLe32(at + 24));
}

// With page links the name becomes a bookmark whose start and end stand together, so it marks a
// place and not a range. The B in front gives it a leading letter even when the name begins with a
// digit. Otherwise the name goes into a # footnote.
void WriteContextMark(TopicLoop* loop, const char* name) {
    RtfOutput* out = &loop->out;
    if (loop->Option(kOptionPageLinks)) {
        char bookmark[kMaxBookmark];
        BookmarkName(name, bookmark, sizeof bookmark);
        out->Raw("{\\*\\bkmkstart B");
        out->Raw(bookmark);
        out->Raw("}{\\*\\bkmkend B");
        out->Raw(bookmark);
        out->Raw("}");
    } else {
        WriteFootnote(&loop->pass, '#', name, static_cast<uint32_t>(strlen(name)), '#');
    }
    loop->topicWithoutContext = false;
}

// Every context that names a character of the record; the first record
// of a topic also takes those that name the topic's header, which may end
// the block before.
void WriteRecordContexts(TopicLoop* loop, uint32_t count, bool firstOfTopic) {
    ConverterContext* context = loop->setup.context;
    if (!context->contexts)
        return;
    uint32_t first = loop->characterPosition;
    if (firstOfTopic && loop->topicCharacter < first)
        first = loop->topicCharacter;
    // Both ends are inclusive: 5 characters from 100 cover 100 to 104. A record without characters
    // still covers its starting position.
    uint32_t last = first + (count ? count - 1 : 0);
    const ContextTables* tables = context->contexts;
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i) {
        uint32_t offset = tables->contexts[i].topicOffset;
        if (offset < first || offset > last)
            continue;
        char name[kMaxContextName + 1];
        ContextNameForHash(context, tables->contexts[i].hash, name);
        WriteContextMark(loop, name);
    }
}

// The buffer is allocated at the first topic that needs it and reused for the later ones. Without
// the index option the whole list goes into one K footnote.
void WriteKeywords(TopicLoop* loop, uint32_t offset) {
    if (!loop->setup.context->keywords)
        return;
    if (!loop->keywords.Size() && !loop->keywords.Allocate(kMaxTopicKeywords + 1)) {
        loop->pass.Fail(kMessageNoMemory, nullptr);
        return;
    }
    char* keywords = reinterpret_cast<char*>(loop->keywords.Data());
    if (!GetTopicKeywords(loop->setup.context, offset, keywords, loop->keywords.Size()))
        return;
    if (!loop->Option(kOptionIndex)) {
        WriteFootnote(&loop->pass, 'K', keywords, static_cast<uint32_t>(strlen(keywords)), 'K');
        return;
    }
    // Each keyword gets an index entry of its own: "open;close" gives two. The last word has no
    // semicolon after it, which sets word to null and ends the loop.
    for (char* word = keywords; word;) {
        char* end = strchr(word, ';');
        uint32_t length = end ? static_cast<uint32_t>(end - word) : static_cast<uint32_t>(strlen(word));
        loop->out.Raw("{\\pard\\plain\\v\\xe {");
        WriteLocalizedText(&loop->pass, word, length, 'K');
        loop->out.Raw("}}\n");
        word = end ? end + 1 : nullptr;
    }
}

// A record belongs to the non-scrolling region when the header names one and the record after it
// starts no later than the scrolling part. With scroll at 500, a record whose successor is at 500
// belongs to it, and one whose successor is at 520 does not. The last record, with next at -1,
// never does.
bool NonScrolling(const TopicLoop* loop, const TopicRecord& record) {
    const TopicHeader& header = loop->header;
    if (header.nonScroll == -1 || record.next == -1)
        return false;
    // In HC30 files next is a distance from the record's position, otherwise it is a position
    // itself. The sum is formed in 64 bits so that it cannot wrap.
    int64_t next = loop->setup.context->hc30 ? static_cast<int64_t>(record.position) + record.next : record.next;
    return header.scroll == -1 || header.scroll >= next;
}

void WriteDisplayRecord(TopicLoop* loop, const TopicRecord& record) {
    ByteCursor format = {record.format, record.formatSize};
    int32_t size;
    uint16_t length = 0;
    // The sizes lead the format part and must be taken in this order, since the cursor then stands
    // where the paragraph or row parser goes on. An HC30 display record has no length field, so
    // that read is skipped and length stays 0.
    bool sized = TakeCompressedLong(&format, &size) &&
                 (record.type == kRecordHc30Display || TakeCompressedUShort(&format, &length));
    if (!loop->setup.context->hc30)
        WriteRecordContexts(loop, length, loop->firstDisplay);
    if (loop->firstDisplay) {
        loop->firstDisplay = false;
        // HC30 looks keywords up by the position of the topic's first display record, other files
        // by the character position of the header.
        WriteKeywords(loop, loop->setup.context->hc30 ? record.position : loop->topicCharacter);
    }
    // This test comes after the contexts and keywords, so a topic keeps them even when the sizes
    // of its first record cannot be read.
    if (!sized)
        return;
    bool nonScrolling = NonScrolling(loop, record);
    TextCursor text = {reinterpret_cast<const char*>(record.text), record.textSize};
    if (record.type == kRecordTable) {
        // A row directly after the topic header goes without the paragraph break.
        if (loop->previousType != kRecordTopicHeader)
            loop->out.Raw("\\par");
        WriteTableRow(&loop->pass, &text, &format, nonScrolling);
        loop->previousCount = length;
        return;
    }
    uint32_t counted = WriteParagraph(&loop->pass, &text, &format, nonScrolling, false);
    // An HC30 display record states no length, so the count from WriteParagraph takes its place.
    loop->previousCount = record.type == kRecordHc30Display ? counted : length;
}

// A newly opened file needs no separator before its first topic. With SplitRtf the first file
// takes 152 topics, and the header of the 153rd opens the second.
HelpStatus StartTopic(TopicLoop* loop) {
    bool split = loop->Option(kOptionSplitRtf) && loop->topicsInFile == kTopicsPerRtfFile;
    if (!loop->file || split)
        return OpenNextFile(loop);
    if (loop->Option(kOptionPageBreak))
        loop->out.Raw("\\page\\pard\n");
    else
        loop->out.Raw("\\par\\pard\\par\n");
    if (loop->local.file)
        fputs("------------------- New topic -------------------\n", loop->local.file);
    return kHelpOk;
}

// The text part holds the title and then the entry macros, each ended by a NUL. strnlen keeps
// every read inside the record when the last NUL is missing. Macros are left out for printing.
void WriteTitleAndMacros(TopicLoop* loop, const TopicRecord& record) {
    TopicPass* pass = &loop->pass;
    bool forPrint = loop->Option(kOptionForPrint);
    const char* text = reinterpret_cast<const char*>(record.text);
    uint32_t left = record.textSize;
    uint32_t title = static_cast<uint32_t>(strnlen(text, left));
    if (title && forPrint && loop->Option(kOptionToc)) {
        loop->out.Raw("{\\pard\\plain\\f0\\v\\tc{");
        WriteLocalizedText(pass, text, title, '$');
        // A topic with a predecessor in its browse sequence goes to level 2 of the contents, any
        // other to level 1.
        loop->out.Control("}\\tcl", loop->header.browseBack != kNoBrowse ? 2 : 1);
        loop->out.Raw("}\n");
    } else if (title) {
        WriteFootnote(pass, '$', text, title, '$');
    }
    if (forPrint)
        return;
    // The NUL is stepped over only when there is one: of 10 bytes, a title of 4 leaves 5 and a
    // title of 10 leaves 0. The macro loop below counts in the same way.
    uint32_t skipped = title < left ? title + 1 : title;
    text += skipped;
    left -= skipped;
    while (left) {
        uint32_t macro = static_cast<uint32_t>(strnlen(text, left));
        if (macro)
            WriteFootnote(pass, '!', text, macro, '!');
        uint32_t taken = macro < left ? macro + 1 : macro;
        text += taken;
        left -= taken;
    }
}

void WriteBrowseCode(TopicLoop* loop) {
    bool hc30 = loop->setup.context->hc30;
    // HC30 browse links name topics by number, biased as their context hashes.
    int32_t topic = hc30 ? static_cast<int32_t>(loop->topicCounter + kHc30HashBias)
                         : static_cast<int32_t>(loop->characterPosition);
    char code[kMaxBrowseCode];
    if (loop->groups->Code(loop->header.browseBack, topic, loop->header.browseForward, code, sizeof code))
        WriteFootnote(&loop->pass, '+', code, static_cast<uint32_t>(strlen(code)), '+');
}

HelpStatus WriteTopicHeader(TopicLoop* loop, const TopicRecord& record) {
    ConverterContext* context = loop->setup.context;
    // This judges the topic that just ended, so it must run before topicCounter and the flag
    // change to the new one.
    if (loop->topicWithoutContext && !context->hc30)
        loop->pass.Warn(kMessageTopicWithoutContext, static_cast<long>(loop->topicCounter));
    // Kept here because ReadTopicHeader overwrites it. If topic 7 is followed by topic 9, the
    // warning names 7.
    uint32_t previousNumber = loop->header.number;
    ReadTopicHeader(record, &loop->header);
    // Topics are numbered one after the other: a gap is topics that the
    // damaged links of the stream passed over.
    if (!context->hc30 && loop->topicsSeen && loop->header.number != previousNumber + 1)
        loop->pass.Warn(kMessageTopicsLost, static_cast<long>(previousNumber));
    ++loop->topicsSeen;
    loop->topicCharacter = loop->characterPosition;
    loop->topicCounter = context->hc30 ? loop->topicCounter + 1 : loop->header.number;
    if (StartTopic(loop) != kHelpOk)
        return kHelpFatal;
    // Counted after StartTopic, because opening a file sets the count back to 0.
    ++loop->topicsInFile;
    loop->firstDisplay = true;
    loop->topicWithoutContext = !loop->Option(kOptionForPrint);
    // An HC30 topic gets its context name from its running number, so the name is written here;
    // display records look up contexts only for other files.
    if (context->hc30) {
        char name[kMaxContextName + 1];
        ContextNameForHash(context, loop->topicCounter + kHc30HashBias, name);
        WriteFootnote(&loop->pass, '#', name, static_cast<uint32_t>(strlen(name)), '#');
        loop->topicWithoutContext = false;
    }
    WriteTitleAndMacros(loop, record);
    if (loop->Option(kOptionBrowseSequences))
        WriteBrowseCode(loop);
    return kHelpOk;
}

// Maps the block to this pass's share of the progress: 50 to 100 for printing, else 50 to 75 for
// the first pass and 75 to 100 for the real one. Block 10 of 40 gives 62, 56 or 81. A count of 0
// returns early, as it would be a division by zero.
void ReportBlock(TopicLoop* loop, uint32_t block, uint32_t blocks) {
    if (!blocks)
        return;
    int percent;
    if (loop->Option(kOptionForPrint))
        percent = 50 + static_cast<int>(block * 50 / blocks);
    else if (loop->pass.realPass)
        percent = 75 + static_cast<int>(block * 25 / blocks);
    else
        percent = 50 + static_cast<int>(block * 25 / blocks);
    loop->setup.context->report->Progress(loop->pass.realPass ? kPhaseTopics : kPhaseFirstPass, percent);
}

HelpStatus WriteRecord(TopicLoop* loop, const TopicRecord& record) {
    switch (record.type) {
    case kRecordTopicHeader:
        loop->previousCount = 0;
        return WriteTopicHeader(loop, record);
    case kRecordHc30Display:
    case kRecordDisplay:
    case kRecordTable:
        // A display record may come before any topic header, and then has to open the file itself.
        if (!loop->file && OpenNextFile(loop) != kHelpOk)
            return kHelpFatal;
        WriteDisplayRecord(loop, record);
        return kHelpOk;
    default:
        loop->pass.Warn(kMessageUnknownRecordType, record.type);
        // No characters are counted for an unknown record, so the next one in the block keeps the
        // same position.
        loop->previousCount = 0;
        return kHelpOk;
    }
}

// The field gathers the \xe entries that WriteKeywords leaves in the text.
void WriteIndexField(TopicLoop* loop) {
    RtfOutput* out = &loop->out;
    out->Raw("\\page{\\b\\f0\\fs40\\s24 ");
    out->Text(loop->pass.texts->index);
    out->Raw("}\\par\\par{\\field{\\*\\fldinst{\\f0\\cf1 INDEX \\\\h \"\\emdash A\\emdash \" \\\\c \"2\" }}}");
}

// Puts .TXT in place of the extension. A dot before the last backslash belongs to a directory and
// stays: C:\a.b\help becomes C:\a.b\help.TXT.
void LocalFilePath(const OutputNames& names, char* path, uint32_t capacity) {
    snprintf(path, capacity, "%s", names.input);
    char* dot = strrchr(path, '.');
    char* separator = strrchr(path, '\\');
    if (dot && (!separator || dot > separator))
        *dot = '\0';
    size_t length = strlen(path);
    snprintf(path + length, capacity - length, ".TXT");
}

HelpStatus WalkTopics(TopicLoop* loop) {
    uint32_t blocks = TopicBlockCount(loop->setup.context);
    HelpStatus written = kHelpOk;
    HelpStatus read = VisitTopicRecords(loop->setup.context, [&](const TopicRecord& record) {
        ReportBlock(loop, record.block, blocks);
        // A new block states its own base, so a miscounted record shifts positions only to the end
        // of its block. The count is added before WriteRecord replaces it.
        if (record.blockChanged)
            loop->characterPosition = record.characterBase;
        else
            loop->characterPosition += loop->previousCount;
        written = WriteRecord(loop, record);
        // Set after WriteRecord, which still needs the type of the record before to decide on the
        // break ahead of a table row.
        loop->previousType = record.type;
        return written == kHelpOk && !loop->pass.failed && !loop->out.Failed();
    });
    // A failed output is not reported here; CloseFile does that when WriteTopics closes the file.
    if (read != kHelpOk || written != kHelpOk || loop->pass.failed)
        return kHelpFatal;
    // The stream ended before the topic that the last one names as its
    // successor, or |TOPIC gave no topic at all (a file without |TOPIC
    // simply has none).
    if (!loop->topicsSeen && FindInternalFile(loop->setup.context, "|TOPIC"))
        loop->pass.Warn(kMessageNoTopics);
    else if (!loop->setup.context->hc30 && loop->header.nextTopic != -1 && !loop->out.Failed())
        loop->pass.Warn(kMessageTopicsLost, static_cast<long>(loop->header.number));
    return kHelpOk;
}

}  // namespace

// The pass is given pointers to the loop's own output and localisation file, so it is valid only
// as long as the loop stays in place.
HelpStatus WriteTopics(const TopicWriterSetup& setup, BrowseGroups* groups, bool realPass) {
    TopicLoop loop(setup, groups);
    TopicPass& pass = loop.pass;
    pass.context = setup.context;
    pass.options = setup.options;
    pass.realPass = realPass;
    pass.out = &loop.out;
    pass.fonts = setup.frame.fonts;
    pass.windows = setup.windows;
    pass.texts = setup.texts ? setup.texts : &kTopicTextsEnglish;
    pass.local = &loop.local;
    pass.pageRef[0] = '\0';
    LocalFilePath(*setup.names, loop.local.path, sizeof loop.local.path);
    setup.context->report->Progress(realPass ? kPhaseTopics : kPhaseFirstPass, 0);
    HelpStatus status = WalkTopics(&loop);
    // A help file without topics still gives its RTF file.
    if (status == kHelpOk && !loop.file)
        status = OpenNextFile(&loop);
    // The index goes at the end of the last file, which the step above has made sure is open.
    if (status == kHelpOk && realPass && loop.Option(kOptionIndex))
        WriteIndexField(&loop);
    // Runs after a failure too, so the file is closed on each path; a failed close turns a good
    // status into a fatal one.
    if (CloseFile(&loop) != kHelpOk)
        status = kHelpFatal;
    // fclose stands before the status test, so the localisation file is closed in any case, but
    // its error is reported only when nothing failed earlier.
    if (loop.local.file && fclose(loop.local.file) != 0 && status == kHelpOk)
        status = Fatal(&loop, kMessageCannotWrite, loop.local.path);
    if (status == kHelpOk && realPass)
        setup.context->report->Progress(kPhaseTopics, kPercentDone);
    return status;
}
