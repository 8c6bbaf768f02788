// The description an information window shows for an LHA archive: size,
// counts, the unpacked and packed sums and what packing left of the bytes,
// for archives that packed, that packed nothing smaller and that are empty.
#include "archive/lha/lha_archive.h"
#include "foundation/text/text_table.h"
#include "tests/archive/zip_test_fixture.h"

namespace {

// A level-0 header (no data read by the description, so the data bytes are
// filler of the packed size).
std::string Level0Member(const char* method, const std::string& name, uint32_t packed, uint32_t unpacked) {
    std::string header;
    header += method;
    for (uint32_t value : {packed, unpacked, 0x58A1C000u}) {
        for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>((value >> shift) & 0xFF);
    }
    header += '\x20';  // attributes
    header += '\x00';  // level
    header += static_cast<char>(name.size());
    header += name;
    header += std::string(2, '\0');  // CRC-16 of the data, not checked here
    uint8_t sum = 0;
    for (char c : header) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    std::string member;
    member += static_cast<char>(header.size());
    member += static_cast<char>(sum);
    member += header;
    member += std::string(packed, 'x');
    return member;
}

std::string T(int id) { return Str(GetText(id)); }

class LhaDescriptionTest : public ZipArchiveTest {
protected:
    void TearDown() override {
        CloseLha();
        ZipArchiveTest::TearDown();
    }
    FileSystem* OpenLha(const std::string& bytes) {
        lha_ = OpenFormat(host_, "\\A.LZH", "M:\\A.LZH:", bytes, LhaArchive::Open);
        return lha_;
    }
    void CloseLha() {
        if (lha_ == nullptr) return;
        lha_->Lock();
        lha_->Release(1);
        lha_ = nullptr;
    }
    FileSystem* lha_ = nullptr;
};

struct DescriptionCase {
    const char* what;
    std::string bytes;
    int32_t files;
    int64_t unpacked, packed;
    const char* leftOver;  // per cent with one decimal
};

TEST_F(LhaDescriptionTest, SizesCountsAndWhatPackingLeft) {
    const std::string packedPair =
        Level0Member("-lh0-", "A.TXT", 10, 10) + Level0Member("-lh5-", "SUB\\B.TXT", 3, 9) + std::string(1, '\0');
    const std::string storedOnly = Level0Member("-lh0-", "A.TXT", 10, 10) + std::string(1, '\0');
    const DescriptionCase cases[] = {
        {"13 of 19 bytes", packedPair, 2, 19, 13, "68.4"},
        {"nothing packed smaller", storedOnly, 1, 10, 10, "100.0"},
        {"no members", std::string(1, '\0'), 0, 0, 0, "100.0"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, OpenLha(c.bytes)) << "task error " << TakeTaskError(0);
        const std::string left(c.leftOver);
        const size_t point = left.find('.');
        const int32_t directories = c.files == 2 ? 1 : 0;
        RcString text = lha_->GetDescription();
        EXPECT_EQ(T(870) + "M:\\A.LZH:" + T(849) + std::to_string(c.bytes.size()) + T(850) +
                      std::to_string(directories) + T(851) + std::to_string(c.files) + T(853) +
                      std::to_string(c.unpacked) + T(854) + std::to_string(c.packed) + T(864) +
                      left.substr(0, point) + T(95) + left.substr(point + 1) + T(856),
                  Str(text));
        text.Release();
        CloseLha();
    }
}

}  // namespace
