// The RTF frame's own rules: how each byte of a help-file text is written,
// the line break after every 64th text character, and the font and colour
// tables (a ';'-ended group per face, \fnil for an unknown family, white
// text written black).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/writer/rtf_fonts.h"

namespace {

// Runs `write` on an RtfOutput over a temporary file; returns the bytes.
template <class Write>
std::string Written(Write write) {
    // tmpfile opens the file in binary update mode, so the line breaks come back as the single
    // bytes that were written, and the same stream can be read after the rewind. It disappears
    // when it is closed.
    FILE* file = tmpfile();
    EXPECT_NE(nullptr, file);
    RtfOutput out(file);
    write(&out);
    EXPECT_FALSE(out.Failed());
    // The position after the last write is the length, which also counts bytes still in the
    // stream's buffer. The rewind has to come before the read, because a stream may not go from
    // writing to reading without repositioning.
    long size = ftell(file);
    std::string bytes(static_cast<size_t>(size), '\0');
    rewind(file);
    EXPECT_EQ(static_cast<size_t>(size), fread(&bytes[0], 1, bytes.size(), file));
    fclose(file);
    return bytes;
}

// Most cases start with a plain letter, so the break after the first text character falls there
// and the escapes after it stand unbroken.
TEST(RtfOutputText, EscapesEveryByteThatCouldChangeTheDocument) {
    struct Case {
        const char* what;
        std::string text;
        std::string rtf;
    } cases[] = {
        // The first text character is followed by a line break.
        {"plain text", "ab", "a\nb"},
        {"braces and backslashes", "x{\\}", "x\n\\{\\\\\\}"},
        {"byte 0x80 itself", "x\x80", "x\n\\'80"},
        {"bytes above 0x80", "x\xe9\xff", "x\n\\'e9\\'ff"},
        {"a tab", "x\t", "x\n\\tab "},
        {"other control bytes", "x\r\n", "x\n(0x0d)(0x0a)"},
        {"a semicolon in text", "x;", "x\n;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rtf, Written([&](RtfOutput* out) { out->Text(c.text.data(), c.text.size()); })) << c.what;
    // In a font table a ';' ends the entry, so Name writes it as \'3b, while Text lets it through.
    EXPECT_EQ("F\n\\'3bx\\'e9", Written([](RtfOutput* out) { out->Name("F;x\xe9"); })) << "a name escapes ';'";
    EXPECT_EQ("{\\b}", Written([](RtfOutput* out) { out->Raw("{\\b}"); })) << "own syntax goes out raw";
}

// The 130 characters break after 1, 65 and 129, which leaves one at the end. The Raw call between
// the two runs neither counts nor restarts the count.
TEST(RtfOutputText, BreaksTheLineAfterEvery64thCharacterOfTheRun) {
    std::string text(130, 'a');
    std::string rtf = Written([&](RtfOutput* out) {
        out->Text(text.data(), 1);
        out->Raw("\\b ");
        out->Text(text.data() + 1, text.size() - 1);
    });
    std::string expected = "a\n\\b " + std::string(64, 'a') + "\n" + std::string(64, 'a') + "\n" + "a";
    EXPECT_EQ(expected, rtf) << "the count goes on across runs";
}

// The face must be appended before the font is built, since the font refers to it by the index
// Count() - 1. The fixed size 20 comes back as \fs20.
void AddFont(FontTable* table, const char* face, uint8_t family, uint8_t attributes, uint8_t r, uint8_t g, uint8_t b) {
    uint32_t at = table->names.Add(face, static_cast<uint32_t>(strlen(face)));
    table->faces.Append(at);
    FontDescriptor font = {attributes, 20, family, static_cast<uint8_t>(table->faces.Count() - 1), {r, g, b}, {}};
    table->fonts.Append(font);
}

TEST(RtfFontTable, EachFaceIsAGroupEndedBySemicolon) {
    FontTable table;
    AddFont(&table, "Arial", kFamilySwiss, kFontBold, 0, 0, 0);
    AddFont(&table, "Odd;{Face}", 9, kFontItalic | kFontUnderline, 0xFF, 0xFF, 0xFF);
    AddFont(&table, "Tms Rmn", kFamilyRoman, 0, 0x12, 0x34, 0x56);
    // Only "Arial" is split, after its first letter: the 28 text characters that follow in the
    // other names and the template stay below 64.
    std::string rtf = Written([&](RtfOutput* out) { WriteFontTable(out, table, "\\paperw11906", "C:\\x{y}"); });
    EXPECT_NE(std::string::npos, rtf.find("{\\f0\\fswiss A\nrial;}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("{\\f1\\fnil Odd\\'3b\\{Face\\};}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("{\\f2\\froman Tms Rmn;}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("{\\colortbl\n\\red0\\green0\\blue0;\n\\red0\\green0\\blue0;\n"
                                          "\\red18\\green52\\blue86;\n}"))
        << "white is written black: " << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\paperw11906 {\\*\\template C:\\\\x\\{y\\}}")) << rtf;
    char entry[kMaxFontListEntry];
    FontListEntry(table, 1, entry, sizeof entry);
    EXPECT_STREQ("\\f1\\cf1\\fs20\\b0\\i\\ul", entry);
    FontListEntry(table, 0, entry, sizeof entry);
    EXPECT_STREQ("\\f0\\cf0\\fs20\\b\\i0\\ul0", entry);
}

}  // namespace
