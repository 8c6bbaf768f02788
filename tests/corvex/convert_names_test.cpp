// A whole conversion of a help file whose baggage and picture names try to
// leave the output directory or open a device: every file it creates lies
// in the output directory, under the name the project file lists. Run
// natively and under Wine, where '\' and drive colons separate paths.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corvex/reader/help_topics.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/rtf_frame.h"
#include "tests/corvex/help_file_image.h"

namespace fs = std::filesystem;

namespace {

// Builds help files in memory, converts them with ConvertHelpFile, and compares what the run left
// on disk with what was there or expected. The current directory decides where the outputs go, so
// every run enters the output folder first and restores the old directory before the results are
// checked. WriteFile and ReadFile move the bytes, Contents takes a snapshot of a folder, and this
// report counts the fatal errors and keeps the last one's id and detail. The tests cover hostile
// names, name clashes, runs that fail midway, and the size limit of the RTF output.
class CountingReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage& message) override {
        ++fatal;
        fatalId = message.id;
        fatalDetail = message.detail ? message.detail : "";
    }
    void Progress(int, int) override {}
    int fatal = 0;
    int fatalId = 0;
    std::string fatalDetail;
};

struct HostileName {
    const char* name;
    const char* created;  // nullptr for a picture, which is no baggage
};

// Separators, drive colons and leading dots become underscores one for one, so the seven
// characters of "..\..\x" give six underscores and the x. Device names get an underscore in front
// instead, and "nul.txt" keeps its extension. Row i belongs to contents[i] in the test below.
const HostileName kHostile[] = {
    {"..\\..\\x", "______x"}, {"C:\\x", "C__x"}, {"\\x", "_x"},      {"CON", "_CON"},
    {"a/b", "a_b"},           {"..", "_"},      {"nul.txt", "_nul.txt"}, {"|bm..\\x", "bm___x.SHG"},
};

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.string().c_str(), "wb");
    if (!file) return false;
    // The comparison counts elements of one byte, so an empty vector also passes: zero written,
    // zero wanted.
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail only when they are flushed.
    return fclose(file) == 0 && written;
}

