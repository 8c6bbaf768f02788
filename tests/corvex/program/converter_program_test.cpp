// CORVEX32's forcing rule of the options, and the English and German texts
// the program carries in its resources.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "corvex/program/converter_options.h"
#include "corvex/program/converter_report.h"
#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/help_list_ids.h"
#include "corvex/reader/help_messages.h"

namespace {

// One run of the forcing rule: the option word handed to ApplyForcingRule and the whole word it
// must return, so a bit that is set or cleared unexpectedly fails as well.
struct OptionCase {
    uint32_t read;
    uint32_t forced;
};

TEST(ConverterOptions, TheForcingRuleKeepsPrintingAndRecompilationApart) {
    // In these rows, words holding 0x0004 come back with 0x0003 added, and words without it gain
    // 0x0038. For example, 0x4004 loses 0x4000 and gains 0x0003, giving 0x0007; 0x4F40 loses
    // 0x0740 and gains 0x0038, giving 0x4838. The last row is a word the rule has already settled,
    // which must pass through unchanged.
    const OptionCase cases[] = {
        {0x0644, 0x0647},  // CORVEX.INI without its section
        {0x4004, 0x0007},  // printing clears Localize
        {0x0000, 0x0038},  // re-compilation: first pass, page breaks, jumps
        {0x4F40, 0x4838},  // re-compilation clears EwSupport, PageLinks, Toc and Index
        {0x0647, 0x0647},
    };
    for (const OptionCase& c : cases) EXPECT_EQ(c.forced, ApplyForcingRule(c.read)) << std::hex << c.read;
}

TEST(ConverterReport, TheReportFileIsNamedAfterTheInputBesideTheOutput) {
    // The folder is dropped and only the last extension is replaced. In the second path the only
    // dot belongs to the folder, so a search for the last dot that ignored the backslashes would
    // cut the path in the wrong place. In "a.b.mvb" the first dot stays.
    const char* const cases[][2] = {
        {"C:\\HELP\\EDITOR.HLP", "EDITOR.LOG"}, {"C:\\V1.0\\EDITOR", "EDITOR.LOG"}, {"a.b.mvb", "a.b.LOG"}};
    for (const auto& c : cases) {
        char name[MAX_PATH];
        ReportFileName(c[0], name, sizeof name);
        EXPECT_STREQ(c[1], name) << c[0];
    }
}

uint64_t FreeSpaceOfCurrentDrive() {
    ULARGE_INTEGER available;
    EXPECT_TRUE(GetDiskFreeSpaceExA(nullptr, &available, nullptr, nullptr));
    return available.QuadPart;
}

// Other tests write and delete files meanwhile, so the limit is compared
// with a free space read unchanged just before and just after it.
TEST(ConverterReport, TheOutputMayTakeTheFreeSpaceLessAReserve) {
    // An upper bound for the reserve, not its exact size. With 1000 MiB free, the limit must lie
    // strictly between 936 and 1000 MiB.
    constexpr uint64_t kLargestReserve = 64ull * 1024 * 1024;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const uint64_t before = FreeSpaceOfCurrentDrive();
        const uint64_t limit = OutputSpaceLimit();
        // A changed reading means another process moved the free space during the call, so the
        // limit can't be judged and the round is repeated.
        if (FreeSpaceOfCurrentDrive() != before) continue;
        EXPECT_GT(limit, 0u);
        EXPECT_LT(limit, before);
        EXPECT_GT(limit + kLargestReserve, before);
        return;
    }
    // Reached only when all 10000 rounds saw the free space move; a round that could be judged has
    // already returned.
    FAIL() << "the free space never stayed the same across one call";
}

// The program beside the test folder of the build.
std::string ConverterProgram() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    // The first cut removes the program's file name, the next two a folder each:
    // C:\b\tests\program\t.exe becomes C:\b. Moving the test program to another depth of the build
    // tree requires a different count here.
    for (int up = 0; up < 3; ++up) folder = folder.substr(0, folder.find_last_of('\\'));
    return folder + "\\corvex\\CORVEX32.exe";
}

struct TextCase {
    int id;
    // Null where only the presence of the text and its conversions are checked, not its wording.
    const char* english;
};

