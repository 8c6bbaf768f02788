// Reading ZIP files: the catalog, the layouts other writers produce (stub in
// front, offsets from the archive start, data descriptors, garbage between
// members, an end record alone), hostile files that must be refused, names
// that must not leave the target, and the errors of extraction.
#include <algorithm>

#include "tests/archive/zip_test_fixture.h"

namespace {

TestZip ThreeMembers() {
    TestZip zip;
    zip.members = {Stored("a/b/c.txt", "deep content"), Stored("d/", ""), Stored("top.txt", "top")};
    return zip;
}

TEST_F(ZipArchiveTest, CatalogShowsDirectoriesOfMembersAndExtractsThem) {
    ASSERT_NE(nullptr, OpenBytes(ThreeMembers().Build()));
    EXPECT_EQ((std::vector<std::string>{"a/", "d/", "top.txt"}), Names(""));
    EXPECT_EQ((std::vector<std::string>{"b/"}), Names("\\a"));
    EXPECT_EQ((std::vector<std::string>{"c.txt"}), Names("\\a\\b"));
    EXPECT_EQ("deep content", Extract("\\a\\b\\c.txt"));
    EXPECT_EQ("top", Extract("\\top.txt"));
    EXPECT_EQ(1, archive_->IsPlainArchive());
    EXPECT_EQ(0, archive_->MappedNameCount());
    EXPECT_TRUE(ZipMessages().empty());
}

struct LayoutCase {
    const char* what;
    TestZip zip;
    bool opens;
};

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> cases;
    TestZip zip = ThreeMembers();
    zip.stub.assign(20 * 1024, 'S');
    cases.push_back({"20 KB stub in front", zip, true});
    zip.offsetsFromArchiveStart = true;
    cases.push_back({"offsets counted from the archive start", zip, true});
    zip = ThreeMembers();
    zip.stub.assign(0x18001, 'S');
    cases.push_back({"first signature beyond 0x18000", zip, false});
    zip = TestZip();
    cases.push_back({"end record only", zip, true});
    zip = ThreeMembers();
    zip.members[0].garbageAfter = "GARBAGE BETWEEN";
    cases.push_back({"garbage between members", zip, true});
    zip = ThreeMembers();
    zip.members[0].flags = kZipFlagDescriptor;
    zip.members[2].flags = kZipFlagDescriptor;
    zip.members[2].descriptorSignature = false;
    cases.push_back({"data descriptors with and without signature", zip, true});
    zip = ThreeMembers();
    zip.centralOffset = 0x7FFFFFF0;
    cases.push_back({"central offset field beyond the file (not needed)", zip, true});
    zip = ThreeMembers();
    zip.totalEntries = 4;
    cases.push_back({"end record counts a member too many", zip, false});
    zip = ThreeMembers();
    zip.members[2].localPackedSize = 5000;
    cases.push_back({"packed size running beyond the file", zip, false});
    zip = ThreeMembers();
    zip.members[0].localPackedSize = 0xFFFFFFFF;
    cases.push_back({"64-bit extension markers", zip, false});
    zip = ThreeMembers();
    zip.members[2].localPackedSize = 0;
    cases.push_back({"local packed size below the central one", zip, false});
    zip = ThreeMembers();
    zip.members[0].garbageAfter = "XYZ";
    zip.members[0].localPackedSize = 15;
    cases.push_back({"local packed size above the central one", zip, false});
    return cases;
}

TEST_F(ZipArchiveTest, LayoutsOfOtherWritersOpenAndHostileOnesAreRefused) {
    for (const LayoutCase& c : LayoutCases()) {
        ZipArchive* archive = OpenBytes(c.zip.Build());
        const int32_t error = TakeTaskError(1);
        EXPECT_EQ(c.opens, archive != nullptr) << c.what;
        if (archive == nullptr) {
            EXPECT_EQ(kErrWrongFormat, error) << c.what;
            continue;
        }
        if (c.zip.members.empty()) {
            EXPECT_TRUE(Names("").empty()) << c.what;
            continue;
        }
        EXPECT_EQ("deep content", Extract("\\a\\b\\c.txt")) << c.what;
        EXPECT_EQ("top", Extract("\\top.txt")) << c.what;
        EXPECT_EQ(c.zip.stub.empty() ? 1 : 0, archive->IsPlainArchive()) << c.what;
    }
    EXPECT_TRUE(ZipMessages().empty());
}

