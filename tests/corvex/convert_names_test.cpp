// A whole conversion of a help file whose baggage and picture names try to
// leave the output directory or open a device: every file it creates lies
// in the output directory, under the name the project file lists. Run
// natively and under Wine, where '\' and drive colons separate paths.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "corvex/writer/convert_help.h"
#include "corvex/writer/rtf_frame.h"
#include "tests/corvex/help_file_image.h"

namespace fs = std::filesystem;

namespace {

class CountingReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage&) override { ++fatal; }
    void Progress(int, int) override {}
    int fatal = 0;
};

struct HostileName {
    const char* name;
    const char* created;  // nullptr for a picture, which is no baggage
};

const HostileName kHostile[] = {
    {"..\\..\\x", "______x"}, {"C:\\x", "C__x"}, {"\\x", "_x"},      {"CON", "_CON"},
    {"a/b", "a_b"},           {"..", "__"},     {"nul.txt", "_nul.txt"}, {"|bm..\\x", "bm___x.SHG"},
};

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.string().c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// The project is a text file (CR LF on Windows), the baggage binary.
std::string ReadFile(const fs::path& path, const char* mode) {
    std::string text;
    FILE* file = fopen(path.string().c_str(), mode);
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
    fs::path out = scratch / "one" / "two";
    ASSERT_TRUE(fs::create_directories(out, error)) << error.message();

    std::vector<uint8_t> system = SystemWithTitle("Names");
    std::vector<std::string> contents;
    std::vector<HelpImagePart> parts = {{"|SYSTEM", system.data(), system.size()}};
    for (const HostileName& hostile : kHostile) contents.push_back(std::string("data of ") + hostile.name);
    for (size_t i = 0; i < sizeof kHostile / sizeof kHostile[0]; ++i)
        parts.push_back({kHostile[i].name, reinterpret_cast<const uint8_t*>(contents[i].data()), contents[i].size()});
    fs::path input = scratch / "names.hlp";
    ASSERT_TRUE(WriteFile(input, HelpFileImage(parts.data(), parts.size())));

    fs::path before = fs::current_path(error);
    fs::current_path(out, error);
    ASSERT_FALSE(error) << error.message();
    CountingReport report;
    std::string inputName = input.string();
    ConvertRequest request = {0x0038, inputName.c_str(), &report, kPaperEnglish, kPageOfPagesEnglish, "", nullptr, nullptr, 0};
    HelpStatus status = ConvertHelpFile(request);
    fs::current_path(before, error);
    EXPECT_EQ(kHelpOk, status);
    EXPECT_EQ(0, report.fatal);

    std::set<std::string> expected = {"names.HPJ", "names.RTF"};
    for (const HostileName& hostile : kHostile)
        if (hostile.created) expected.insert(hostile.created);
    std::set<std::string> created;
    for (fs::recursive_directory_iterator it(scratch, error), end; !error && it != end; it.increment(error)) {
        fs::path relative = fs::relative(it->path(), scratch, error);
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
        EXPECT_NE(std::string::npos, project.find(std::string("\n") + kHostile[i].created + "\n")) << project;
        EXPECT_EQ(contents[i], ReadFile(out / kHostile[i].created, "rb")) << kHostile[i].name;
    }
    fs::remove_all(scratch, error);
}

}  // namespace