constexpr TextCase kQuotedTexts[] = {
    {1, "Scanning Keywords"},
    {2, "Converting Bitmaps"},
    {3, "Extracting Baggage"},
    {4, "Reading Context File"},
    {5, "Creating [MAP]"},
    {6, "Scanning Browse Sequences"},
    {7, "Reading Topics"},
    {8, "Loading System File"},
    {10, "Lookup for Topicoffset 0x%08lX for MAP failed"},
    {11, "Illegal Hotspot Data"},
    {12, "Illegal Secondary Window Number Reference 0x%02x"},
    {13, "Illegal Font Selection"},
    {14, "Illegal Macro Hotspot"},
    {15, "Hotspotend without Hotspotstart"},
    {16, "Illegal Bitmap Reference 0x%04x"},
    {17, "Table Format not Supported"},
    {19, "Topic #%ld does not have a Context Id"},
    {20, "Unknown TopicLink-Record Type %d"},
    {21, "Phrases Header: Expected Size 0x%08lX, found 0x%08lX"},
    {31, nullptr},
    {32, "Invalid .SHG or .MRB file! Type: %c%c"},
    {33, "Unknown sfImageType value 0x%x in file %s.SHG."},
    {34, nullptr},
    {36, "Page {\\field{\\*\\fldinst page }} of {\\field{\\*\\fldinst numpages }}"},
    // A4 in both languages: width and height, else a reader takes Letter's height.
    {37, "\\paperw11906\\paperh16838"},
    {38, "Contents"},
    {39, "Index"},
    {40, "Page"},
    {kMessageTopicsLost, nullptr},
    {kMessageNoTopics, nullptr},
    {kMessagePictureLost, nullptr},
    {kMessageContentLost, nullptr},
    {CORVEX_TEXT_REPORT_WRITTEN, nullptr},
    {CORVEX_TEXT_REPORT_FAILED, nullptr},
    {CORVEX_TEXT_FILTER, "WinHelp/Media Viewer(*.HLP;*.MVB;*.M13)|*.HLP;*.MVB;*.M13|"},
    {CORVEX_TEXT_WIZARD_TITLE, nullptr},
    {CORVEX_TEXT_OK, "&Ok"},
    {61, "Do you really want to Cancel the Help-File Conversion"},
    {62, "CorVex Severe Problem"},
    {kMessageBadMagic, "Magic Number of HLP-File incorrect. Possibly it isn't a WinHelp-File?"},
    {kMessageBadVersion, "This Program can only Convert HLP-Files created by HC31,HC30 or HCRTF"},
    {kMessageFileFormat, "Fileformat-Problem. FileNumber=%ld"},
    {kMessageNoMemory, "Not enough Memory\n"},
    {kMessageCannotOpen, "Can't open File %s"},
    {kMessageCannotWrite, "Can't write. Disk Full?\n"},
    // Damage names the part of the help file it lies in.
    {kMessageDamagedPart, "Fileformat-Problem: the part %s of the help file is damaged."},
    {kMessageDamagedDirectory, "Fileformat-Problem: the directory of the help file is damaged."},
};

// The printf conversions of a text, in order ("%08lX%s").
std::string ConversionsOf(const std::string& text) {
    // Flags, width and length stay in the result, so "%d" and "%ld" count as different. Text 21
    // gives "%08lX%08lX".
    std::string conversions;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // The set includes '%' so that "%%" is taken as one conversion and its second sign doesn't
        // start another.
        size_t end = text.find_first_of("diouxXcs%", i + 1);
        if (end == std::string::npos) break;
        conversions += text.substr(i, end - i + 1);
        // Continues behind the conversion, since the loop's own step moves past its last letter.
        i = end;
    }
    return conversions;
}

std::string StringOf(HMODULE module, int id) {
    char text[512];
    int length = LoadStringA(module, id, text, sizeof text);
    // A missing text yields an empty string, which the resource test relies on to notice it.
    return std::string(text, length > 0 ? length : 0);
}

TEST(ConverterResources, EveryTextIsThereInEnglishAndInGermanAtIdPlus512) {
    std::string program = ConverterProgram();
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Stops the test here, because each lookup below needs the module.
    ASSERT_NE(nullptr, module) << program;
    for (const TextCase& c : kQuotedTexts) {
        std::string english = StringOf(module, c.id);
        std::string german = StringOf(module, c.id + CORVEX_GERMAN_OFFSET);
        // Guards the comparison, as a std::string can't be compared with a null pointer.
        if (c.english) {
            EXPECT_EQ(c.english, english) << c.id;
        }
        EXPECT_FALSE(english.empty()) << c.id;
        EXPECT_FALSE(german.empty()) << c.id + CORVEX_GERMAN_OFFSET;
        // The same conversions in both languages, so a value never meets a
        // conversion of another kind.
        EXPECT_EQ(ConversionsOf(english), ConversionsOf(german)) << c.id;
    }
    // The loop compares only the English wording, and the paper size has no conversions to give a
    // difference away, so the German one is checked by itself.
    EXPECT_EQ("\\paperw11906\\paperh16838", StringOf(module, CORVEX_TEXT_PAPER + CORVEX_GERMAN_OFFSET));
    std::vector<int> dialogs = {CORVEX_DIALOG_PROGRESS, CORVEX_DIALOG_HELP_LIST};
    // Takes the wizard's pages as one unbroken run of ids, both ends included; a gap in the
    // numbering would fail as a missing dialog.
    for (int dialog = CORVEX_DIALOG_WIZARD; dialog <= CORVEX_DIALOG_LAST_PAGE; ++dialog) dialogs.push_back(dialog);
    for (int dialog : dialogs)
        for (int id : {dialog, dialog + CORVEX_GERMAN_OFFSET})
            EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5))) << id;
    FreeLibrary(module);
}

}  // namespace
