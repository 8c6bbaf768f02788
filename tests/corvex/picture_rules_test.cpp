// The picture rules case by case: the unpackers stop at their capacity,
// the headers of hostile pictures are refused before use, the placeable
// header and the metafile around a bitmap are laid out as readers expect,
// and a printing conversion keeps its pictures in a private temporary
// directory, so a user's bm00.BMP beside the help file survives. Run
// natively and under Wine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corvex/pictures/help_pictures.h"
#include "corvex/pictures/picture_files.h"
#include "corvex/pictures/picture_records.h"
#include "corvex/pictures/picture_unpack.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/rtf_frame.h"
#include "tests/corvex/help_file_image.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// One packed input and what it must give.
struct UnpackCase {
    const char* name;
    uint8_t packing;
    Bytes packed;
    // The size of the output buffer, which may be more than the picture fills.
    uint32_t capacity;
    bool ok;
    Bytes unpacked;  // the first bytes of the output
};

// In run-length data 03 07 is three sevens and 82 copies the next two bytes; 7F asks for 127 bytes
// where 16 fit, and 85 copies five where two are left. An LZ77 flag byte of 00 announces literals,
// a set bit a two-byte reference. 00 F0 has length 15 + 3 = 18, so the first one fits in 20 and
// the second does not. With both packings the limit applies to the final bytes: 04 09 fills a
// capacity of 4 exactly, 05 09 is refused.
TEST(PictureUnpack, StopsAtTheCapacityAndTheInput) {
    const UnpackCase cases[] = {
        {"copied", kPackNone, {1, 2, 3}, 4, true, {1, 2, 3}},
        {"copy past the capacity", kPackNone, {1, 2, 3}, 2, false, {}},
        {"a run and a copy", kPackRunLength, {0x03, 7, 0x82, 1, 2}, 8, true, {7, 7, 7, 1, 2}},
        {"a last lone byte is not read", kPackRunLength, {0x02, 5, 0x81}, 8, true, {5, 5}},
        {"a run past the capacity", kPackRunLength, {0x7F, 1}, 16, false, {}},
        {"a copy past the input", kPackRunLength, {0x85, 1, 2}, 16, false, {}},
        {"LZ77 literals", kPackLz77, {0x00, 'a', 'b'}, 4, true, {'a', 'b'}},
        // A reference before the output's start reads zeros.
        {"LZ77 reference before the start", kPackLz77, {0x01, 0x00, 0x00}, 4, true, {0, 0, 0}},
        {"LZ77 past the capacity", kPackLz77, {0xFF, 0x00, 0xF0, 0x00, 0xF0}, 20, false, {}},
        {"LZ77 then run-length", kPackLz77RunLength, {0x00, 0x04, 9}, 4, true, {9, 9, 9, 9}},
        {"LZ77 then a run past the capacity", kPackLz77RunLength, {0x00, 0x05, 9}, 4, false, {}},
        {"unknown packing", 4, {0x00}, 4, false, {}},
    };
    for (const UnpackCase& c : cases) {
        HelpBytes out;
        uint32_t produced = 0;
        // Starts as true so that the check below proves UnpackPicture clears it: damaged data must
        // not be reported as a lack of memory.
        bool noMemory = true;
        bool ok = UnpackPicture(c.packing, c.packed.data(), static_cast<uint32_t>(c.packed.size()), c.capacity, &out,
                                &produced, &noMemory);
        EXPECT_EQ(c.ok, ok) << c.name;
        EXPECT_FALSE(noMemory) << c.name;
        // After a refusal neither the output nor the count is looked at.
        if (!ok) continue;
        EXPECT_EQ(c.unpacked.size(), produced) << c.name;
        // The buffer has the full capacity even when fewer bytes were produced; only `produced`
        // tells how many of them are picture data.
        EXPECT_EQ(c.capacity, out.Size()) << c.name;
        EXPECT_EQ(c.unpacked, Bytes(out.Data(), out.Data() + produced)) << c.name;
    }
}

// The value is doubled and the low bit tells the length: clear for two bytes, set for four. 96 is
// stored as C0 00, 0x10000 as 01 00 02 00. The value must be below 0x80000000, or doubling loses
// its top bit.
void PutCompressedLong(Bytes* out, uint32_t value) {
    if (value < 0x8000) {
        out->push_back(static_cast<uint8_t>(value * 2));
        out->push_back(static_cast<uint8_t>(value * 2 >> 8));
        return;
    }
    uint32_t wide = value * 2 + 1;
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(wide >> (8 * i)));
}

