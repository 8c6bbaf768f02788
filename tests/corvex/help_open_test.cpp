// Opening a help file: the magic (fatal, or only null when probing), the
// compiler versions (21 silent, 15, 27 and 33 named in warning 34, others
// fatal), damage in the header or the directory, and when topic blocks
// count as LZ77-compressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvex/reader/help_source.h"
#include "tests/corvex/help_file_image.h"

namespace {

// Keeps message ids in the order they arrive, so a test can compare whole vectors and an extra
// message fails it as surely as a missing one.
class RecordingReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override {
        // The id is kept for each warning, the detail just for those that carry one, so the two
        // vectors may differ in length and must not be matched by index.
        warnings.push_back(message.id);
        if (message.detail)
            details.push_back(message.detail);
    }
    void Fatal(const HelpMessage& message) override { fatals.push_back(message.id); }
    void Progress(int, int) override {}
    std::vector<int> warnings;
    std::vector<std::string> details;
    std::vector<int> fatals;
};

// Bytes 6 to 9 stay zero, and no records follow the 12 bytes; only the minor version and the flags
// differ between rows.
std::vector<uint8_t> SystemHeader(uint16_t minor, uint16_t flags) {
    std::vector<uint8_t> out(12, 0);
    WriteLe16(&out[0], 0x036C);
    WriteLe16(&out[2], minor);
    WriteLe16(&out[4], 1);
    WriteLe16(&out[10], flags);
    return out;
}

std::vector<uint8_t> HelpFileWithSystem(uint16_t minor, uint16_t flags) {
    std::vector<uint8_t> system = SystemHeader(minor, flags);
    // The part merely points into the local vector; HelpFileImage copies the bytes before it goes
    // out of scope.
    HelpImagePart part = {"|SYSTEM", system.data(), system.size()};
    return HelpFileImage(&part, 1);
}

// What is left of an open once the context is closed again: context is only whether there was one,
// and the report lives here so its messages outlast the call.
struct Opened {
    HelpStatus status;
    bool context;
    bool compressed;
    RecordingReport report;
};

void Open(const std::vector<uint8_t>& bytes, uint32_t flags, Opened* out) {
    MemoryHelpSource source(bytes.data(), bytes.size());
    // The pointer starts without a value, so the reads below rely on OpenHelpSource setting it on
    // each path, the fatal ones included.
    ConverterContext* context;
    out->status = OpenHelpSource(&source, false, flags, &out->report, &context);
    out->context = context != nullptr;
    // Must be read before CloseHelpFile; without a context it counts as not compressed.
    out->compressed = context && context->topicsCompressed;
    CloseHelpFile(context);
}

// The flags are not a simple bit test: 8 counts as compressed for minor 33, but 12, which contains
// that bit, does not. Minor 15 stays uncompressed even with the 4 that means compressed for 21.
TEST(HelpFileOpen, VersionsAreSilentNamedOrRefused) {
    struct Case {
        uint16_t minor;
        uint16_t flags;
        HelpStatus status;
        const char* named;  // the compiler named in warning 34, or null
        bool compressed;
    } cases[] = {
        {21, 0, kHelpOk, nullptr, false},
        {21, 4, kHelpOk, nullptr, true},
        {33, 8, kHelpOk, "HCRTF (Windows NT/Windows 95)", true},
        {33, 12, kHelpOk, "HCRTF (Windows NT/Windows 95)", false},
        {15, 4, kHelpOk, "HC30", false},
        {27, 0, kHelpOk, "WMVC (Media Viewer)", false},
        {22, 0, kHelpFatal, nullptr, false},
        {16, 0, kHelpFatal, nullptr, false},
    };
    for (const Case& c : cases) {
        // A fresh report for each row, or the messages of earlier rows would fail the exact
        // comparisons below.
        Opened opened;
        Open(HelpFileWithSystem(c.minor, c.flags), 0, &opened);
        EXPECT_EQ(c.status, opened.status) << "minor " << c.minor;
        EXPECT_EQ(c.status == kHelpOk, opened.context) << "minor " << c.minor;
        EXPECT_EQ(c.compressed, opened.compressed) << "minor " << c.minor << " flags " << c.flags;
        // The refused minors 16 and 22 lie right beside the accepted 15 and 21, so a range check
        // in place of exact versions would fail here.
        if (c.status == kHelpFatal)
            EXPECT_EQ(std::vector<int>{kMessageBadVersion}, opened.report.fatals) << "minor " << c.minor;
        if (c.named) {
            EXPECT_EQ(std::vector<int>{kMessageCompilerNamed}, opened.report.warnings) << "minor " << c.minor;
            EXPECT_EQ(std::vector<std::string>{c.named}, opened.report.details) << "minor " << c.minor;
        } else {
            EXPECT_TRUE(opened.report.warnings.empty()) << "minor " << c.minor;
        }
    }
}

TEST(HelpFileOpen, DamagedHeadersEndWithTheirFatalErrorOrNullWhenProbing) {
    std::vector<uint8_t> good = HelpFileWithSystem(21, 0);
    std::vector<uint8_t> badMagic = good;
    // One flipped bit is enough; the rest of the file stays well formed, so only the magic can be
    // the cause.
    badMagic[0] ^= 1;
    std::vector<uint8_t> directoryPastEnd = good;
    // The offset itself is inside the file, but just 4 bytes follow it, fewer than the 9 of an
    // internal file's header.
    WriteLe32(&directoryPastEnd[4], static_cast<uint32_t>(good.size()) - 4);
    // Ten bytes hold the whole magic but end before the header's last field, which runs to byte
    // 16; the same bad-magic error is expected.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 10);
    // Its new name will have the old length, so the offsets and sizes in the file still hold.
    std::vector<uint8_t> noSystem = good;
    // Rename the one directory entry: the file has no |SYSTEM any more.
    for (size_t i = 0; i + 7 <= noSystem.size(); ++i)
        if (memcmp(&noSystem[i], "|SYSTEM", 7) == 0)
            noSystem[i + 1] = 'X';
    // An empty fatals list means that no fatal error may be reported.
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        uint32_t flags;
        HelpStatus status;
        std::vector<int> fatals;
    } cases[] = {
        {"a wrong magic", &badMagic, 0, kHelpFatal, {kMessageBadMagic}},
        {"a wrong magic, probing", &badMagic, kOpenProbe, kHelpOk, {}},
        {"a file shorter than its header", &shortFile, 0, kHelpFatal, {kMessageBadMagic}},
        {"a directory past the end", &directoryPastEnd, 0, kHelpFatal, {kMessageDamagedDirectory}},
        {"no |SYSTEM", &noSystem, 0, kHelpFatal, {kMessageBadVersion}},
    };
    for (const Case& c : cases) {
        Opened opened;
        Open(*c.bytes, c.flags, &opened);
        EXPECT_EQ(c.status, opened.status) << c.what;
        // This holds for the probing row too, whose status is kHelpOk: a caller that probes has to
        // look at the context, not at the status alone.
        EXPECT_FALSE(opened.context) << c.what;
        EXPECT_EQ(c.fatals, opened.report.fatals) << c.what;
    }
}

}  // namespace