// The project is a text file (CR LF on Windows), the baggage binary.
std::string ReadFile(const fs::path& path, const char* mode) {
    std::string text;
    FILE* file = fopen(path.string().c_str(), mode);
    // A file that cannot be opened reads as empty text, so a comparison with expected bytes fails
    // without a separate check.
    if (!file) return text;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

TEST(ConvertHelpFile, CreatesEveryFileInTheOutputDirectory) {
    std::error_code error;
    fs::path scratch = fs::temp_directory_path(error) / "corvex_names_test";
    fs::remove_all(scratch, error);
    // The output directory lies two levels down, so a "..\..\x" that got through would land in the
    // scratch folder, where the recursive walk below finds it.
    fs::path out = scratch / "one" / "two";
    ASSERT_TRUE(fs::create_directories(out, error)) << error.message();

    std::vector<uint8_t> system = SystemWithTitle("Names");
    std::vector<std::string> contents;
    std::vector<HelpImagePart> parts = {{"|SYSTEM", system.data(), system.size()}};
    // All strings are made before the next loop takes their data pointers. A vector that grew in
    // between would move the strings and leave the parts with dangling pointers.
    for (const HostileName& hostile : kHostile) contents.push_back(std::string("data of ") + hostile.name);
    for (size_t i = 0; i < sizeof kHostile / sizeof kHostile[0]; ++i)
        parts.push_back({kHostile[i].name, reinterpret_cast<const uint8_t*>(contents[i].data()), contents[i].size()});
    fs::path input = scratch / "names.hlp";
    ASSERT_TRUE(WriteFile(input, HelpFileImage(parts.data(), parts.size())));

    // The current directory belongs to the whole process. The input path is built from the
    // temporary directory, not from the old current directory, so it is still valid after the
    // change.
    fs::path before = fs::current_path(error);
    fs::current_path(out, error);
    ASSERT_FALSE(error) << error.message();
    CountingReport report;
    std::string inputName = input.string();
    ConvertRequest request = {0x0038, inputName.c_str(), &report, kPaperEnglish, kPageOfPagesEnglish, "",
                              nullptr, nullptr, 0, nullptr};
    HelpStatus status = ConvertHelpFile(request);
    fs::current_path(before, error);
    EXPECT_EQ(kHelpOk, status);
    EXPECT_EQ(0, report.fatal);

    std::set<std::string> expected = {"names.HPJ", "names.RTF"};
    for (const HostileName& hostile : kHostile)
        if (hostile.created) expected.insert(hostile.created);
    std::set<std::string> created;
    // The walk covers the whole scratch folder, not just the output directory, to catch files that
    // ended up above it or in a new subfolder.
    for (fs::recursive_directory_iterator it(scratch, error), end; !error && it != end; it.increment(error)) {
        fs::path relative = fs::relative(it->path(), scratch, error);
        // The input and the two folders are the test's own work; whatever else turns up was
        // created by the conversion.
        if (relative == "names.hlp" || relative == "one" || relative == fs::path("one") / "two") continue;
        if (it->path().parent_path() == out)
            created.insert(it->path().filename().string());
        else
            ADD_FAILURE() << "created outside the output directory: " << relative.string();
    }
    EXPECT_EQ(expected, created);

    std::string project = ReadFile(out / "names.HPJ", "r");
    for (size_t i = 0; i < sizeof kHostile / sizeof kHostile[0]; ++i) {
        if (!kHostile[i].created) continue;
        // The line breaks on both sides make the whole line match. Without them "_x" would also be
        // found at the end of "C__x".
        EXPECT_NE(std::string::npos, project.find(std::string("\n") + kHostile[i].created + "\n")) << project;
        EXPECT_EQ(contents[i], ReadFile(out / kHostile[i].created, "rb")) << kHostile[i].name;
    }
    fs::remove_all(scratch, error);
}

// The files of a folder with their bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory gives. A
    // subfolder appears with empty text, since reading it as a file yields no bytes.
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        files[it->path().filename().string()] = ReadFile(it->path(), "rb");
    return files;
}

// A scratch folder of its own, removed at the end.
class Scratch {
public:
    // What a broken earlier run left behind is removed first, since the tests compare the full
    // contents of the folder.
    explicit Scratch(const char* name) {
        std::error_code error;
        path = fs::temp_directory_path(error) / name;
        fs::remove_all(path, error);
        fs::create_directories(path / "out", error);
    }
    // Runs also when a failed ASSERT leaves the test early. The error_code form keeps a failed
    // removal from throwing out of the destructor.
    ~Scratch() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    fs::path path;
};

// Runs one conversion with out as the current directory; a limit of 0 sets none. The old directory
// is back before the caller's Scratch goes, which matters on Windows, where a process's current
// directory cannot be removed.
HelpStatus ConvertIn(const fs::path& out, const fs::path& input, uint32_t options, uint64_t limit,
                     CountingReport* report) {
    std::error_code error;
    fs::path before = fs::current_path(error);
    fs::current_path(out, error);
    // Nothing has run here, so the report still counts no fatal error, which tells this from a
    // conversion that failed.
    if (error) return kHelpFatal;
    std::string inputName = input.string();
    // The caller's report file, written after the run.
    ConvertRequest request = {options, inputName.c_str(), report, kPaperEnglish, kPageOfPagesEnglish, "", nullptr,
                              nullptr, limit, "names.LOG"};
    HelpStatus status = ConvertHelpFile(request);
    fs::current_path(before, error);
    return status;
}

// Baggage data as the help file holds it, by name.
struct Baggage {
    const char* name;
    const char* data;
};