TEST_F(ZipArchiveTest, TruncatedFilesNeverOpenHalfway) {
    const std::string whole = ThreeMembers().Build();
    // Every cut inside the central directory or the end record.
    for (size_t cut = whole.size() - 1; cut > whole.size() - 150; --cut) {
        EXPECT_EQ(nullptr, OpenBytes(whole.substr(0, cut))) << cut;
        EXPECT_EQ(kErrWrongFormat, TakeTaskError(1)) << cut;
    }
    EXPECT_EQ(nullptr, OpenBytes("not a zip file at all"));
    EXPECT_EQ(kErrWrongFormat, TakeTaskError(1));
}

// A refused file must leave nothing alive behind: the layer's shutdown waits
// for every file system to go, and a count that never returns to its start
// holds every exit up for the whole of its waiting limit.
TEST_F(ZipArchiveTest, RefusedFilesLeaveNoFileSystemAlive) {
    // A ZIP64 writer leaves the classic end record's counts and offset at
    // their all-ones escapes.
    std::string zip64End = ThreeMembers().Build();
    const size_t end = zip64End.size() - 22;
    for (size_t i = 8; i < 12; ++i) zip64End[end + i] = '\xFF';
    for (size_t i = 16; i < 20; ++i) zip64End[end + i] = '\xFF';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a zip", "not a zip file at all"},
        {"empty file", ""},
        {"cut end record", ThreeMembers().Build().substr(0, ThreeMembers().Build().size() - 5)},
        {"zip64 locator", zip64End},
    };
    const int32_t liveBefore = LiveFileSystemCount();
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, OpenBytes(c.bytes)) << c.what;
        EXPECT_EQ(kErrWrongFormat, TakeTaskError(1)) << c.what;
        EXPECT_EQ(liveBefore, LiveFileSystemCount()) << c.what;
    }
}

TEST_F(ZipArchiveTest, NamesThatWouldLeaveTheTargetStayInsideIt) {
    TestZip zip;
    zip.members = {Stored("../../evil.txt", "1"), Stored("/abs.txt", "2"), Stored("C:\\drive.txt", "3"),
                   Stored("CON", "4"), Stored("sub\\..\\back.txt", "5"), Stored("../NUL", "6")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    std::vector<std::string> names = Names("");
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"_CON", "_NUL", "abs.txt", "drive.txt", "evil.txt", "sub/"}), names);
    EXPECT_EQ((std::vector<std::string>{"back.txt"}), Names("\\sub"));
    // Each member whose name had to change counts once (../NUL too).
    EXPECT_EQ(6, archive_->MappedNameCount());
    EXPECT_EQ("1", Extract("\\evil.txt"));
    EXPECT_EQ("4", Extract("\\_CON"));
}

