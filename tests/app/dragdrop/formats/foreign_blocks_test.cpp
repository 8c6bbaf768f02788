// Blocks other programs hand over, read within their global size: drop-file
// lists (ANSI and wide names, converted to the ANSI code page 1252 of the
// test environment) and text with or without its NUL, from the OEM set or
// not. The file-set dialog's Paste reads the clipboard through the same
// checked reader once the formats are installed.
#include "app/dragdrop/formats/foreign_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dragdrop/formats/drop_file_records.h"
#include "app/dragdrop/formats/formats_install.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/rc_string.h"
#include "menus/sets/file_set/file_set_neighbours.h"

namespace {

using Strings = std::vector<std::string>;

Strings StringsOf(CountedList* list) {
    Strings texts;
    for (int32_t i = 0; list && i < list->Count(); ++i) texts.push_back(static_cast<RcString*>(list->GetAt(i))->CStr());
    return texts;
}

// A global block of exactly these bytes.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::string Header(uint32_t listOffset, bool wide) {
    DropFilesHeader header = {listOffset, 5, 6, 1, wide ? 1u : 0u};
    return std::string(reinterpret_cast<const char*>(&header), sizeof(header));
}

// Every unit of the literal, its closing 0 included.
template <size_t N>
std::string Wide(const char16_t (&names)[N]) {
    return std::string(reinterpret_cast<const char*>(names), N * sizeof(char16_t));
}

struct Outcome {
    bool read;
    Strings names;
};

Outcome ReadFiles(const std::string& bytes) {
    HGLOBAL block = BlockOf(bytes);
    CountedList* paths = ReadDropFileList(block);
    Outcome outcome = {paths != nullptr, StringsOf(paths)};
    DeleteLineListIfAny(paths);
    GlobalFree(block);
    return outcome;
}

TEST(ForeignBlocks, DropFileListsApplyOnlyWhenTheyLieInsideTheirBlock) {
    const struct {
        const char* what;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"two ANSI names", Header(20, false) + std::string("C:\\A.TXT\0D:\\\0\0", 14), {true, {"C:\\A.TXT", "D:\\"}}},
        {"the offset beyond the block", Header(0x10000, false) + std::string("C:\\A\0\0", 6), {false, {}}},
        {"a name without its end", Header(20, false) + "C:\\A.TXT", {false, {}}},
        {"no names", Header(20, false) + std::string(2, '\0'), {false, {}}},
        {"wide names", Header(20, true) + Wide(u"C:\\caf\u00e9\0C:\\B\0"), {true, {"C:\\caf\xe9", "C:\\B"}}},
        {"a wide name the code page cannot hold", Header(20, true) + Wide(u"C:\\A\0C:\\\u4e00\0"), {false, {}}},
        {"a wide name without its end", Header(20, true) + Wide(u"C:\\A").substr(0, 8), {false, {}}},
    };
    for (const auto& c : cases) {
        const Outcome outcome = ReadFiles(c.bytes);
        EXPECT_EQ(c.outcome.read, outcome.read) << c.what;
        EXPECT_EQ(c.outcome.names, outcome.names) << c.what;
    }
    EXPECT_EQ(nullptr, ReadDropFileList(nullptr));
}

Strings ReadText(const std::string& bytes, bool oem) {
    HGLOBAL block = BlockOf(bytes);
    CountedList* lines = ReadDroppedTextLines(block, oem);
    EXPECT_NE(nullptr, lines);
    Strings texts = StringsOf(lines);
    DeleteLineListIfAny(lines);
    GlobalFree(block);
    return texts;
}

TEST(ForeignBlocks, TextIsReadUpToItsNulOrItsSize) {
    EXPECT_EQ((Strings{"one", "two"}), ReadText(std::string("one\r\ntwo\0three", 14), false));
    EXPECT_EQ((Strings{"one", "two"}), ReadText("one\r\ntwo", false)) << "a block without NUL ends with its size";
    EXPECT_EQ((Strings{"a       b"}), ReadText("a\tb", false)) << "tabs of 8";
    const Strings wide = ReadText(std::string(1500, 'x'), false);
    ASSERT_EQ(2u, wide.size());
    EXPECT_EQ(1022u, wide[0].size());
    EXPECT_EQ(478u, wide[1].size());
}

TEST(ForeignBlocks, OemTextIsConvertedToAnsi) {
    BuildCharTables();
    // u-umlaut: 0x81 in OEM 437, 0xFC in ANSI 1252.
    EXPECT_EQ((Strings{"gr\xfc\xfc"}), ReadText("gr\x81\x81", true));
    EXPECT_EQ((Strings{"gr\x81\x81"}), ReadText("gr\x81\x81", false));
}

// The clipboard's drop-file block of a Paste in the file-set dialog: the
// installed reader takes a sound block and nothing of a hostile one.
TEST(ForeignBlocks, TheFileSetPasteReadsThroughTheCheckedReader) {
    ResetFileSetNeighbours();
    InstallDragFormats();
    ASSERT_NE(nullptr, g_FileSetNeighbours.readDropFileBlock);
    const std::string sound = Header(20, false) + std::string("C:\\A.TXT\0\0", 10);
    const std::string hostile = Header(0x7FFFFFF0, false) + "C:\\A.TXT";
    CountedList* paths = g_FileSetNeighbours.readDropFileBlock(sound.data(), sound.size());
    EXPECT_EQ(Strings{"C:\\A.TXT"}, StringsOf(paths));
    DeleteLineListIfAny(paths);
    EXPECT_EQ(nullptr, g_FileSetNeighbours.readDropFileBlock(hostile.data(), hostile.size()));
    ResetFileSetNeighbours();
}

}  // namespace