// Puts |SYSTEM first, then |TOPIC unless topic is empty, then the baggage in the given order. The
// parts only point at the bytes, which must live until HelpFileImage returns.
std::vector<uint8_t> HelpFileWith(const std::vector<Baggage>& baggage, const std::vector<uint8_t>& topic) {
    static std::vector<uint8_t> system = SystemWithTitle("Outputs");
    std::vector<HelpImagePart> parts = {{"|SYSTEM", system.data(), system.size()}};
    if (!topic.empty()) parts.push_back({"|TOPIC", topic.data(), topic.size()});
    for (const Baggage& b : baggage)
        parts.push_back({b.name, reinterpret_cast<const uint8_t*>(b.data), strlen(b.data)});
    return HelpFileImage(parts.data(), parts.size());
}

// The new name is the old one with "~1" before the extension. The user's mine.txt pushes the
// baggage of that name to mine~1.txt, so the baggage already called mine~1.txt moves on to
// mine~1~1.txt.
TEST(ConvertHelpFile, GivesBaggageANewNameWhereAFileOrAnOutputHasItsName) {
    Scratch scratch("corvex_baggage_names_test");
    fs::path out = scratch.path / "out";
    // The help file lies in the output directory, beside a user's files and
    // an RTF file of an earlier run; baggage bears each of their names and
    // those of the outputs to come, in other cases too.
    const std::vector<Baggage> baggage = {
        {"names.hlp", "as the help file"}, {"NAMES.HPJ", "as the project"}, {"names.rtf", "as the RTF file"},
        {"mine.txt", "as a user's file"},  {"mine~1.txt", "as the name the one before got"}, {"other.dat", "free"},
        {"NAMES.log", "as the caller's report"},
    };
    std::vector<uint8_t> image = HelpFileWith(baggage, {});
    fs::path input = out / "names.hlp";
    ASSERT_TRUE(WriteFile(input, image));
    ASSERT_TRUE(WriteFile(out / "mine.txt", {'m', 'i', 'n', 'e'}));
    ASSERT_TRUE(WriteFile(out / "names.RTF", {'o', 'l', 'd'}));

    CountingReport report;
    EXPECT_EQ(kHelpOk, ConvertIn(out, input, 0x0038, 0, &report));
    EXPECT_EQ(0, report.fatal);

    // Case is compared as Windows does: "names.rtf" meets "names.RTF".
    const std::map<std::string, const char*> renamed = {
        {"names~1.hlp", "as the help file"}, {"NAMES~1.HPJ", "as the project"}, {"names~1.rtf", "as the RTF file"},
        {"mine~1.txt", "as a user's file"},  {"mine~1~1.txt", "as the name the one before got"},
        {"other.dat", "free"},               {"NAMES~1.log", "as the caller's report"},
    };
    std::map<std::string, std::string> files = Contents(out);
    std::set<std::string> names;
    for (const auto& file : files) names.insert(file.first);
    // names.LOG is missing here on purpose: the conversion only keeps its name free and must not
    // create it.
    std::set<std::string> expected = {"names.hlp", "names.HPJ", "names.RTF", "mine.txt"};
    for (const auto& entry : renamed) expected.insert(entry.first);
    EXPECT_EQ(expected, names);
    // The input lies among the outputs, so its bytes are compared to show that baggage of the same
    // name did not overwrite it.
    EXPECT_EQ(std::string(image.begin(), image.end()), files["names.hlp"]);
    EXPECT_EQ("mine", files["mine.txt"]);
    EXPECT_EQ(0u, files["names.RTF"].find("{\\rtf1")) << "the earlier run's RTF file is replaced";
    std::string project = ReadFile(out / "names.HPJ", "r");
    for (const auto& entry : renamed) {
        EXPECT_EQ(entry.second, files[entry.first]) << entry.first;
        EXPECT_NE(std::string::npos, project.find("\n" + entry.first + "\n")) << entry.first << " in " << project;
    }
}

// A |TOPIC whose first record is too short for its own header: the topic
// pass stops with a fatal error after the project and the baggage files
// have been written.
std::vector<uint8_t> DamagedTopic() {
    std::vector<uint8_t> topic(kTopicBlockHeaderSize + 21, 0);
    WriteLe32(&topic[kTopicBlockHeaderSize], 21);  // the record's size; its format size 0 is too short
    return topic;
}

