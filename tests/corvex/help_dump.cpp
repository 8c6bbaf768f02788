// Prints as JSON what the WinHelp reader finds in a help file: the
// directory, |SYSTEM, the phrases, every TopicLink record with its
// character position, the contexts with their reconstructed names, each
// topic's keywords, the map, the baggage, and the warnings and the fatal
// error reported. reader_check.py compares it with hlpgen.py's JSON.
//
//   help_dump FILE.hlp

#include <cstdio>
#include <cstring>

#include "corvex/reader/byte_cursor.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_file.h"
#include "corvex/reader/help_fonts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_phrases.h"
#include "corvex/reader/help_system.h"
#include "corvex/reader/help_topics.h"
#include "tests/corvex/json_print.h"

namespace {

// Opens one help file and prints its parts as the elements of a single JSON array. main opens the
// array, Dump reads the tables and calls the Print functions in turn, and main closes the array
// with the status. The ConverterContext carries what has been read from one step to the next, so
// the tables must be read before the parts that look things up in them. This report prints
// warnings and fatal errors as elements of the same array, at the point where they occur.
class JsonReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override { Print("warning", message); }
    void Fatal(const HelpMessage& message) override { Print("fatal", message); }
    void Progress(int, int) override {}

private:
    void Print(const char* kind, const HelpMessage& message) {
        printf("{\"%s\": [%d, %ld, %ld, ", kind, message.id, message.first, message.second);
        if (message.detail)
            PrintText(message.detail);
        else
            printf("null");
        // Elements end with a comma throughout, which works because main prints one last element,
        // the status, without one.
        printf("]},\n");
    }
};

// The character count of a display record or table row: the topic length
// of its format part.
uint32_t DisplayCount(const TopicRecord& record) {
    // HC30 records have no topic length: their characters are the text's.
    if (record.type == kRecordHc30Display) {
        uint32_t count = 0;
        // Zero bytes separate pieces of text and are not characters: the bytes "ab", zero, "c"
        // count as 3.
        for (uint32_t i = 0; i < record.textSize; ++i)
            count += record.text[i] != 0;
        return count;
    }
    if (record.type != kRecordDisplay && record.type != kRecordTable)
        return 0;
    // The topic length is the second value of the format part. Both are compressed and vary in
    // width, so the size has to be taken first just to get past it. A part that ends too early
    // counts as 0.
    ByteCursor cursor = {record.format, record.formatSize};
    int32_t size;
    uint16_t length;
    if (!TakeCompressedLong(&cursor, &size) || !TakeCompressedUShort(&cursor, &length))
        return 0;
    return length;
}

HelpStatus PrintSystem(ConverterContext* context) {
    SystemTexts texts;
    SystemRecords records;
    // Both reads come before the first printf, so a message they report or a failure cannot fall
    // into the middle of the object.
    if (ReadSystemTexts(context, &texts) != kHelpOk || ReadSystemRecords(context, &records) != kHelpOk)
        return kHelpFatal;
    printf("{\"minor\": %u, \"compressed\": %s, \"title\": ", context->system.minor,
           context->topicsCompressed ? "true" : "false");
    PrintText(texts.hasTitle ? texts.title : "");
    printf(", \"copyright\": ");
    PrintText(texts.copyright);
    printf(", \"citation\": ");
    PrintText(texts.citation);
    printf(", \"system_records\": [");
    for (uint32_t i = 0; i < records.records.Count(); ++i) {
        printf("%s[%u, ", i ? ", " : "", records.records[i].type);
        // The records share one block of data; each entry holds only its offset and size in it.
        PrintHex(records.data.Data() + records.records[i].offset, records.records[i].size);
        printf("]");
    }
    printf("]},\n");
    return kHelpOk;
}

void PrintDirectory(ConverterContext* context) {
    printf("{\"files\": [");
    for (uint32_t i = 0; i < context->files.Count(); ++i) {
        printf("%s", i ? ", " : "");
        PrintText(context->files[i].name);
    }
    printf("], \"phrases\": [");
    // HasPhrases is asked before the count is read, because a file without phrases may have no
    // table to look at. The list is then empty and the kind below is null.
    for (uint32_t i = 0; HasPhrases(context) && i < context->phrases->count; ++i) {
        const uint8_t* text;
        uint32_t length;
        GetPhrase(context, i, &text, &length);
        printf("%s", i ? ", " : "");
        PrintString(text, length);
    }
    printf("], \"phrase_kind\": %s},\n",
           !HasPhrases(context) ? "null" : context->phrases->indexed ? "\"index\"" : "\"old\"");
}

