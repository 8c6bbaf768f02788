// The file list's decisions: SETUP.DAT one value a row, the checksum switch
// 0, the two passes over what is present (a required file not beside
// SETUP.EXE clears the install into the source directory, a missing one
// stops, a question answered No stops), extra targets counted twice, and
// the percentage for sizes past 2 GiB.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "companions/common/setup_file_list.h"

namespace {

TEST(SetupFileListTest, TheListKeepsItsOrderAndItsRows) {
    EXPECT_STREQ(kSetupFileList[0].name, "REMOVE.EXE");
    EXPECT_STREQ(kSetupFileList[kSetupFileRows - 1].name, "SETUP.EXE");
    // Names are compared exactly: the upper-case name gives its row, the lower-case one gives -1.
    // A caller has to check for -1 before using the result as an index.
    EXPECT_EQ(FindSetupFileRow("VELWIN.DAT"), 24);
    EXPECT_EQ(FindSetupFileRow("velwin.dat"), -1);
    EXPECT_EQ(kSetupFileList[FindSetupFileRow("VS_ZIP.DLL")].presence, kPresenceOptional);
    EXPECT_EQ(kSetupFileList[FindSetupFileRow("VELWIN16.DLL")].presence, kPresenceOptional);
    EXPECT_EQ(kSetupFileList[FindSetupFileRow("CORVEX.INI")].extraTargets, kExtraToWindows);
    // 43 rows of 4 bytes each. Adding or removing a row changes this size, and with it the length
    // a SETUP.DAT must have.
    EXPECT_EQ(kSetupChecksumsSize, 172u);
}

TEST(SetupFileListTest, SetupDatHoldsExactlyOneValueARow) {
    std::vector<uint8_t> checksums(kSetupChecksumsSize, 0);
    // Bytes 4 to 7 are the value of row 1, lowest byte first, so C2 41 24 35 reads as 0x352441C2.
    checksums[4] = 0xC2;
    checksums[5] = 0x41;
    checksums[6] = 0x24;
    checksums[7] = 0x35;
    uint32_t crc = 1;
    ASSERT_TRUE(SetupChecksumOf(checksums.data(), checksums.size(), 1, &crc));
    EXPECT_EQ(crc, 0x352441C2u);
    // The size must match the list exactly. One byte less is refused even for row 1, whose value
    // is complete; the next check refuses a row one past the end.
    EXPECT_FALSE(SetupChecksumOf(checksums.data(), checksums.size() - 1, 1, &crc));
    EXPECT_FALSE(SetupChecksumOf(checksums.data(), checksums.size(), kSetupFileRows, &crc));
    const uint8_t abc[] = {'a', 'b', 'c'};
    // 0x352441C2 is the CRC-32 of "abc". A stored 0 accepts any content, while a value that is off
    // by one does not.
    EXPECT_TRUE(SetupChecksumMatches(0x352441C2u, abc, 3));
    EXPECT_TRUE(SetupChecksumMatches(0, abc, 3));
    EXPECT_FALSE(SetupChecksumMatches(0x352441C3u, abc, 3));
}

class ScriptedHost final : public NeededFilesHost {
public:
    // Messages and questions go into one list in the order they come, so a test checks both which
    // files were named and whether the host was told or asked.
    void TellRequiredFileMissing(const char* name) override { said.push_back(std::string("missing ") + name); }
    bool AskGoOnWithoutFile(const char* name) override {
        said.push_back(std::string("ask ") + name);
        return answer;
    }
    std::vector<std::string> said;
    bool answer = true;
};

// Every row present as a plain file of 10 bytes.
std::vector<SetupFileState> AllPlain() {
    // Only source and size are set below; a test then changes single rows to make its case.
    std::vector<SetupFileState> states(kSetupFileRows);
    for (SetupFileState& s : states) {
        s.source = kSourcePlain;
        s.size = 10;
    }
    return states;
}

TEST(SetupFileListTest, EverythingPresentCountsExtraTargetsTwice) {
    std::vector<SetupFileState> states = AllPlain();
    ScriptedHost host;
    const NeededFilesResult result = CheckNeededFileStates(states.data(), host);
    EXPECT_TRUE(result.goOn);
    EXPECT_TRUE(result.sourceInstallPossible);
    // 43 rows, five of them (four add-ons and CORVEX.INI) twice.
    EXPECT_EQ(result.totalBytes, (43 + 5) * 10);
    EXPECT_TRUE(host.said.empty());
    // The check also writes its result per row back into the states it was given, since AllPlain
    // leaves this field alone.
    EXPECT_EQ(states[5].bytesToCopy, 10);
}

TEST(SetupFileListTest, ARequiredFileInTheArchiveOnlyRulesOutTheSourceInstall) {
    std::vector<SetupFileState> states = AllPlain();
    // The file can still be had from the archive, so the install goes on without a message. It
    // just does not lie beside SETUP.EXE, which an install into the source directory would need.
    states[FindSetupFileRow("VELWIN.EXE")].source = kSourceArchive;
    ScriptedHost host;
    const NeededFilesResult result = CheckNeededFileStates(states.data(), host);
    EXPECT_TRUE(result.goOn);
    EXPECT_FALSE(result.sourceInstallPossible);
}

TEST(SetupFileListTest, MissingFilesAskOrStop) {
    struct Case {
        const char* name;
        const char* missing;
        bool answer;
        bool goOn;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"required", "VELWIN.DAT", true, false, {"missing VELWIN.DAT"}},
        {"recommended, yes", "README.TXT", true, true, {"ask README.TXT"}},
        {"recommended, no", "README.TXT", false, false, {"ask README.TXT"}},
        {"optional", "VELWIN.GID", false, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<SetupFileState> states = AllPlain();
        // A default state stands for a file found neither plain nor in the archive.
        states[FindSetupFileRow(c.missing)] = SetupFileState();
        ScriptedHost host;
        host.answer = c.answer;
        const NeededFilesResult result = CheckNeededFileStates(states.data(), host);
        EXPECT_EQ(result.goOn, c.goOn) << c.name;
        EXPECT_EQ(host.said, c.said) << c.name;
        // Neither README.TXT nor VELWIN.GID has an extra target, so a missing one takes off a
        // single share: 42 + 5 shares of 10 bytes, 470. After a stop the total is not checked.
        if (c.goOn) EXPECT_EQ(result.totalBytes, (42 + 5) * 10) << c.name;
    }
}

TEST(SetupFileListTest, SizesPast2GiBGoFrom0To100Percent) {
    // The LL suffix makes the product 64-bit; in a 32-bit int it would overflow.
    const int64_t total = 5LL * 1024 * 1024 * 1024;
    EXPECT_EQ(CopyPercent(0, total), 0);
    EXPECT_EQ(CopyPercent(total / 2, total), 50);
    // The result is rounded down, so 100 appears only when the last byte is done.
    EXPECT_EQ(CopyPercent(total - 1, total), 99);
    EXPECT_EQ(CopyPercent(total, total), 100);
    // INT64_MAX is odd, so its half, rounded down, is just under 50 percent and gives 49.
    // Multiplying such a count by 100 in 64 bits would overflow. A total of 0 gives 0 and no
    // division.
    EXPECT_EQ(CopyPercent(INT64_MAX / 2, INT64_MAX), 49);
    EXPECT_EQ(CopyPercent(INT64_MAX, INT64_MAX), 100);
    EXPECT_EQ(CopyPercent(3, 0), 0);
}

}  // namespace
