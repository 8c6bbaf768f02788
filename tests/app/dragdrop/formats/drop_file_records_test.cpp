// The reader of drop-file blocks over bytes: lists that lie inside their
// block are read name by name, ANSI or wide; a list that starts outside it,
// a name that runs to its end, an empty list or a wide name the converter
// refuses make the block not apply.
#include "app/dragdrop/formats/drop_file_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

constexpr uint32_t kHeaderSize = sizeof(DropFilesHeader);

void PutLe32(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(value >> (8 * i));
}

// A header with the list offset and the wide flag, then the list bytes.
Bytes Block(uint32_t listOffset, bool wide, const Bytes& list) {
    Bytes bytes(kHeaderSize, 0);
    PutLe32(&bytes, offsetof(DropFilesHeader, listOffset), listOffset);
    PutLe32(&bytes, offsetof(DropFilesHeader, wide), wide ? 1 : 0);
    bytes.insert(bytes.end(), list.begin(), list.end());
    return bytes;
}

Bytes Ansi(const char* text, size_t size) { return Bytes(text, text + size); }

// UTF-16 little-endian of the units, each name ended by 0.
Bytes Wide(const std::vector<std::u16string>& names, bool closing) {
    Bytes bytes;
    for (const std::u16string& name : names) {
        for (char16_t unit : name + u'\0') {
            bytes.push_back(uint8_t(unit));
            bytes.push_back(uint8_t(unit >> 8));
        }
    }
    if (closing) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct Reading {
    DropFilesVerdict verdict;
    Names names;
};

bool Take(void* context, const char* name, size_t length) {
    static_cast<Names*>(context)->emplace_back(name, length);
    return true;
}

// The Latin-1 code page of the tests: a unit above 0xFF has no ANSI form.
int64_t Latin1(void*, const uint16_t* units, size_t count, char* out, size_t outSize) {
    if (count > outSize) return -1;
    for (size_t i = 0; i < count; ++i) {
        if (units[i] > 0xFF) return -1;
        out[i] = char(units[i]);
    }
    return int64_t(count);
}

Reading Read(const Bytes& bytes) {
    Reading reading;
    const DropFileNameSink sink = {&reading.names, Take, Latin1};
    reading.verdict = ReadDropFileNames(bytes.data(), bytes.size(), sink);
    return reading;
}

struct Case {
    const char* what;
    Bytes block;
    DropFilesVerdict verdict;
    Names names;  // when read
};

TEST(DropFileRecords, ReadsListsInsideTheBlockAndRefusesTheRest) {
    const Bytes twoAnsi = Ansi("C:\\A.TXT\0C:\\DIR\0", 17);
    const Case cases[] = {
        {"two ANSI names", Block(kHeaderSize, false, twoAnsi), kDropFilesRead, {"C:\\A.TXT", "C:\\DIR"}},
        {"a list that ends with the block", Block(kHeaderSize, false, Ansi("C:\\A\0", 5)), kDropFilesRead,
         {"C:\\A"}},
        {"a list after a gap", Block(kHeaderSize + 3, false, Ansi("xyzD:\\\0\0", 8)), kDropFilesRead, {"D:\\"}},
        {"the offset beyond the block", Block(4096, false, twoAnsi), kDropFilesListOutside, {}},
        {"the offset at the block's end", Block(kHeaderSize + 17, false, twoAnsi), kDropFilesListOutside, {}},
        {"the offset inside the header", Block(4, false, twoAnsi), kDropFilesListOutside, {}},
        {"a name without its end", Block(kHeaderSize, false, Ansi("C:\\A\0C:\\B", 9)), kDropFilesNameUnended,
         {}},
        {"no names", Block(kHeaderSize, false, Ansi("\0\0", 2)), kDropFilesNoNames, {}},
        {"a header cut short", Bytes(kHeaderSize - 1, 0), kDropFilesShortHeader, {}},
        {"two wide names", Block(kHeaderSize, true, Wide({u"C:\\\u00e9t\u00e9", u"C:\\B"}, true)), kDropFilesRead,
         {"C:\\\xe9t\xe9", "C:\\B"}},
        {"wide names at an odd offset", Block(kHeaderSize + 1, true, Joined(Bytes{0x55}, Wide({u"C:\\X"}, true))),
         kDropFilesRead, {"C:\\X"}},
        {"a wide name the code page cannot hold", Block(kHeaderSize, true, Wide({u"C:\\\u0416"}, true)),
         kDropFilesUnconvertible, {}},
        {"a wide name without its end", Block(kHeaderSize, true, Bytes{'C', 0, ':', 0, 'x'}),
         kDropFilesNameUnended, {}},
        {"no wide names", Block(kHeaderSize, true, Wide({}, true)), kDropFilesNoNames, {}},
    };
    for (const Case& c : cases) {
        const Reading reading = Read(c.block);
        EXPECT_EQ(c.verdict, reading.verdict) << c.what;
        if (c.verdict == kDropFilesRead) EXPECT_EQ(c.names, reading.names) << c.what;
    }
}

bool Refuse(void*, const char*, size_t) { return false; }

TEST(DropFileRecords, ASinkThatRefusesANameStopsTheReading) {
    const DropFileNameSink sink = {nullptr, Refuse, Latin1};
    const Bytes block = Block(kHeaderSize, false, Ansi("C:\\A\0\0", 6));
    EXPECT_EQ(kDropFilesSinkRefused, ReadDropFileNames(block.data(), block.size(), sink));
    EXPECT_EQ(kDropFilesShortHeader, ReadDropFileNames(nullptr, 100, sink));
}

}  // namespace