// The one-byte form, again doubled with the low bit clear: a depth of 24 is stored as 0x30.
void PutCompressedShort(Bytes* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value * 2));  // values below 0x80
}

void PutLe32(Bytes* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The defaults describe a sound picture: 4 x 2 pixels of one byte make the 8 bytes of data. A test
// changes single fields from there. What the header states and what is really stored are separate
// fields, so that a header can be made to lie.
struct BitmapFields {
    uint16_t bits = 8;
    uint32_t width = 4;
    uint32_t height = 2;
    uint32_t coloursUsed = 2;
    uint32_t paletteEntries = 2;  // the entries actually stored
    uint32_t packedSize = 8;      // the bytes actually stored
    uint32_t statedPackedSize = 8;
    // Moves the stated data offset away from where the data really starts.
    uint32_t dataOffsetShift = 0;
};

// An "lp" file of one raw 8-bit bitmap of palette index 1.
Bytes BitmapFile(const BitmapFields& f) {
    Bytes body = {kPictureBitmap, kPackNone};
    PutCompressedLong(&body, 96);
    PutCompressedLong(&body, 96);
    PutCompressedShort(&body, 1);
    PutCompressedShort(&body, f.bits);
    PutCompressedLong(&body, f.width);
    PutCompressedLong(&body, f.height);
    PutCompressedLong(&body, f.coloursUsed);
    PutCompressedLong(&body, 0);
    PutCompressedLong(&body, f.statedPackedSize);
    PutCompressedLong(&body, 0);
    // Offsets count from the start of the picture, not of the file. With the defaults 20 bytes are
    // written so far; 8 for the two offsets and 8 for the palette put the data at 36.
    uint32_t dataAt = static_cast<uint32_t>(body.size()) + 8 + 4 * f.paletteEntries + f.dataOffsetShift;
    PutLe32(&body, dataAt);
    PutLe32(&body, 0);
    // Entry 1, the colour each pixel uses, differs from the others, which are white.
    for (uint32_t i = 0; i < f.paletteEntries; ++i) PutLe32(&body, i == 1 ? 0x00102030 : 0x00FFFFFF);
    body.insert(body.end(), f.packedSize, 1);
    Bytes file = {'l', 'p', 1, 0};
    // The picture starts right after these 8 bytes, which is why the tests pass 8 to
    // ReadBitmapPicture.
    PutLe32(&file, 8);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Each refused row departs from the sound one by as little as its rule allows, so the refusal can
// be traced to that rule.
TEST(PictureRecords, BitmapHeadersAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        BitmapFields fields;
        bool ok;
    };
    std::vector<Case> cases;
    // Without this row a reader that refused everything would pass the test.
    cases.push_back({"sound", BitmapFields(), true});
    BitmapFields f;
    f.width = 0;
    cases.push_back({"width 0", f, false});
    f = BitmapFields();
    f.width = kMaxBitmapSide + 1;
    cases.push_back({"width past 16 bits", f, false});
    f = BitmapFields();
    f.bits = 24;
    // Each side alone is still allowed; it is the product that must be refused. The palette goes
    // because 24-bit pictures have none.
    f.width = f.height = kMaxBitmapSide;
    f.coloursUsed = f.paletteEntries = 0;
    cases.push_back({"width x height past the limit", f, false});
    f = BitmapFields();
    // All 257 entries are really stored, so the cause is the depth, which allows 256, and not a
    // palette that runs out of the file.
    f.coloursUsed = f.paletteEntries = 257;
    cases.push_back({"more colours than 8 bits have", f, false});
    f = BitmapFields();
    f.bits = 3;
    cases.push_back({"a depth bitmaps do not have", f, false});
    f = BitmapFields();
    // Zero stands for the full 256 entries of 8 bits, which is 1024 bytes, while the whole file
    // has only 52.
    f.coloursUsed = 0;
    cases.push_back({"colours used 0 with 2 entries stored", f, false});
    f = BitmapFields();
    // One byte more than is stored, the smallest overrun there is.
    f.statedPackedSize = 9;
    cases.push_back({"packed size past the file", f, false});
    f = BitmapFields();
    // The eight bytes are there, but counted from one byte later they end one past the file.
    f.dataOffsetShift = 1;
    cases.push_back({"data offset past the file", f, false});
    for (const Case& c : cases) {
        Bytes file = BitmapFile(c.fields);
        BitmapPicture picture;
        bool ok = ReadBitmapPicture(file.data(), static_cast<uint32_t>(file.size()), 8, &picture);
        EXPECT_EQ(c.ok, ok) << c.name;
        if (ok) {
            // Two rows of four one-byte pixels; a row of 4 bytes needs no padding.
            EXPECT_EQ(8u, picture.imageSize) << c.name;
            // In bytes, not entries: two colours of four bytes each.
            EXPECT_EQ(8u, picture.palette.size) << c.name;
        }
    }
}

// Zero colours used means two to the power of the depth, except at 24 bits, where there is no
// palette. A stated number such as 3 is taken as it is.
TEST(PictureRecords, PaletteEntriesOfColoursUsedZeroAreAllOfTheDepth) {
    EXPECT_EQ(2u, PaletteEntries(1, 0));
    EXPECT_EQ(16u, PaletteEntries(4, 0));
    EXPECT_EQ(256u, PaletteEntries(8, 0));
    EXPECT_EQ(0u, PaletteEntries(24, 0));
    EXPECT_EQ(3u, PaletteEntries(8, 3));
}

// Builds the header and reads it back: the box must be a tenth of the given size, 600 by 400, and
// the metafile bytes must follow the header unchanged.
TEST(PictureFiles, PlaceableHeaderOfA6000By4000Metafile) {
    const uint8_t data[] = {1, 0, 9, 0};
    HelpBytes file;
    ASSERT_TRUE(BuildPlaceableMetafile(6000, 4000, data, sizeof data, &file));
    ASSERT_EQ(kPlaceableHeaderSize + sizeof data, file.Size());
    PlaceableView view;
    ASSERT_TRUE(ReadPlaceableMetafile(file.Data(), file.Size(), &view));
    EXPECT_EQ(600, view.right - view.left);
    EXPECT_EQ(400, view.bottom - view.top);
    EXPECT_EQ(kPlaceableUnitsPerInch, view.unitsPerInch);
    // The checksum is the XOR of the ten words before it. 0x57EF is the share of the fixed words,
    // the two halves of the key (0x9AC6 ^ 0xCDD7 = 0x5711) and the 254 units per inch, which
    // leaves just the two sides to add.
    EXPECT_EQ(600 ^ 400 ^ 0x57EF, ReadLe16(file.Data() + 20));
    EXPECT_EQ(0, memcmp(file.Data() + kPlaceableHeaderSize, data, sizeof data));
}

// A BMP of 8 bits with two colours used holds two palette entries; the
// metafile around it carries exactly those (not 256) and counts its
// record and total sizes from them.
TEST(PictureFiles, BitmapMetafileCarriesThePaletteTheBitmapHolds) {
    Bytes source = BitmapFile(BitmapFields());
    BitmapPicture picture;
    ASSERT_TRUE(ReadBitmapPicture(source.data(), static_cast<uint32_t>(source.size()), 8, &picture));
    HelpBytes bmp;
    ASSERT_TRUE(BuildBitmapFile(picture, picture.packed.at, 3840, 3840, &bmp));
    // The bits offset of a BMP: 14 bytes of file header, 40 of info header and 8 of palette.
    EXPECT_EQ(54u + 8u, ReadLe32(bmp.Data() + 10));
    EXPECT_EQ(54u + 8u + 8u, bmp.Size());
    BitmapFileView view;
    ASSERT_TRUE(ReadBitmapFile(bmp.Data(), bmp.Size(), &view));
    EXPECT_EQ(8u, view.paletteSize);
    HelpBytes metafile;
    ASSERT_TRUE(BuildBitmapMetafile(view, &metafile));
    // Metafile sizes count 16-bit words. Header, palette and bits are 56 bytes or 28 words, and
    // the record's own fields before them take 14 more, 42 in all.
    uint32_t record = (40 + 8 + 8) / 2 + 14;
    // The other 26 words are the metafile header (9), three setup records (4 + 5 + 5) and the end
    // record (3), so the file has 68 words or 136 bytes.
    EXPECT_EQ(2 * (record + 26), metafile.Size());
    EXPECT_EQ(record + 26, ReadLe32(metafile.Data() + 6));
    // This field holds the size of the largest record, which is the one with the bitmap.
    EXPECT_EQ(record, ReadLe32(metafile.Data() + 12));
    // Skips the 18-byte header and the setup records of 8, 10 and 10 bytes.
    const uint8_t* stretch = metafile.Data() + 18 + 8 + 10 + 10;
    EXPECT_EQ(record, ReadLe32(stretch));
    // The record type StretchDIBits, followed by the raster operation SRCCOPY.
    EXPECT_EQ(0x0F43, ReadLe16(stretch + 4));
    EXPECT_EQ(0x00CC0020u, ReadLe32(stretch + 6));
    // The record carries the BMP without its 14-byte file header.
    EXPECT_EQ(0, memcmp(stretch + 28, bmp.Data() + 14, 40 + 8 + 8));
    // The last record must be the end record: its size is 3 words and it takes the file's last 6
    // bytes.
    EXPECT_EQ(3u, ReadLe32(metafile.Data() + metafile.Size() - 6));
}

TEST(PictureFiles, BitmapFilesWhosePartsLieOutsideAreRefused) {
    Bytes source = BitmapFile(BitmapFields());
    BitmapPicture picture;
    ASSERT_TRUE(ReadBitmapPicture(source.data(), static_cast<uint32_t>(source.size()), 8, &picture));
    HelpBytes bmp;
    ASSERT_TRUE(BuildBitmapFile(picture, picture.packed.at, 0, 0, &bmp));
    Bytes good(bmp.Data(), bmp.Data() + bmp.Size());
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
    };
    // `at` is a byte offset in the BMP: 10 is the offset of the bits, and the fields counted from
    // 14 belong to the info header, with the width at 4 and the image size at 20.
    const Case cases[] = {
        {"bits offset past the file", 10, 4000},
        {"bits offset inside the headers", 10, 20},
        {"image size past the file", 14 + 20, 9},
        {"negative width", 14 + 4, 0xFFFFFFFF},
    };
    BitmapFileView view;
    EXPECT_TRUE(ReadBitmapFile(good.data(), static_cast<uint32_t>(good.size()), &view));
    // One byte less than the two headers need.
    EXPECT_FALSE(ReadBitmapFile(good.data(), 53, &view));
    for (const Case& c : cases) {
        // A fresh copy each time, so that only one field is wrong in a row.
        Bytes bad = good;
        WriteLe32(&bad[c.at], c.value);
        EXPECT_FALSE(ReadBitmapFile(bad.data(), static_cast<uint32_t>(bad.size()), &view)) << c.name;
    }
}

class CountingReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override { ++warnings; }
    void Fatal(const HelpMessage&) override { ++fatal; }
    void Progress(int, int) override {}
    int warnings = 0;
    int fatal = 0;
};

// The file is closed whether or not the write worked, and a failing close counts as failure, since
// buffered bytes may reach the disk only then.
bool WriteBytes(const fs::path& path, const Bytes& bytes) {
    FILE* file = fopen(path.string().c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// The names of files and directories alike, sorted because a directory gives them in no fixed
// order. A folder that can't be read gives an empty list.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConvertHelpFile, PrintingKeepsItsPicturesInAPrivateTemporaryDirectory) {
    std::error_code error;
    fs::path scratch = fs::temp_directory_path(error) / "corvex_picture_test";
    // Clears what a broken-off run left behind; create_directories returns false for a directory
    // that already exists, and the assertions below would then stop the test.
    fs::remove_all(scratch, error);
    fs::path out = scratch / "out";
    fs::path temporary = scratch / "tmp";
    ASSERT_TRUE(fs::create_directories(out, error)) << error.message();
    ASSERT_TRUE(fs::create_directories(temporary, error)) << error.message();
    Bytes system = SystemWithTitle("Pictures");
    Bytes picture = BitmapFile(BitmapFields());
    HelpImagePart parts[] = {{"|SYSTEM", system.data(), system.size()}, {"|bm0", picture.data(), picture.size()}};
    fs::path input = scratch / "pictures.hlp";
    ASSERT_TRUE(WriteBytes(input, HelpFileImage(parts, 2)));
    // A user's files of the names the pictures get.
    const Bytes mine = {'m', 'i', 'n', 'e'};
    ASSERT_TRUE(WriteBytes(out / "bm00.BMP", mine));
    // The same name lies in the output directory and in the parent of the temporary one, so a
    // picture written straight into either would overwrite it.
    ASSERT_TRUE(WriteBytes(temporary / "bm00.BMP", mine));

    fs::path before = fs::current_path(error);
    // The RTF is expected in the current directory, so the test moves there for the conversion.
    fs::current_path(out, error);
    ASSERT_FALSE(error) << error.message();
    CountingReport report;
    // The request holds plain pointers into these strings, so they must live until the conversion
    // has returned.
    std::string inputName = input.string();
    std::string parent = temporary.string();
    ConvertRequest request = {0x1607, inputName.c_str(), &report, kPaperEnglish, kPageOfPagesEnglish, "",
                              parent.c_str(), nullptr, 0, nullptr};
    HelpStatus status = ConvertHelpFile(request);
    // Goes back before the checks and the clean-up: Windows does not remove a directory that is
    // the current one.
    fs::current_path(before, error);
    EXPECT_EQ(kHelpOk, status);
    EXPECT_EQ(0, report.fatal);
    EXPECT_EQ(0, report.warnings);

    EXPECT_EQ((std::vector<std::string>{"bm00.BMP", "pictures.RTF"}), Entries(out));
    // Entries lists directories too, so the private directory itself must be gone, not just the
    // pictures in it.
    EXPECT_EQ((std::vector<std::string>{"bm00.BMP"}), Entries(temporary));
    // Comparing sizes is enough here: a BMP has 54 bytes of headers alone, the user's file only
    // four.
    for (const fs::path& kept : {out / "bm00.BMP", temporary / "bm00.BMP"})
        EXPECT_EQ(mine.size(), fs::file_size(kept, error)) << kept.string();
    fs::remove_all(scratch, error);
}

TEST(ExtractTopicPicture, NamesEachPictureByTheNextNumber) {
    std::error_code error;
    fs::path scratch = fs::temp_directory_path(error) / "corvex_topic_picture_test";
    fs::remove_all(scratch, error);
    ASSERT_TRUE(fs::create_directories(scratch, error)) << error.message();
    Bytes system = SystemWithTitle("Topic pictures");
    HelpImagePart parts[] = {{"|SYSTEM", system.data(), system.size()}};
    Bytes image = HelpFileImage(parts, 1);
    CountingReport report;
    ConverterContext* context = nullptr;
    // Here the source is made with new and the flag is true, and the test does not delete it; for
    // a source on the stack the tests pass false.
    ASSERT_EQ(kHelpOk, OpenHelpSource(new MemoryHelpSource(image.data(), image.size()), true, kOptionNoShg, &report,
                                      &context));
    // The closing slash makes this a prefix that file names can follow directly.
    std::string directory = scratch.string() + "/";
    ASSERT_EQ(kHelpOk, BeginPictures(context, directory.c_str()));
    Bytes picture = BitmapFile(BitmapFields());
    uint32_t first = 0, second = 0;
    EXPECT_EQ(kHelpOk, ExtractTopicPicture(context, picture.data(), static_cast<uint32_t>(picture.size()), &first));
    // The same bytes a second time must get a number and a file of their own, not the first one's.
    EXPECT_EQ(kHelpOk, ExtractTopicPicture(context, picture.data(), static_cast<uint32_t>(picture.size()), &second));
    EXPECT_EQ(0u, first);
    EXPECT_EQ(1u, second);
    ASSERT_NE(nullptr, PictureName(context, 1));
    EXPECT_STREQ("bmw10.BMP", PictureName(context, 1));
    // Two pictures have the numbers 0 and 1; asking for the next one gives null.
    EXPECT_EQ(nullptr, PictureName(context, 2));
    EXPECT_EQ((std::vector<std::string>{"bmw00.BMP", "bmw10.BMP"}), Entries(scratch));
    // The pictures of a temporary directory go with the list.
    EndPictures(context);
    EXPECT_TRUE(Entries(scratch).empty());
    // Comes after EndPictures, which still needs the context.
    CloseHelpFile(context);
    fs::remove_all(scratch, error);
}

}  // namespace