// One run that must end with exactly one fatal error, with the id and detail expected of it. The
// limit is in bytes, and 0 means none.
struct FailedRunCase {
    const char* what;
    uint32_t options;
    uint64_t limit;
    bool damaged;
    bool projectFolder;  // a folder holds the project's name
    int fatalId;
    const char* fatalDetail;
};

const FailedRunCase kFailedRuns[] = {
    {"damaged topics, re-compilation", 0x0038, 0, true, false, kMessageDamagedPart, "|TOPIC"},
    {"damaged topics, printing", 0x1607, 0, true, false, kMessageDamagedPart, "|TOPIC"},
    {"RTF output beyond the limit", 0x1607, 200, false, false, kMessageCannotWrite, "names.RTF"},
    {"the project cannot be created", 0x0038, 0, false, true, kMessageCannotCreate, "names.HPJ"},
};

// Takes a snapshot of the output directory before the run and expects the same names and bytes
// afterwards. That covers new files, which must be gone, and the old names.RTF, which must still
// hold "old".
TEST(ConvertHelpFile, AFailedRunLeavesTheOutputDirectoryAsItWas) {
    for (const FailedRunCase& c : kFailedRuns) {
        // Made inside the loop, so each case starts with a fresh folder and no case sees the files
        // of the one before.
        Scratch scratch("corvex_failed_run_test");
        fs::path out = scratch.path / "out";
        fs::path input = scratch.path / "names.hlp";
        // extra.dat has a free name and mine.txt meets the user's file, so cleaning up must remove
        // baggage under its own name and under a new one without touching the user's.
        ASSERT_TRUE(WriteFile(input, HelpFileWith({{"extra.dat", "baggage"}, {"mine.txt", "baggage"}},
                                                  c.damaged ? DamagedTopic() : std::vector<uint8_t>())));
        // A user's file, and the RTF file of an earlier run.
        ASSERT_TRUE(WriteFile(out / "mine.txt", {'m', 'i', 'n', 'e'}));
        ASSERT_TRUE(WriteFile(out / "names.RTF", {'o', 'l', 'd'}));
        std::error_code error;
        // A folder of that name makes creating the project file fail. It has to exist before the
        // snapshot, since it must survive the run as well.
        if (c.projectFolder) fs::create_directory(out / "names.HPJ", error);
        std::map<std::string, std::string> before = Contents(out);

        CountingReport report;
        EXPECT_EQ(kHelpFatal, ConvertIn(out, input, c.options, c.limit, &report)) << c.what;
        EXPECT_EQ(1, report.fatal) << c.what;
        EXPECT_EQ(c.fatalId, report.fatalId) << c.what;
        if (c.fatalDetail[0]) EXPECT_EQ(c.fatalDetail, report.fatalDetail) << c.what;
        EXPECT_EQ(before, Contents(out)) << c.what;
    }
}

// The counterpart of the case with 200 bytes: the same options with 65,536 bytes must succeed, so
// it is the size that makes the other run fail.
TEST(ConvertHelpFile, WritesTheRtfFileWithinTheLimit) {
    Scratch scratch("corvex_limit_test");
    fs::path out = scratch.path / "out";
    fs::path input = scratch.path / "names.hlp";
    ASSERT_TRUE(WriteFile(input, HelpFileWith({}, {})));
    CountingReport report;
    EXPECT_EQ(kHelpOk, ConvertIn(out, input, 0x1607, 64 * 1024, &report));
    std::map<std::string, std::string> files = Contents(out);
    // Checked before the lookup, because operator[] would insert an empty entry for a missing
    // file.
    ASSERT_EQ(1u, files.count("names.RTF"));
    EXPECT_EQ(0u, files["names.RTF"].find("{\\rtf1"));
}

}  // namespace
