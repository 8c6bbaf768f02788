// The conversion's output names, the safe names of files the help file
// names, and the project file's one-line values and window lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/writer/help_project.h"
#include "corvex/writer/output_names.h"
#include "foundation/paths/entry_name_rule.h"
#include "tests/support/hostile_entry_names.h"

namespace {

struct SafeNameCase {
    const char* name;
    const char* safe;
};

// Forbidden characters are replaced one for one, so "..\..\x" becomes six underscores and "x".
// Trailing dots and blanks are dropped first: "NUL " has to turn into "NUL" before it is seen to
// be a device and gets its underscore. A name with nothing left becomes "_". COM10 stays as it is
// because it is not a device name.
const SafeNameCase kSafeNames[] = {
    {"extra.dat", "extra.dat"},
    {"..\\..\\x", "______x"},
    {"../../x", "______x"},
    {"C:\\x", "C__x"},
    {"\\x", "_x"},
    {"/x", "_x"},
    {"a/b", "a_b"},
    {"CON", "_CON"},
    {"con.txt", "_con.txt"},
    {"LPT1.dat", "_LPT1.dat"},
    {"NUL ", "_NUL"},
    {"COM10", "COM10"},
    {"..", "_"},
    {".", "_"},
    {"a..b", "a__b"},
    {"x.", "x"},
    {"", "_"},
    {"line\r\nbreak", "line__break"},
    {"what?*<>|\"", "what______"},
};

TEST(SafeOutputName, MapsNamesThatWouldLeaveTheDirectoryOrOpenADevice) {
    for (const SafeNameCase& c : kSafeNames) {
        char safe[kMaxOutputName];
        SafeOutputName(c.name, safe, sizeof safe);
        EXPECT_STREQ(c.safe, safe) << "name \"" << c.name << "\"";
        // These checks do not depend on the expected column, so a row added with a bad expected
        // name still fails here.
        std::string text(safe);
        EXPECT_EQ(std::string::npos, text.find_first_of("\\/:")) << safe;
        EXPECT_EQ(std::string::npos, text.find("..")) << safe;
        EXPECT_FALSE(IsDeviceName(safe, static_cast<int32_t>(strlen(safe)))) << safe;
    }
}

TEST(SafeOutputName, HostileNamesBecomeTheSharedRulesNames) {
    int count = 0;
    const HostileEntryName* names = HostileEntryNames(&count);
    for (int i = 0; i < count; ++i) {
        const HostileEntryName& c = names[i];
        // A name from the help file ends at its first NUL.
        if (c.stored.find('\0') != std::string::npos) continue;
        char safe[kMaxOutputName];
        SafeOutputName(c.stored.c_str(), safe, sizeof safe);
        // A non-empty corvex field overrides the shared rule's name for this writer. Names the
        // shared rule refuses come out as "_", since the writer must still have something to open.
        const std::string expected = !c.corvex.empty() ? c.corvex : c.name == kNoSafeName ? "_" : c.name;
        EXPECT_EQ(expected, safe) << "'" << c.stored << "'";
    }
}

// The cut leaves room for the device underscore whether or not it is needed. With 8 bytes, six
// characters are kept: "CON.ve" grows to "_CON.ve", which with its NUL fills the buffer, and
// "abcdefghijkl" stops at "abcdef".
TEST(SafeOutputName, CutsALongNameToTheBuffer) {
    char safe[8];
    SafeOutputName("CON.very long name", safe, sizeof safe);
    EXPECT_STREQ("_CON.ve", safe);
    SafeOutputName("abcdefghijkl", safe, sizeof safe);
    EXPECT_STREQ("abcdef", safe);
}

struct NamesCase {
    const char* input;
    bool split;
    bool forPrint;
    const char* opened;
    const char* base;
    const char* project;
    const char* firstRtf;
};

// Splitting cuts the base to six characters so that a number still fits in eight: LONGNAME gives
// LONGNA1.RTF, while the project keeps the full LONGNAME. A dot counts as an extension in the last
// path part alone, so "C:\V1.0\EDITOR" still gets .HLP, and "a.b.hlp" loses just its last
// extension.
const NamesCase kNames[] = {
    {"C:\\HELP\\EDITOR.HLP", false, false, "C:\\HELP\\EDITOR.HLP", "EDITOR", "EDITOR.HPJ", "EDITOR.RTF"},
    {"C:\\HELP\\EDITOR.HLP", true, false, "C:\\HELP\\EDITOR.HLP", "EDITOR", "EDITOR.HPJ", "EDITOR1.RTF"},
    {"C:\\HELP\\LONGNAME.HLP", true, false, "C:\\HELP\\LONGNAME.HLP", "LONGNA", "LONGNAME.HPJ", "LONGNA1.RTF"},
    {"C:\\HELP\\LONGNAME.HLP", false, true, "C:\\HELP\\LONGNAME.HLP", "LONGNAME", kNullDevice, "LONGNAME.RTF"},
    {"C:\\HELP\\EDITOR", false, false, "C:\\HELP\\EDITOR.HLP", "EDITOR", "EDITOR.HPJ", "EDITOR.RTF"},
    {"C:\\V1.0\\EDITOR", false, false, "C:\\V1.0\\EDITOR.HLP", "EDITOR", "EDITOR.HPJ", "EDITOR.RTF"},
    {"a.b.hlp", false, false, "a.b.hlp", "a.b", "a.b.HPJ", "a.b.RTF"},
    {"C:EDIT.HLP", false, false, "C:EDIT.HLP", "EDIT", "EDIT.HPJ", "EDIT.RTF"},
    {"/tmp/help/edit.mvb", false, false, "/tmp/help/edit.mvb", "edit", "edit.HPJ", "edit.RTF"},
};

TEST(MakeOutputNames, NamesTheFilesInTheCurrentDirectory) {
    for (const NamesCase& c : kNames) {
        OutputNames names;
        MakeOutputNames(c.input, c.split, c.forPrint, &names);
        EXPECT_STREQ(c.opened, names.input) << c.input;
        EXPECT_STREQ(c.base, names.base) << c.input;
        EXPECT_STREQ(c.project, names.project) << c.input;
        char rtf[kMaxOutputName];
        RtfFileName(names, c.split, 1, rtf, sizeof rtf);
        EXPECT_STREQ(c.firstRtf, rtf) << c.input;
    }
}

// tmpfile opens in binary update mode, so ftell gives the exact byte count and "\n" stays one
// byte. The rewind is also what C requires between writing a stream and reading it.
std::string Written(void (*write)(FILE*, const uint8_t*, uint32_t, SecondaryWindows*), const uint8_t* data,
                    uint32_t size, SecondaryWindows* windows) {
    FILE* file = tmpfile();
    write(file, data, size, windows);
    long length = ftell(file);
    rewind(file);
    std::string text(static_cast<size_t>(length), '\0');
    size_t got = fread(&text[0], 1, text.size(), file);
    fclose(file);
    text.resize(got);
    return text;
}

struct WindowCase {
    uint16_t flags;
    const char* name;
    const char* caption;
    // The first four values go inside the parentheses and the fifth follows them. Each has its own
    // flag, and a value without its flag leaves its place empty: -10 and 400 alone give
    // (-10,,,400).
    int16_t place[5];
    const char* line;
};

const WindowCase kWindows[] = {
    {0x0006, "main", "Main", {1, 2, 3, 4, 5}, "main=\"Main\",,,,\n"},
    {0x0002 | 0x08 | 0x40, "w", "", {-10, 2, 3, 400, 1}, "w=,(-10,,,400),,,\n"},
    {0x0002 | 0x78 | 0x80, "w", "", {1, 2, 3, 4, 1}, "w=,(1,2,3,4),1,,\n"},
    {0x0002 | 0x100 | 0x200, "w", "", {0, 0, 0, 0, 0}, "w=,,,(1,2,3),(250,251,252)\n"},
    {0x0004, "", "Two\r\nlines", {0, 0, 0, 0, 0}, "=\"Two  lines\",,,,\n"},
};

TEST(WriteWindowLine, WritesTheFieldsItsFlagsName) {
    for (const WindowCase& c : kWindows) {
        uint8_t record[kWindowRecordSize] = {};
        // The flags are stored low byte first. The name has bytes 12 to 20, the caption starts at
        // 21, the five place values at 72 and the two colours at 82.
        record[0] = static_cast<uint8_t>(c.flags);
        record[1] = static_cast<uint8_t>(c.flags >> 8);
        memcpy(record + 12, c.name, strlen(c.name));
        memcpy(record + 21, c.caption, strlen(c.caption));
        for (int i = 0; i < 5; ++i) {
            record[72 + 2 * i] = static_cast<uint8_t>(c.place[i]);
            // Going through uint16_t keeps the bit pattern of negative values: -10 is stored as
            // 0xF6, 0xFF.
            record[73 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(c.place[i]) >> 8);
        }
        // A colour takes four bytes in the record, but just the first three appear in the line.
        const uint8_t colours[8] = {1, 2, 3, 0, 250, 251, 252, 0};
        memcpy(record + 82, colours, sizeof colours);
        SecondaryWindows windows;
        EXPECT_EQ(c.line, Written(WriteWindowLine, record, sizeof record, &windows)) << c.name;
        EXPECT_EQ((c.flags & kWindowName) ? 1u : 0u, windows.names.Count()) << c.name;
    }
}

TEST(WriteWindowLine, ReadsAShortRecordAsIfPaddedWithZeros) {
    // Flags with every field, a name that fills its 9 bytes without a NUL,
    // and the record cut in the caption.
    uint8_t record[30] = {0xFE, 0x03};
    // The caption begins right behind the ninth character, so a reader that looked for a NUL
    // instead of stopping at 9 bytes would return "ninecharsCapt".
    memcpy(record + 12, "ninechars", 9);
    memcpy(record + 21, "Capt", 4);
    SecondaryWindows windows;
    EXPECT_EQ("ninechars=\"Capt\",(0,0,0,0),0,(0,0,0),(0,0,0)\n",
              Written(WriteWindowLine, record, sizeof record, &windows));
    ASSERT_EQ(1u, windows.names.Count());
    EXPECT_STREQ("ninechars", windows.pool.At(windows.names[0]));
}

}  // namespace
