#include <gtest/gtest.h>

#include <string>

#include "app/startup/command_line.h"
#include "foundation/containers/counted_list.h"
#include "tests/support/string_helpers.h"

namespace {

// Items as "kind:text" joined by " | ".
std::string Describe(const CountedList* items) {
    std::string out;
    for (int32_t i = 0; i < items->Count(); ++i) {
        const auto* item = static_cast<const CmdLineItem*>(items->GetAt(i));
        if (!out.empty()) out += " | ";
        out += std::to_string(item->kind) + ":" + Str(item->text);
    }
    return out;
}

std::string Parsed(const std::string& line) {
    CountedList* items = ParseCommandLine(line.c_str());
    std::string described = Describe(items);
    DeleteCmdLineItems(items);
    return described;
}

const char kInvalid[] = "The path \"";
const char kConflict[] = "0:The command line asks for a configuration file and for none at once; the first of the two options counts.";
const char kSecondConfig[] = "0:The command line names more than one configuration file; the first counts.";
const char kMissing[] = "0:An option on the command line lacks its path.";

struct ParseCase {
    const char* line;
    std::string items;
};

const ParseCase kParseCases[] = {
    // A path alone: root, container (self-extracting too), plain file.
    {"", ""},
    {"   ", ""},
    {"C:", "1:C:"},
    {"C:\\DATA\\PACK.ZIP", "1:C:\\DATA\\PACK.ZIP:"},
    {"C:\\DATA\\SETUP.EXE", "1:C:\\DATA\\SETUP.EXE:"},
    {"c:\\data\\pack.zip", "1:c:\\data\\pack.zip:"},
    {"C:\\DATA\\OWN.INI", "4:C:\\DATA\\OWN.INI"},
    {"\"C:\\Program Files\\Own Settings.ini\"", "4:C:\\Program Files\\Own Settings.ini"},
    {"\"C:\\A & B\\X.ZIP\" trailing", "1:C:\\A & B\\X.ZIP:"},
    {"C:\\Velwin & Co\\Velwin.exe", "1:C:\\Velwin & Co\\Velwin.exe:"},
    {"noini", "5:"},
    {"NOINI", "5:"},
    {"nowhere?", std::string("0:") + kInvalid + "nowhere?\" on the command line is not valid."},
    // Each option by any leading part, in the order the words are tried.
    {"/NOINI", "5:"},
    {"/n", "5:"},
    {"/DIR=C:\\DATA", "1:C:\\DATA"},
    {"/d=C:", "1:C:"},
    {"/di C:\\Data Files", "1:C:\\Data Files"},
    {"/VIEW=C:\\A B\\READ ME.TXT", "2:C:\\A B\\READ ME.TXT"},
    {"/v=\"C:\\A & B\\100%.TXT\"", "2:C:\\A & B\\100%.TXT"},
    {"/EDIT=C:\\X^Y.TXT", "3:C:\\X^Y.TXT"},
    {"/e  C:\\X.TXT  ", "3:C:\\X.TXT"},
    {"/INI=C:\\OWN.INI", "4:C:\\OWN.INI"},
    {"/i=C:\\OWN.INI", "4:C:\\OWN.INI"},
    {"/DIR=C:\\ONE /VIEW=C:\\TWO.TXT /EDIT=C:\\THREE.TXT", "1:C:\\ONE | 2:C:\\TWO.TXT | 3:C:\\THREE.TXT"},
    // Roots open as directories but are no file to view, edit or read.
    {"/VIEW=C:", std::string("0:") + kInvalid + "C:\" on the command line is not valid."},
    {"/EDIT=C:\\A.ZIP:", std::string("0:") + kInvalid + "C:\\A.ZIP:\" on the command line is not valid."},
    {"/INI=C:", std::string("0:") + kInvalid + "C:\" on the command line is not valid."},
    {"/VIEW", kMissing},
    {"/DIR=", kMissing},
    {"/VIEW=C:\\A?B", std::string("0:") + kInvalid + "C:\\A?B\" on the command line is not valid."},
    // Conflicts between the configuration options: the first counts.
    {"/NOINI /INI=C:\\OWN.INI", std::string("5: | ") + kConflict},
    {"/INI=C:\\OWN.INI /NOINI", std::string("4:C:\\OWN.INI | ") + kConflict},
    {"/INI=C:\\ONE.INI /INI=C:\\TWO.INI", std::string("4:C:\\ONE.INI | ") + kSecondConfig},
    {"/NOINI /NOINI", "5:"},
    // Unknown options and longer words than any option.
    {"/QUIET", "0:The command line option /QUIET is unknown."},
    {"/Dirs=C:\\X", "0:The command line option /Dirs is unknown."},
    {"/X=C:\\A /DIR=C:\\B", "0:The command line option /X is unknown. | 1:C:\\B"},
    // An empty word names no option (it would lead every word, the first
    // of them starting without the stored configuration).
    {"/", "0:The command line option / is unknown."},
    {"/ DIR=C:\\X", "0:The command line option / is unknown."},
    {"/=C:\\X /NOINI", "0:The command line option / is unknown. | 5:"},
    {"/DIR=C:\\A /", "1:C:\\A | 0:The command line option / is unknown."},
    // Text before the first option is named, never taken as a path.
    {"C:\\OWN.INI /DIR=C:\\B", std::string("0:") + kInvalid + "C:\\OWN.INI\" on the command line is not valid. | 1:C:\\B"},
    {"  stray words  /NOINI", std::string("0:") + kInvalid + "stray words\" on the command line is not valid. | 5:"},
};

TEST(CommandLineTest, OptionsPathsAndConflictsBecomeItems) {
    for (const ParseCase& row : kParseCases) EXPECT_EQ(row.items, Parsed(row.line)) << "[" << row.line << "]";
}

// A second instance hands over only what opens windows, and the running
// one reads back the very same items.
TEST(CommandLineTest, TheRebuiltLineReadsBackIntoTheSameItems) {
    const char* lines[] = {
        "/DIR=C:\\ONE /VIEW=C:\\TWO.TXT /EDIT=C:\\THREE.TXT",
        "/DIR=\"C:\\Program Files\\A & B\" /VIEW=\"C:\\x^y\\100% done.txt\"",
        "C:\\PACK.ZIP",
        "C:",
        "/e=C:\\Trailing Blank.TXT   ",
    };
    for (const char* line : lines) {
        CountedList* items = ParseCommandLine(line);
        AutoString rebuilt(BuildCommandLine(items));
        EXPECT_EQ(Describe(items), Parsed(rebuilt.CStr())) << line << " -> " << rebuilt.CStr();
        DeleteCmdLineItems(items);
    }
}

TEST(CommandLineTest, TheRebuiltLineLeavesOutConfigurationAndErrors) {
    CountedList* items = ParseCommandLine("/INI=C:\\OWN.INI /NOINI /QUIET /VIEW=C:\\A.TXT");
    AutoString rebuilt(BuildCommandLine(items));
    EXPECT_EQ("/VIEW=C:\\A.TXT", std::string(rebuilt.CStr()));
    DeleteCmdLineItems(items);
}

}  // namespace