// Walks the records in file order and works out each one's character position from the record
// before it. Returns kHelpFatal as soon as the stream fails, with the records before that already
// printed.
HelpStatus PrintTopics(ConverterContext* context) {
    TopicStream stream;
    if (stream.Begin(context) != kHelpOk)
        return kHelpFatal;
    uint32_t charpos = 0;
    uint32_t count = 0;
    bool first = true;
    bool afterHeader = false;
    for (;;) {
        TopicRecord record;
        bool more;
        if (stream.Next(&record, &more) != kHelpOk)
            return kHelpFatal;
        if (!more)
            break;
        // count still belongs to the previous record here, so this line must stay before the next
        // one. After a record at 100 with 20 characters the next is at 120, unless a new block
        // begins, which brings its own base.
        charpos = first || record.blockChanged ? record.characterBase : charpos + count;
        count = DisplayCount(record);
        first = false;
        printf("{\"link\": {\"type\": %u, \"pos\": %u, \"charpos\": %u, \"count\": %u, \"text\": ", record.type,
               record.position, charpos, count);
        PrintString(record.text, record.textSize);
        // A topic's keywords: at its character position, in HC30 files at
        // the position of its first display record.
        bool keywordsHere = context->hc30 ? record.type == kRecordHc30Display && afterHeader
                                          : record.type == kRecordTopicHeader;
        // afterHeader still describes the previous record, so in HC30 files only a display record
        // directly behind a topic header gets the keywords, and later ones of the same topic do
        // not.
        if (keywordsHere) {
            static char words[kMaxTopicKeywords + 1];
            uint32_t at = context->hc30 ? record.position : charpos;
            printf(", \"keywords\": ");
            PrintText(GetTopicKeywords(context, at, words, sizeof words) ? words : "");
        }
        // Set only after the keyword test above, which needs the value from the record before.
        afterHeader = record.type == kRecordTopicHeader;
        printf("}},\n");
    }
    printf("{\"topic_blocks\": %u},\n", stream.BlockCount());
    return kHelpOk;
}

// Needs the tables that Dump reads beforehand; it reads nothing from the file by itself. Contexts
// are stored as hashes, so the printed names are reconstructed ones.
void PrintContexts(ConverterContext* context) {
    ContextTables* tables = context->contexts;
    printf("{\"contexts\": [");
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i) {
        char name[kMaxContextName + 1];
        ContextNameForHash(context, tables->contexts[i].hash, name);
        printf("%s[%u, %u, ", i ? ", " : "", tables->contexts[i].hash, tables->contexts[i].topicOffset);
        PrintText(name);
        printf("]");
    }
    printf("], \"map\": [");
    for (uint32_t i = 0; i < tables->map.Count(); ++i) {
        // The name of the mapped topic: its context, HC30 its number's.
        char name[kMaxContextName + 1] = "";
        uint32_t offset = tables->map[i].topicOffset;
        // When no name is found the buffer is emptied, so that nothing a failed lookup wrote there
        // gets printed.
        if (!(context->hc30 ? TopicNumberName(context, offset, name) : ContextForRange(context, offset, offset, name)))
            name[0] = '\0';
        printf("%s[%d, %u, ", i ? ", " : "", tables->map[i].number, offset);
        PrintText(name);
        printf("]");
    }
    printf("]},\n");
}

HelpStatus PrintBaggage(ConverterContext* context) {
    printf("{\"baggage\": {");
    bool first = true;
    for (uint32_t i = 0; i < context->files.Count(); ++i) {
        const InternalFile& file = context->files[i];
        // Names with a leading bar are the help file's own parts, and those that begin with "bm"
        // are pictures. The rest is baggage.
        if (file.name[0] == '|' || strncmp(file.name, "bm", 2) == 0)
            continue;
        HelpBytes data;
        if (LoadInternalFile(context, &file, &data) != kHelpOk)
            return kHelpFatal;
        // The comma depends on first and not on i, since the files skipped above may come before
        // the first one printed.
        printf("%s", first ? "" : ", ");
        PrintText(file.name);
        printf(": ");
        PrintHex(data.Data(), data.Size());
        first = false;
    }
    printf("}},\n");
    return kHelpOk;
}

HelpStatus PrintFonts(ConverterContext* context) {
    FontTable table;
    // The table is read before anything is printed, as in PrintSystem, so a failure leaves no
    // half-written object.
    if (ReadFontTable(context, &table) != kHelpOk)
        return kHelpFatal;
    printf("{\"new_fonts\": %s, \"fonts\": [", table.newDescriptors ? "true" : "false");
    for (uint32_t i = 0; i < table.fonts.Count(); ++i) {
        const FontDescriptor& font = table.fonts[i];
        printf("%s[", i ? ", " : "");
        PrintText(FontFaceName(table, font));
        printf(", %u, %u, %u, ", font.halfPoints, font.family, font.attributes);
        PrintHex(font.foreground, 3);
        printf("]");
    }
    printf("]},\n");
    return kHelpOk;
}

HelpStatus Dump(ConverterContext* context) {
    PrintDirectory(context);
    if (PrintFonts(context) != kHelpOk)
        return kHelpFatal;
    // The chain stops at the first failure. All these tables must be in the context before
    // PrintContexts and PrintTopics, which look up contexts, map entries and keywords there.
    if (PrintSystem(context) != kHelpOk || ReadContextTable(context) != kHelpOk ||
        ReadContextMap(context) != kHelpOk || ReadTopicMap(context) != kHelpOk || ReadKeywords(context) != kHelpOk)
        return kHelpFatal;
    PrintContexts(context);
    if (PrintTopics(context) != kHelpOk)
        return kHelpFatal;
    return PrintBaggage(context);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: help_dump FILE.hlp\n");
        return 2;
    }
    JsonReport report;
    printf("[\n");
    ConverterContext* context;
    HelpStatus status = OpenHelpFile(argv[1], 0, &report, &context);
    // Success without a context means the file could not be taken as a help file. The array is
    // closed here, so the output is still complete JSON.
    if (status == kHelpOk && !context) {
        printf("{\"unreadable\": true}\n]\n");
        return 1;
    }
    if (status == kHelpOk)
        status = Dump(context);
    CloseHelpFile(context);
    printf("{\"status\": \"%s\"}\n]\n", status == kHelpOk ? "ok" : "fatal");
    // A fatal error also ends with 0, since the status element tells it; 1 stands for an
    // unreadable file and 2 for wrong usage.
    return 0;
}
