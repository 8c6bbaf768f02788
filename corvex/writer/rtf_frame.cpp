/*
 * Writes what surrounds the topics in an RTF file: the opening of the document group, the font and
 * colour tables, the style sheet and the page header for print. WriteRtfHeader leaves the
 * outermost group open, and CloseRtfFile supplies its brace, so the two calls belong together
 * around the body. The fonts come before the styles, which refer to font 0.
 */
#include "corvex/writer/rtf_frame.h"

#include <cstring>

#include "corvex/writer/rtf_fonts.h"

// Width and height in twips, the size of A4.
const char kPaperEnglish[] = "\\paperw11906\\paperh16838";
// Both numbers are fields that the RTF reader fills in, so the converter needs no page count of
// its own.
const char kPageOfPagesEnglish[] = "Page {\\field{\\*\\fldinst page }} of {\\field{\\*\\fldinst numpages }}";

namespace {

struct StyleRow {
    const char* control;  // "\sN", "\*\csN", or "" for Normal
    const char* definition;
    const char* name;
};

// Normal has no control word and is therefore style 0, the one that \sbasedon0 and \snext0 point
// to. Each definition ends in a space because the name follows directly: without it, \additive
// would run into "Default".
const StyleRow kStyles[] = {
    {"", "\\f0\\fs20\\lang1031 \\snext0 ", "Normal"},
    {"\\s1", "\\sb240\\sa60\\keepn \\b\\f0\\fs28\\lang1031\\kerning28 \\sbasedon0\\snext0 ", "heading 1"},
    {"\\s2", "\\sb240\\sa60\\keepn \\b\\i\\f0\\lang1031 \\sbasedon0\\snext0 ", "heading 2"},
    {"\\*\\cs10", " \\additive ", "Default Paragraph Font"},
    {"\\s15", "\\fi-200\\li200\\tqr\\tx4176 \\f0\\fs18\\lang1031 \\sbasedon0\\snext0 ", "index 1"},
    {"\\s16", "\\fi-200\\li400\\tqr\\tx4176 \\f0\\fs18\\lang1031 \\sbasedon0\\snext0 ", "index 2"},
    {"\\s24", "\\sb360\\sa240\\brdrt\\brdrth\\brdrw15 \\b\\i\\f0\\fs26\\lang1031 \\sbasedon0\\snext15 ",
     "index heading"},
    {"\\s25", "\\sb360\\tqr\\tx9072 \\b\\caps\\f0\\lang1031 \\sbasedon0\\snext0 ", "toc 1"},
    {"\\s26", "\\li200\\sb240\\tqr\\tx9072 \\b\\f0\\fs20\\lang1031 \\sbasedon0\\snext0 ", "toc 2"},
};

void WriteStyleSheet(RtfOutput* out) {
    out->Raw("{\\stylesheet");
    for (const StyleRow& row : kStyles) {
        out->Raw("{");
        out->Raw(row.control);
        // A control word needs a delimiter before a definition that
        // starts with text.
        if (row.control[0] && row.definition[0] != '\\' && row.definition[0] != ' ') out->Raw(" ");
        out->Raw(row.definition);
        out->Raw(row.name);
        out->Raw(";}\n");
    }
    out->Raw("}");
}

void WritePageHeader(const RtfFrame& frame, RtfOutput* out, const char* rtfName) {
    out->Raw("{\\header\\pard\\plain\\s243\\brdrb\\brdrs\\brdrw15\\brsp20\\tqc\\tx4252\\tqr\\tx8504\\f0\\fs20\\lang1031 ");
    out->Text(rtfName);
    out->Raw("\\fs15\\tab ");
    // The title is help-file text and goes out escaped, cut at the limit without reading past its
    // end. The page count below is RTF syntax and must go out raw, or its fields would print as
    // text.
    if (frame.title) out->Text(frame.title, strnlen(frame.title, kPageHeaderTitle));
    out->Raw("\\fs20\\tab ");
    out->Raw(frame.texts.pageFooter);
    out->Raw(" \\par}\n");
}

}  // namespace

void WriteRtfHeader(const RtfFrame& frame, FILE* project, RtfOutput* out, const char* rtfName) {
    out->Raw("{\\rtf1\\ansi\\deff0\\deflang1031 ");
    WriteFontTable(out, *frame.fonts, frame.texts.paper, frame.texts.templatePath);
    WriteStyleSheet(out);
    if (frame.forPrint)
        WritePageHeader(frame, out, rtfName);
    else
        fprintf(project, "%s\n", rtfName);
}

void CloseRtfFile(RtfOutput* out) {
    out->Raw("}");
}
