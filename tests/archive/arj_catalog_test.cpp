// What an ARJ archive shows of itself: attributes of members that arj wrote
// on Unix (whose modes must not read as DOS bits), the label kept outside
// the tree with its display name and description, and whether the archive
// is a plain one (at offset 0, no volume).
#include <cstring>

#include "archive/arj/arj_archive.h"
#include "archive/arj/arj_records.h"
#include "foundation/text/text_table.h"
#include "tests/archive/zip_test_fixture.h"

namespace {

// Builds small ARJ archives in memory from lists of member descriptions, opens them and checks
// what the catalog reports. Header turns one description into a header and filler data, Archive
// strings these together behind a main header, and OpenArj opens the result on the fixture's host
// file system. The opened archive is asked for its attributes, label, texts and listing under its
// lock. At most one archive is open at a time, held in arj_.
struct MemberSpec {
    const char* path;
    uint8_t fileType;
    uint8_t host;
    uint16_t mode;
    const char* comment;
    uint32_t packed;
    uint32_t unpacked;
};

std::string Header(const MemberSpec& m, uint8_t flags) {
    ArjHeaderFields f = {};
    f.version = 11;
    f.minVersion = 1;
    f.host = m.host;
    f.flags = flags;
    f.fileType = m.fileType;
    f.packedSize = m.packed;
    f.unpackedSize = m.unpacked;
    f.fileMode = m.mode;
    f.name = reinterpret_cast<const uint8_t*>(m.path);
    f.nameLength = static_cast<int32_t>(strlen(m.path));
    f.comment = reinterpret_cast<const uint8_t*>(m.comment);
    f.commentLength = static_cast<int32_t>(strlen(m.comment));
    std::string out(static_cast<size_t>(kArjMaxHeaderBytes), '\0');
    // The buffer starts at the largest header size and is cut to the length that BuildArjHeader
    // returns.
    out.resize(static_cast<size_t>(BuildArjHeader(f, reinterpret_cast<uint8_t*>(&out[0]))));
    // The filler is as long as the header's packed size says, so the next header is found where
    // the reader expects it. It is not real packed data, so these members can be listed but not
    // unpacked.
    return out + std::string(m.packed, 'x');
}

std::string Archive(const std::vector<MemberSpec>& members, const char* comment, uint8_t mainFlags = kArjFlagSlashes) {
    std::string bytes = Header({"A.ARJ", kArjTypeMain, kArjHostDos, 0, comment, 0, 0}, mainFlags);
    for (const MemberSpec& m : members) bytes += Header(m, kArjFlagSlashes);
    // The header mark with a size of zero ends an ARJ archive; "kept" is extra data behind that
    // end. The length 4 is given because the literal contains zero bytes.
    return bytes + std::string("\x60\xea\0\0", 4) + "kept";
}

std::string T(int id) { return Str(GetText(id)); }

class ArjCatalogTest : public ZipArchiveTest {
protected:
    void TearDown() override {
        CloseArj();
        ZipArchiveTest::TearDown();
    }
    FileSystem* OpenArj(const std::string& bytes) {
        // Closing the former archive first lets a test open several in a row.
        CloseArj();
        arj_ = OpenFormat(host_, "\\A.ARJ", "M:\\A.ARJ:", bytes, ArjArchive::Open);
        return arj_;
    }
    int32_t Attributes(const char* path) {
        FileNameString inner = MemPath(arj_, path);
        arj_->Lock();
        const int32_t attributes = arj_->GetAttributes(inner);
        arj_->Unlock();
        inner.Release();
        return attributes;
    }
    void CloseArj() {
        // Makes a second call harmless, as when TearDown follows a test that never opened an
        // archive.
        if (arj_ == nullptr) return;
        arj_->Lock();
        // Released with the lock held and no Unlock after it; the pointer is not used again.
        arj_->Release(1);
        arj_ = nullptr;
    }
    FileSystem* arj_ = nullptr;
};

TEST_F(ArjCatalogTest, UnixModesGiveReadOnlyFromTheOwnersWriteBitAlone) {
    // The Unix modes are octal. 0100644 has the owner's write bit 0200, so the file is not
    // read-only; 0100444 lacks it. Taken as DOS bits, 0100644 is 0x81A4 and would wrongly show the
    // system bit 0x04. The DOS modes 0x27 and 0x21 must come through unchanged.
    const struct {
        MemberSpec member;
        int32_t attributes;
    } kCases[] = {
        {{"RW.TXT", kArjTypeBinary, kArjHostUnix, 0100644, "", 0, 0}, FILE_ATTRIBUTE_ARCHIVE},
        {{"RO.TXT", kArjTypeBinary, kArjHostUnix, 0100444, "", 0, 0}, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {{"ALL.TXT", kArjTypeBinary, kArjHostUnix, 0100777, "", 0, 0}, FILE_ATTRIBUTE_ARCHIVE},
        {{"DIR", kArjTypeDirectory, kArjHostUnix, 040755, "", 0, 0}, FILE_ATTRIBUTE_DIRECTORY},
        {{"DOS.TXT", kArjTypeBinary, kArjHostDos, 0x27, "", 0, 0}, 0x27},
        {{"DOSRO.TXT", kArjTypeBinary, kArjHostDos, 0x21, "", 0, 0}, 0x21},
    };
    std::vector<MemberSpec> members;
    for (const auto& c : kCases) members.push_back(c.member);
    ASSERT_NE(nullptr, OpenArj(Archive(members, ""))) << "task error " << TakeTaskError(0);
    for (const auto& c : kCases) {
        const std::string path = std::string("\\") + c.member.path;
        EXPECT_EQ(Attributes(path.c_str()), c.attributes) << c.member.path;
    }
}

// The label is stored like an 8.3 file name, "VOLUMENA.ME1", and must be shown without the dot.
// The member packs 40 bytes into 10, so the description reports 100 - 10 * 100 / 40 = 75 percent
// saved.
TEST_F(ArjCatalogTest, TheLabelStaysOutOfTheTreeAndNamesTheArchive) {
    const std::vector<MemberSpec> members = {
        {"A.TXT", kArjTypeBinary, kArjHostDos, 0x20, "member note", 10, 40},
        {"VOLUMENA.ME1", kArjTypeLabel, kArjHostDos, 0x08, "", 0, 0},
    };
    const std::string bytes = Archive(members, "archive note");
    ASSERT_NE(nullptr, OpenArj(bytes)) << "task error " << TakeTaskError(0);
    arj_->Lock();
    RcString label = arj_->GetVolumeLabel();
    RcString name = arj_->GetDisplayName();
    RcString description = arj_->GetDescription();
    // The empty path asks for the root's listing.
    SortedVector* listing = arj_->ReadDirectory(FileNameString());
    arj_->Unlock();
    EXPECT_EQ(Str(label), "VOLUMENAME1");
    EXPECT_EQ(Str(name), T(862) + "M:\\A.ARJ:" + T(588) + "VOLUMENAME1" + T(507));
    // Comments: the archive's and the member's; 40 bytes packed to 10.
    EXPECT_EQ(Str(description), T(863) + "M:\\A.ARJ:" + T(849) + std::to_string(bytes.size()) + T(850) + "0" + T(851) +
                                    "1" + T(852) + "2" + T(853) + "40" + T(854) + "10" + T(855) + "75" + T(95) + "0" +
                                    T(856));
    ASSERT_NE(nullptr, listing);
    // Two members are stored but only A.TXT is listed.
    EXPECT_EQ(listing->Count(), 1);
    // The listing and the three strings belong to the caller and are freed here.
    DeleteDirEntryVector(listing);
    description.Release();
    name.Release();
    label.Release();
}

TEST_F(ArjCatalogTest, OnlyAnArchiveAtTheStartThatIsNoVolumeIsPlain) {
    const std::vector<MemberSpec> members = {{"A.TXT", kArjTypeBinary, kArjHostDos, 0x20, "", 0, 0}};
    // The second case puts 19 bytes in front, so the archive must still be found and opened but is
    // not plain. The third differs from the first only in the volume flag of its main header.
    const struct {
        const char* what;
        std::string bytes;
        int plain;
    } kCases[] = {
        {"at the start", Archive(members, ""), 1},
        {"behind a program", "MZ program in front" + Archive(members, ""), 0},
        {"a volume", Archive(members, "", kArjFlagSlashes | kArjFlagVolume), 0},
    };
    for (const auto& c : kCases) {
        ASSERT_NE(nullptr, OpenArj(c.bytes)) << c.what << ": task error " << TakeTaskError(0);
        EXPECT_EQ(arj_->IsPlainArchive(), c.plain) << c.what;
    }
}

}  // namespace
