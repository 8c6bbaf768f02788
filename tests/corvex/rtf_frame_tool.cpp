// Writes an RTF file with the converter's font and colour tables for a
// help file and one paragraph for every text the help file gives (title,
// copyright, citation, topic titles and macros, context names, keywords),
// each escaped as the writers escape them; prints the texts as JSON (hex)
// so rtf_frame_check.py can compare what a strict RTF reading gives back.
//
//   rtf_frame_tool FILE.hlp OUT.rtf

#include <cstdio>
#include <cstring>

#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_fonts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_system.h"
#include "corvex/reader/help_topics.h"
#include "corvex/writer/rtf_fonts.h"
#include "tests/corvex/json_print.h"

namespace {

// Standard output carries the JSON, so a fatal message goes to standard error and the rest is
// dropped.
class QuietReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage& message) override { fprintf(stderr, "fatal %d\n", message.id); }
    void Progress(int, int) override {}
};

const char kTemplate[] = "C:\\Program Files\\Velwin\\{corvex}\\CORVEX.DOT";

// Sends the same bytes to the RTF and to the JSON in one call, so the paragraphs of both stay in
// the same order and number. An empty text still gives a paragraph and an entry.
struct Paragraphs {
    RtfOutput* out;
    bool first = true;

    void Add(const char* text, size_t length) {
        // The blank ends the control word and is no part of the text.
        out->Raw("\\pard\\plain ");
        out->Text(text, length);
        out->Raw("\\par\n");
        printf("%s", first ? "" : ", ");
        PrintHex(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
        first = false;
    }
    void Add(const char* text) { Add(text, strlen(text)); }
};

HelpStatus WriteTopicTexts(ConverterContext* context, Paragraphs* paragraphs) {
    return VisitTopicRecords(context, [paragraphs](const TopicRecord& record) {
        if (record.type != kRecordTopicHeader)
            return true;
        // The title and the macros, each NUL-terminated.
        const char* text = reinterpret_cast<const char*>(record.text);
        // strnlen keeps the search inside the record even if the last text has no NUL. For
        // "Title", NUL, "Macro" with size 11, the texts start at 0 and 6, and the next step to 12
        // ends the loop.
        for (uint32_t at = 0; at < record.textSize;) {
            size_t length = strnlen(text + at, record.textSize - at);
            paragraphs->Add(text + at, length);
            at += static_cast<uint32_t>(length) + 1;
        }
        return true;
    });
}

HelpStatus WriteFrame(ConverterContext* context, RtfOutput* out) {
    FontTable fonts;
    SystemTexts texts;
    // Everything is read before the first byte of output, so a failure here leaves no half-written
    // JSON. The context table read here is what the loops below walk through.
    if (ReadFontTable(context, &fonts) != kHelpOk || ReadSystemTexts(context, &texts) != kHelpOk ||
        ReadContextTable(context) != kHelpOk || ReadKeywords(context) != kHelpOk)
        return kHelpFatal;
    out->Raw("{\\rtf1\\ansi\\deff0\\deflang1031 ");
    WriteFontTable(out, fonts, "\\paperw11906", kTemplate);
    out->Raw("\n");
    printf("{\"faces\": [");
    for (uint32_t i = 0; i < fonts.fonts.Count(); ++i) {
        char entry[kMaxFontListEntry];
        FontListEntry(fonts, i, entry, sizeof entry);
        // The group keeps the entry's font settings from reaching the next paragraph.
        out->Raw("{\\pard ");
        out->Raw(entry);
        out->Raw(" Font\\par}\n");
        const char* face = FontFaceName(fonts, fonts.fonts[i]);
        printf("%s", i ? ", " : "");
        PrintHex(reinterpret_cast<const uint8_t*>(face), static_cast<uint32_t>(strlen(face)));
    }
    printf("], \"template\": ");
    // The size less one leaves out the closing NUL.
    PrintHex(reinterpret_cast<const uint8_t*>(kTemplate), sizeof kTemplate - 1);
    printf(", \"paragraphs\": [");
    Paragraphs paragraphs = {out};
    paragraphs.Add(texts.title);
    paragraphs.Add(texts.copyright);
    paragraphs.Add(texts.citation);
    ContextTables* tables = context->contexts;
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i) {
        char name[kMaxContextName + 1];
        ContextNameForHash(context, tables->contexts[i].hash, name);
        paragraphs.Add(name);
    }
    // One buffer serves all topics, so Add has to use the words before the next call overwrites
    // them.
    static char words[kMaxTopicKeywords + 1];
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i)
        if (GetTopicKeywords(context, tables->contexts[i].topicOffset, words, sizeof words))
            paragraphs.Add(words);
    // A failure here leaves the JSON and the RTF group unclosed; the exit code is what tells the
    // caller.
    if (WriteTopicTexts(context, &paragraphs) != kHelpOk)
        return kHelpFatal;
    printf("]}\n");
    out->Raw("}");
    return kHelpOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: rtf_frame_tool FILE.hlp OUT.rtf\n");
        return 2;
    }
    FILE* file = fopen(argv[2], "wb");
    if (!file)
        return 1;
    QuietReport report;
    ConverterContext* context = nullptr;
    HelpStatus status = OpenHelpFile(argv[1], 0, &report, &context);
    RtfOutput out(file);
    if (status == kHelpOk && context)
        status = WriteFrame(context, &out);
    CloseHelpFile(context);
    // fclose comes first in the condition, so the file is closed in either case, and an error that
    // shows only when the last buffer is flushed, such as a full disk, still counts.
    bool written = fclose(file) == 0 && !out.Failed();
    return status == kHelpOk && context && written ? 0 : 1;
}
