// The paragraph and table-row parsers of the topic writer, case by case:
// the RTF each format part gives (alignment, spacing, borders, tab stops,
// fonts, hotspots and their hidden targets, table rows), and the warnings
// for format parts that name what is not there or end too early.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/help_project.h"
#include "corvex/writer/rtf_tables.h"
#include "corvex/pictures/help_pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records only the ids; the details of warnings are not compared in these tests.
class RecordingReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override { warnings.push_back(message.id); }
    void Fatal(const HelpMessage& message) override { fatal.push_back(message.id); }
    void Progress(int, int) override {}
    std::vector<int> warnings;
    std::vector<int> fatal;
};

// The paragraph information with flags F, then `rest`.
Bytes Info(uint16_t flags, Bytes rest) {
    // Four fixed bytes, then the flags with the low byte first: 0x0802 is stored as 02 08. The
    // values the flags announce must follow in `rest`, before the format codes of the runs.
    Bytes out = {0x00, 0x80, 0x00, 0x00, static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Lets a row mix helper results with literal bytes, as in a jump code, its hash and the codes
// after it.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Takes out line feeds, so the expected strings don't depend on where the writer breaks its lines.
std::string WithoutLineEnds(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\n')
            out += c;
    return out;
}

// The surroundings a paragraph is written in: one known context name, one font and one secondary
// window. The rows count on these numbers: font 0 and window 0 exist, while font 5 and window 7
// must be reported. The pass and the context point at members of the same object, so a Writer must
// not be copied or moved.
struct Writer {
    RecordingReport report;
    ConverterContext context;
    FontTable fonts;
    SecondaryWindows windows;
    TopicPass pass;
    uint32_t known;

    explicit Writer(uint32_t options, bool newFonts = false) {
        context.report = &report;
        // Decides the unit of spacing: the same byte 0x8C gives \sb60 with the old descriptors and
        // \sb6 with the new ones.
        context.newFontDescriptors = newFonts;
        context.options = options;
        // Puts the name into the context's tables, so that a jump holding the hash of IDH_KNOWN
        // can be written with its name.
        known = AddContextName(&context, "IDH_KNOWN");
        fonts.fonts.Append(FontDescriptor{kFontBold, 20, kFamilySwiss, 0, {0, 0, 0}, {255, 255, 255}});
        // Window 0; the length 6 leaves out the closing NUL.
        windows.names.Append(windows.pool.Add("second", 6));
        pass.context = &context;
        pass.options = options;
        pass.realPass = true;
        pass.fonts = &fonts;
        pass.windows = &windows;
        pass.pageRef[0] = '\0';
    }
    // Frees the tables that AddContextName filled in the constructor.
    ~Writer() { FreeContextTables(&context); }

    // Calls `write` with pass.out set to an output over a new temporary file, then reads the file
    // back and returns it without line feeds. The output is a local of this call, so pass.out must
    // not be used after it returns.
    template <class Write>
    std::string Run(Write write) {
        FILE* file = tmpfile();
        EXPECT_NE(nullptr, file);
        RtfOutput out(file);
        pass.out = &out;
        write();
        // The position after writing is the size. It is taken while `out` still exists, so this
        // relies on RtfOutput having passed on what it was given.
        long size = ftell(file);
        std::string bytes(static_cast<size_t>(size), '\0');
        // Besides going back to the start, this is the positioning call that C requires between
        // writing to a stream and reading from it.
        rewind(file);
        // A row that expects no output has size 0, and then nothing is read and the result is
        // empty.
        EXPECT_EQ(static_cast<size_t>(size), fread(&bytes[0], 1, bytes.size(), file));
        fclose(file);
        return WithoutLineEnds(bytes);
    }
};

struct ParagraphCase {
    const char* what;
    uint32_t options;
    bool newFonts;
    // Starts with the paragraph information, usually from Info, and goes on with the codes that
    // come after each run of text.
    Bytes format;
    // Built with an explicit length, since a plain literal would end at its first NUL.
    std::string text;  // the runs with their NULs
    std::string rtf;
    // The exact ids in order; an empty list means the row must pass without a warning.
    std::vector<int> warnings;
};

Bytes Hash(uint32_t hash) { return Le32(hash); }

// One-byte numbers in the rows work out as (byte - 0x80) / 2, then times ten: 0x8C gives 6 and
// \sb60, 0x7C gives -2 and \sl-20. A tab stop has two bytes: C9 80 is 0x80C9, half of it 0x4064,
// which is 0x4000 plus the position 100. The 0x4000 says that a kind follows, 02 for right and 04
// for centred; the plain stop 0x28 has none and gives 20, written as \tx200.
TEST(WriteParagraph, WritesFormatPartsAsRtf) {
    // Rows without this option still write the hotspot's text, but leave its hidden target empty.
    const uint32_t jumps = kOptionJumps;
    // The same name that Writer registers, so this hash resolves to IDH_KNOWN in the expected
    // targets.
    const uint32_t known = ContextHash("IDH_KNOWN");
    // The damaged rows fix how much is still written. A bad font, window number or picture costs
    // only that part, and the paragraph goes on to its \par. A hotspot whose data is cut short
    // ends the paragraph there, without \par and with one warning. Paragraph information or tab
    // stops cut short end it without a warning.
    ParagraphCase cases[] = {
        {"plain text, braces escaped", 0, false, Info(0, {0x82, 0xFF}), std::string("a{b}\0\0", 6),
         "\\pard\\s0\\ql a\\{b\\}\\par", {}},
        {"a right tab stop at 100", 0, false, Info(0x0200, {0x82, 0xC9, 0x80, 0x02, 0x82, 0xFF}),
         std::string("A\0\0", 3), "\\pard\\s0\\ql\\tqr\\tx1000 A\\par", {}},
        {"a centred tab stop and a plain one", 0, false,
         Info(0x0200, {0x84, 0xC9, 0x80, 0x04, 0x28, 0x82, 0xFF}), std::string("\0\0", 2),
         "\\pard\\s0\\ql\\tqc\\tx1000\\tx200 \\par", {}},
        {"centred, space above in tenths", 0, false, Info(0x0802, {0x8C, 0x82, 0xFF}), std::string("\0\0", 2),
         "\\pard\\s0\\qc\\sb60 \\par", {}},
        {"space above with wide font descriptors", 0, true, Info(0x0402, {0x8C, 0x82, 0xFF}),
         std::string("\0\0", 2), "\\pard\\s0\\qr\\sb6 \\par", {}},
        {"negative line spacing made positive for printing", kOptionForPrint, false,
         Info(0x0008, {0x7C, 0x82, 0xFF}), std::string("\0\0", 2), "\\pard\\s0\\ql\\sl20 \\par", {}},
        {"negative line spacing kept for re-compilation", 0, false, Info(0x0008, {0x7C, 0x82, 0xFF}),
         std::string("\0\0", 2), "\\pard\\s0\\ql\\sl-20 \\par", {}},
        {"keep and indents", 0, false, Info(0x1070, {0x82, 0x84, 0x7E, 0x82, 0xFF}), std::string("\0\0", 2),
         "\\pard\\s0\\keep\\ql\\li10\\ri20\\fi-10 \\par", {}},
        {"left and top borders", 0, false, Info(0x0100, {0x82, 0x0F, 0x00, 0x82, 0xFF}), std::string("\0\0", 2),
         "\\pard\\s0\\ql\\brdrl\\brdrt\\brdrs \\par", {}},
        {"a thick box", 0, false, Info(0x0100, {0x21, 0x0F, 0x00, 0x82, 0xFF}), std::string("\0\0", 2),
         "\\pard\\s0\\ql\\box\\brdrth \\par", {}},
        {"a font change and a line break", 0, false, Info(0, {0x80, 0x00, 0x00, 0x81, 0x83, 0x82, 0xFF}),
         std::string("a\0b\0c\0d\0\0", 9), "\\pard\\s0\\ql a\\f0\\cf0\\fs20\\b\\i0\\ul0 b\\linec\\tab d\\par", {}},
        {"a font past the list", 0, false, Info(0, {0x80, 0x05, 0x00, 0x82, 0xFF}), std::string("a\0\0\0", 4),
         "\\pard\\s0\\ql a\\par", {kMessageIllegalFont}},
        {"a popup with Jumps", jumps, false, Join({Info(0, {0xE2}), Hash(known), {0x89, 0x82, 0xFF}}),
         std::string("\0pop\0\0\0", 7), "\\pard\\s0\\ql \\ul pop\\strike0\\ul0{\\v IDH_KNOWN}\\par", {}},
        {"a jump without Jumps has an empty target", 0, false,
         Join({Info(0, {0xE3}), Hash(known), {0x89, 0x82, 0xFF}}), std::string("\0go\0\0\0", 6),
         "\\pard\\s0\\ql go\\strike0\\ul0{\\v }\\par", {}},
        {"a jump without underline into window 255 and a file", jumps, false,
         Join({Info(0, {0xEF, 0x0C, 0x00, 0x05}), Hash(known), {0xFF, 'a', '.', 'h', 'l', 'p', 0, 0x89, 0x82, 0xFF}}),
         std::string("\0x\0\0\0", 5), "\\pard\\s0\\ql \\strike x\\strike0\\ul0{\\v %IDH_KNOWN>main@a.hlp}\\par", {}},
        {"a jump into secondary window 0", jumps, false,
         Join({Info(0, {0xEB, 0x06, 0x00, 0x01}), Hash(known), {0x00, 0x89, 0x82, 0xFF}}),
         std::string("\0x\0\0\0", 5), "\\pard\\s0\\ql \\strike x\\strike0\\ul0{\\v IDH_KNOWN>second}\\par", {}},
        {"a window number past the windows", jumps, false,
         Join({Info(0, {0xEB, 0x06, 0x00, 0x01}), Hash(known), {0x07, 0x89, 0x82, 0xFF}}),
         std::string("\0x\0\0\0", 5), "\\pard\\s0\\ql \\strike x\\strike0\\ul0{\\v IDH_KNOWN}\\par",
         {kMessageIllegalWindowNumber}},
        {"a window name with a brace and a backslash", jumps, false,
         Join({Info(0, {0xEB, 0x09, 0x00, 0x02}), Hash(known), {'{', '\\', 'w', 0, 0x89, 0x82, 0xFF}}),
         std::string("\0x\0\0\0", 5), "\\pard\\s0\\ql \\strike x\\strike0\\ul0{\\v IDH_KNOWN>\\{\\\\w}\\par", {}},
        {"a macro hotspot without underline", jumps, false,
         Info(0, {0xCC, 0x08, 0x00, 'A', 'b', 'o', 'u', 't', '(', ')', 0, 0x89, 0x82, 0xFF}),
         std::string("\0m\0\0\0", 5), "\\pard\\s0\\ql \\strike m\\strike0\\ul0{\\v %!About()}\\par", {}},
        {"a macro hotspot of length 0", jumps, false, Info(0, {0xC8, 0x00, 0x00, 0x82, 0xFF}),
         std::string("\0\0\0", 3), "\\pard\\s0\\ql \\par", {kMessageIllegalMacroHotspot}},
        {"a hotspot end without a start", 0, false, Info(0, {0x89, 0x82, 0xFF}), std::string("\0\0\0", 3),
         "\\pard\\s0\\ql \\par", {kMessageHotspotEndWithoutStart}},
        {"a jump cut short", jumps, false, Info(0, {0xE3, 0x01, 0x02}), std::string("\0\0", 2), "\\pard\\s0\\ql ",
         {kMessageIllegalHotspotData}},
        {"a long jump longer than its record", jumps, false, Info(0, {0xEB, 0x40, 0x00, 0x01, 0x02}),
         std::string("\0\0", 2), "\\pard\\s0\\ql ", {kMessageIllegalHotspotData}},
        {"a font while a hotspot is open keeps its underline", jumps, false,
         Join({Info(0, {0xE2}), Hash(known), {0x80, 0x00, 0x00, 0x89, 0x82, 0xFF}}),
         std::string("\0a\0b\0\0\0", 7), "\\pard\\s0\\ql \\ul a\\f0\\cf0\\fs20\\b\\i0 b\\strike0\\ul0{\\v IDH_KNOWN}\\par",
         {}},
        {"a picture past the list", 0, false, Info(0, {0x86, 0x03, 0x08, 0x80, 0x00, 0x00, 0x07, 0x00, 0x82, 0xFF}),
         std::string("\0\0\0", 3), "\\pard\\s0\\ql \\par", {kMessageIllegalBitmapReference}},
        {"an embedded window", 0, false,
         Info(0, {0x87, 0x05, 0x08, 0x80, 0x00, 0x00, 'w', '{', 0, 0x82, 0xFF}), std::string("\0\0\0", 3),
         "\\pard\\s0\\ql \\{ewl w\\{\\}\\par", {}},
        {"paragraph information cut short", 0, false, {0x00, 0x80, 0x00}, std::string("t\0", 2), "\\pard\\s0", {}},
        {"tab stops cut short", 0, false, Info(0x0200, {0x84, 0xC9}), std::string("\0", 1), "\\pard\\s0\\ql", {}},
    };
    for (const ParagraphCase& c : cases) {
        // A new Writer for each row: a hotspot left open by a damaged row, or its warnings, must
        // not reach the next one.
        Writer writer(c.options, c.newFonts);
        // WriteParagraph has to run inside Run, as pass.out is set only there.
        std::string rtf = writer.Run([&] {
            // The cursors point into the row's own storage and carry its length; the format bytes
            // have no terminator the parser could rely on when a row is cut short.
            ByteCursor format = {c.format.data(), static_cast<uint32_t>(c.format.size())};
            TextCursor text = {c.text.data(), static_cast<uint32_t>(c.text.size())};
            // With both switches false the paragraph gets \s0 and neither \keepn nor \intbl; the
            // next test sets both.
            WriteParagraph(&writer.pass, &text, &format, false, false);
        });
        EXPECT_EQ(c.rtf, rtf) << c.what;
        EXPECT_EQ(c.warnings, writer.report.warnings) << c.what;
    }
}

// Sets both switches on the simplest paragraph: \keepn and \s1 come from the one, \intbl from the
// other, and \par is missing.
TEST(WriteParagraph, NonScrollingAndTableParagraphs) {
    Writer writer(0);
    Bytes format = Info(0, {0x82, 0xFF});
    std::string rtf = writer.Run([&] {
        ByteCursor cursor = {format.data(), static_cast<uint32_t>(format.size())};
        // The length 3 counts the letter and both NULs: one ends the run, the other is the empty
        // run after it.
        TextCursor text = {"a\0\0", 3};
        WriteParagraph(&writer.pass, &text, &cursor, true, true);
    });
    // The paragraph end is left to the cell when the row's end follows.
    EXPECT_EQ("\\pard\\keepn\\s1\\intbl\\ql a", rtf);
}

// Like ParagraphCase, but without options: table rows are tested with options 0 and the old font
// descriptors.
struct RowCase {
    const char* what;
    Bytes format;
    std::string text;
    std::string rtf;
    std::vector<int> warnings;
};

// One cell of a row: its column in the first byte, four zero bytes, then a paragraph with no flags
// that ends at once. After the last cell a row has FF FF where the next column would stand.
Bytes Cell(uint8_t column) {
    return Join({{column, 0, 0, 0, 0}, Info(0, {0x82, 0xFF})});
}

// The first format byte is the number of columns, the second the table type. Type 0 is relative
// and has a width before its columns, 1 is absolute in tenths, 3 is absolute with cell edges
// unscaled, and 2 is refused with a warning before even the opening brace is written.
TEST(WriteTableRow, WritesRowDefinitionsAndCells) {
    // In the relative row the first edge is 16383 + 200 + 100 = 16683 and the second 16683 + 16383
    // + 200 = 33266, each then times ten. In the absolute rows E8 03 is 1000 and 64 00 is 100: the
    // left edge is 100 times ten, and the cell ends at 1100, written as 11000 for type 1 and as
    // 1100 for type 3.
    RowCase cases[] = {
        // 0x7FFE of 0x7FFF at a width of 0x4000 is 16383, the gap 400 is 200.
        {"relative widths scaled to half the width, centred",
         Join({{2, 0, 0x00, 0x40}, {0xFE, 0x7F, 0x90, 0x01, 0xFE, 0x7F, 0x90, 0x01}, Cell(0), Cell(1), {0xFF, 0xFF}}),
         std::string("a\0\0b\0\0", 6),
         "{\\pard\\trowd\\intbl\\trqc\\trgaph2000\\trleft00\\cellx166830\\cellx332660 "
         "\\pard\\s0\\intbl\\ql a\\cell \\pard\\s0\\intbl\\ql b\\cell\\row\\pard}",
         {}},
        {"absolute widths in tenths",
         Join({{1, 1}, {0xE8, 0x03, 0x64, 0x00}, Cell(0), {0xFF, 0xFF}}), std::string("a\0\0", 3),
         "{\\pard\\trowd\\intbl\\trgaph00\\trleft1000\\cellx11000 \\pard\\s0\\intbl\\ql a\\cell\\row\\pard}", {}},
        {"absolute widths as they are",
         Join({{1, 3}, {0xE8, 0x03, 0x64, 0x00}, Cell(0), {0xFF, 0xFF}}), std::string("a\0\0", 3),
         "{\\pard\\trowd\\intbl\\trgaph00\\trleft1000\\cellx1100 \\pard\\s0\\intbl\\ql a\\cell\\row\\pard}", {}},
        {"an unknown table type drops the row", Join({{1, 2}, {0xE8, 0x03, 0x64, 0x00}, Cell(0)}),
         std::string("a\0\0", 3), "", {kMessageTableFormat}},
        {"columns cut short write nothing", {2, 1, 0xE8, 0x03}, std::string(), "", {}},
        {"a cell past the columns ends the row", Join({{1, 1}, {0xE8, 0x03, 0x64, 0x00}, Cell(4)}),
         std::string("a\0\0", 3), "{\\pard\\trowd\\intbl\\trgaph00\\trleft1000\\cellx11000 \\cell\\row\\pard}", {}},
    };
    for (const RowCase& c : cases) {
        // Options 0 and a fresh report, so a row's warnings are its own.
        Writer writer(0);
        std::string rtf = writer.Run([&] {
            ByteCursor format = {c.format.data(), static_cast<uint32_t>(c.format.size())};
            TextCursor text = {c.text.data(), static_cast<uint32_t>(c.text.size())};
            // One call writes the whole row, the cells' paragraphs included, moving through text
            // and format together.
            WriteTableRow(&writer.pass, &text, &format, false);
        });
        // The row whose cell names column 4 of 1 still has to close with \cell\row\pard}, so that
        // the braces of the RTF stay balanced.
        EXPECT_EQ(c.rtf, rtf) << c.what;
        EXPECT_EQ(c.warnings, writer.report.warnings) << c.what;
    }
}

}  // namespace