TEST_F(ZipArchiveTest, DosDirectoryAttributeMakesADirectoryAndALabelStaysOutOfTheTree) {
    TestZip zip;
    TestMember dir = Stored("OLDDIR", "");
    dir.external = 0x10;
    TestMember label = Stored("MYDISK", "");
    label.external = 0x08;
    zip.members = {dir, label, Stored("OLDDIR/F.TXT", "f")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    EXPECT_EQ((std::vector<std::string>{"OLDDIR/"}), Names(""));
    ASSERT_NE(nullptr, archive_->LabelEntry());
    EXPECT_EQ("MYDISK", Str(archive_->LabelEntry()->displayName));
    EXPECT_EQ("f", Extract("\\OLDDIR\\F.TXT"));
}

TEST_F(ZipArchiveTest, DescriptorsAreFoundWhereverTheScanDividesTheFile) {
    // Signatures inside the data are decoys; the descriptor and the next
    // header may fall on any byte around the edges of the chunks scanned.
    std::string decoys;
    while (decoys.size() < 4200) decoys += std::string("PK\1\2PK\3\4", 8);
    for (size_t size = 4040; size <= 4110; ++size) {
        for (bool signature : {false, true}) {
            TestZip zip;
            TestMember streamed = Stored("s.txt", decoys.substr(0, size));
            streamed.flags = kZipFlagDescriptor;
            streamed.descriptorSignature = signature;
            zip.members = {streamed, Stored("after.txt", "after")};
            ASSERT_NE(nullptr, OpenBytes(zip.Build())) << size << " " << signature;
            EXPECT_EQ(decoys.substr(0, size), Extract("\\s.txt")) << size << " " << signature;
            EXPECT_EQ("after", Extract("\\after.txt")) << size << " " << signature;
        }
    }
    EXPECT_TRUE(ZipMessages().empty());
}

// Member data are read from the archive in blocks of 64 KB: a member
// longer than a block, one of exactly a block, a tiny one and an encrypted
// one (its cipher header read apart) come out whole, in any order, and
// never take bytes of their neighbours.
TEST_F(ZipArchiveTest, MembersAroundTheReadBlockSizeExtractWholeInAnyOrder) {
    struct Case {
        const char* path;
        std::string data;
    } cases[] = {
        {"\\long.bin", Random(200001, 1)},
        {"\\block.bin", Random(0x10000, 2)},
        {"\\tiny.bin", Random(1, 3)},
        {"\\secret.bin", Random(0x10000 + 7, 4)},
        {"\\after.bin", Random(0x10000 - 12, 5)},
    };
    TestZip zip;
    for (const Case& c : cases) zip.members.push_back(Stored(c.path + 1, c.data));
    zip.members[3].password = "pw";
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    Text password("pw");
    archive_->SetPassword(password, 0);
    for (size_t i : {2u, 0u, 4u, 1u, 3u, 0u, 2u}) {
        SCOPED_TRACE(cases[i].path);
        const std::string got = Extract(cases[i].path);
        EXPECT_EQ(cases[i].data.size(), got.size());
        EXPECT_TRUE(got == cases[i].data);
    }
    EXPECT_TRUE(ZipMessages().empty());
}

struct ExtractCase {
    const char* what;
    TestMember member;
    const char* password;  // set on the archive; null: none
    const char* result;    // the bytes, or "<error N>"
    const char* message;   // part of the one message shown; "" none
};

std::vector<ExtractCase> ExtractCases() {
    std::vector<ExtractCase> cases;
    TestMember m = Stored("m.txt", "secret text");
    m.password = "right";
    cases.push_back({"encrypted, no password", m, nullptr, "<error 11013>", "Password is required"});
    cases.push_back({"encrypted, wrong password", m, "wrong!", "<error 11013>", "Incorrect password"});
    cases.push_back({"encrypted, right password", m, "right", "secret text", ""});
    m.flags = kZipFlagDescriptor;
    cases.push_back({"encrypted with descriptor: time check byte", m, "right", "secret text", ""});
    m = Stored("m.txt", "abc");
    m.method = 14;
    m.packed = "xyz";
    cases.push_back({"unknown method", m, nullptr, "<error 11013>", "The compression method is not supported"});
    // An AES member of other programs: method 99 and the encryption flag.
    // The traditional check must not call the right password incorrect.
    m = Stored("m.txt", "abc");
    m.method = 99;
    m.flags = kZipFlagEncrypted;
    m.packed = std::string(28, 'x');
    cases.push_back({"AES encryption", m, "right", "<error 11013>", "The encryption method is not supported"});
    m.password.clear();
    m.method = 12;
    m.flags = 0;
    cases.push_back({"BZip2 method", m, nullptr, "<error 11013>", "The compression method is not supported"});
    m = Stored("m.txt", "abc");
    m.packed = "abd";
    cases.push_back({"stored bytes that miss the CRC", m, nullptr, "<error 11013>", "CRC check sum error"});
    m = Stored("m.txt", "abc");
    m.localSize = 1000;
    cases.push_back({"size larger than the data", m, nullptr, "<error 11013>", "Read error"});
    m = Stored("m.txt", "abc");
    m.method = 8;
    m.packed = std::string("\xff\xff\xff\xff", 4);
    cases.push_back({"damaged deflate data", m, nullptr, "<error 11013>", "Read error"});
    return cases;
}

TEST_F(ZipArchiveTest, ExtractionReportsEachFailureOnce) {
    for (const ExtractCase& c : ExtractCases()) {
        TestZip zip;
        zip.members = {c.member};
        ASSERT_NE(nullptr, OpenBytes(zip.Build())) << c.what;
        if (c.password != nullptr) {
            Text password(c.password);
            archive_->SetPassword(password, 0);
        }
        ZipMessages().clear();
        EXPECT_EQ(c.result, Extract("\\m.txt")) << c.what;
        if (*c.message == '\0') {
            EXPECT_TRUE(ZipMessages().empty()) << c.what;
        } else {
            ASSERT_EQ(1u, ZipMessages().size()) << c.what;
            EXPECT_NE(std::string::npos, ZipMessages()[0].find(c.message)) << c.what << ": " << ZipMessages()[0];
        }
    }
}

}  // namespace
