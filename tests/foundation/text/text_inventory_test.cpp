// The text table's wording as other code relies on it: texts that are syntax
// (configuration names, registry paths, separators, menu-definition flags)
// have fixed values, configuration names fit the configuration grammar,
// control texts carry their accelerator marks, display texts keep the
// structure the code builds on (separators, placeholders, lengths, order),
// and every text the sources use or the inventory calls worded has wording.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/builtin_texts.h"

namespace {

std::string Text(int id) {
    const char* wording = LookUpText(id);
    return wording ? std::string(wording) : std::string();
}

bool Has(int id) { return LookUpText(id) != nullptr; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// The configuration file's grammar for a section header's name: one word, or
// a word, one blank and at most 60 further characters (not starting with a
// blank; the header's blanks are trimmed, so none at either end).
bool IsSectionName(const std::string& name) {
    if (name.empty() || name[0] == '!' || name[0] == ' ' || name.back() == ' ') return false;
    for (unsigned char c : name) {
        if (c < 32 || c == '[' || c == ']') return false;
    }
    size_t blank = name.find(' ');
    if (blank == std::string::npos) return true;
    if (name[blank + 1] == ' ') return false;
    return name.size() - blank - 1 <= 60;
}

// A key runs to the first blank or '='; a line that begins with '[' is a header.
bool IsKey(const std::string& key) {
    if (key.empty() || key[0] == '[' || key[0] == '!') return false;
    for (unsigned char c : key) {
        if (c <= 32 || c == '=') return false;
    }
    return true;
}

// Values are stored trimmed and are never empty.
bool IsValue(const std::string& value) {
    return !value.empty() && value.front() != ' ' && value.back() != ' ' &&
           value.find_first_of("\r\n") == std::string::npos;
}

struct PinnedText {
    int id;
    const char* value;
};

// Texts whose value is fixed by how the program uses them: names, paths,
// separators and marks, never wording a reader sees as prose.
const PinnedText kPinnedTexts[] = {
    {0, ""},
    {6, " \n\n\n"},
    {7, "*"},
    {8, ":"},
    {9, "\\"},
    {20, "\""},
    {23, " "},
    {37, "Software\\Tessaly\\Velmora f\374r Windows 95\\CurrentVersion"},
    {38, "\\VELWIN.INI"},
    {39, ".ICS"},
    {40, ".IC2"},
    {41, "Default"},
    {43, "General"},
    {44, "Version"},
    {45, "ShortLayout"},
    {46, "ListViewLayout Short"},
    {47, "Layout"},
    {48, "Short"},
    {49, "MultiViewLayout Short"},
    {50, "LongLayout"},
    {51, "ListViewLayout Long"},
    {52, "Long"},
    {53, "MultiViewLayout Long"},
    {54, "SelectionSet"},
    {55, "Masks"},
    {56, "FileMasks"},
    {57, "SelectionSet "},
    {58, "Selection"},
    {59, " Default"},
    {60, "Flags"},
    {62, "RecentDirs "},
    {65, "No"},
    {66, "Yes"},
    {71, "!"},
    // A dropped program's flags in the run dialog: the first parameter row
    // takes a dropped file, and the program starts without the dialog.
    {83, "FFTFFFFFT"},
    {85, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {86, "\\Velwin.exe"},
    {87, "Velwin"},
    {88, "\\shell\\open\\command"},
    {89, "%"},
    {90, "\\DefaultIcon"},
    {92, ","},
    {93, "_velwinfile"},
    {94, ""},
    {95, "."},
    {96, "%1"},
    {97, " \"%1\""},
    {98, "\n"},
    {100, "IncludeCount"},
    {101, "Include"},
    {102, "ExcludeCount"},
    {103, "Exclude"},
    {104, "Name"},
    {108, "Dates"},
    {109, "Attributes"},
    {110, "MinSize"},
    {111, "MaxSize"},
    {112, "Switch1"},
    {113, "Switch2"},
    {114, "Switch3"},
    {115, "Sort1"},
    {116, "Sort2"},
    {117, "SortWord1"},
    {118, "SortWord2"},
    {119, "Columns1"},
    {120, "Columns2"},
    {121, "Columns3"},
    {122, "Columns4"},
    {123, "1"},
    {128, "?"},
    {157, "|"},
    {161, " ..."},
    {163, "..."},
    {164, "\\..."},
    {165, "EXE"},
    {167, "\\VELWIN.HLP"},
    {184, "*.*"},
    {199, "Source"},
    {200, "Target"},
    {244, "% "},
    {266, "\n\n"},
    {452, "\b"},
    {482, "\013"},
    {507, "]"},
    {588, " ["},
    {618, "C:"},
    {643, "COM"},
    {721, "\\"},
    {735, "\n"},
    {736, "A:"},
    {741, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"},
    {742, "ProgramFilesDir"},
    {743, "C:\\Program Files"},
    {744, "Software\\Tessaly\\Velmora f\374r Windows 95\\CurrentVersion\\RecentDirectories"},
    {745, "Software\\Tessaly\\Velmora f\374r Windows 95\\CurrentVersion\\LastDirectories"},
    {746, "WININIT.INI"},
    {747, "\r\n[rename]"},
    {748, "\r\n"},
    {749, "NUL="},
    {751, "LastDirectories"},
    {762, "B:"},
    {765, "SavedWindow"},
    {772, " -> "},
    {775, "\\??\\"},
    {776, "\\VELSFX.DAT"},
    {777, "TAR"},
    {778, ".tar"},
    {795, "~"},
    {796, "ZIP"},
    {797, "~ZP"},
    {798, "~"},
    {799, "HLP"},
    {800, "\\*"},
    {828, "\027"},
    {829, "\""},
    {830, "\024"},
    {836, "\030"},
    {842, ".000"},
    {847, "\031"},
    {862, "\032"},
    {866, "\033"},
    {869, "\034"},
    {874, "\035"},
    {880, "\036"},
    {1271, "*.EXE"},
    {1273, "*.ZIP"},
    {1358, ":\\"},
    {1359, "exe"},
    {1362, "*.ZIP|*.ARJ|*.RAR|*.LHA|*.LZH|*.LZS"},
    {1383, "A:\\"},
    {1384, "DiskSize"},
    {1391, "ZIPDISK"},
    {1401, "C:\\"},
    // Windows menus take '&' as the accelerator mark of an item.
    {1695, "&"},
};

struct UsedTextId {
    int id;
    const char* where;
};

// kUsedTextIds: every id the product sources name, with the place;
// kWordedInventoryIds: every id docs/text-inventory.tsv says has wording.
#include "used_text_ids.inc"

const int kSectionTexts[] = {41, 43, 45, 46, 49, 50, 51, 53, 54, 55, 56};
const int kKeyTexts[] = {41, 44, 47, 58, 60, 100, 102, 104, 108, 109, 110, 111, 112, 113, 114,
                         115, 116, 117, 118, 119, 120, 121, 122, 191, 199, 200, 1384};
// The keys one FileFilter section holds (101 and 103 take a decimal index).
const int kFilterKeyTexts[] = {47, 58, 100, 102, 104, 108, 109, 110, 111, 112, 113,
                               114, 115, 116, 117, 118, 119, 120, 121, 122};

TEST(TextInventory, PinnedSyntaxTextsHaveTheirValues) {
    for (const PinnedText& pinned : kPinnedTexts) {
        ASSERT_TRUE(Has(pinned.id)) << "text " << pinned.id;
        EXPECT_EQ(std::string(pinned.value), Text(pinned.id)) << "text " << pinned.id;
    }
}

TEST(TextInventory, EveryTextTheSourcesUseHasWording) {
    for (const UsedTextId& used : kUsedTextIds) EXPECT_TRUE(Has(used.id)) << "text " << used.id << " used at " << used.where;
}

TEST(TextInventory, EveryTextTheInventoryCallsWordedHasWording) {
    std::set<int> worded(std::begin(kWordedInventoryIds), std::end(kWordedInventoryIds));
    for (int id : worded) EXPECT_TRUE(Has(id)) << "text " << id;
    // The inventory lists what the code uses: an id used without a worded
    // row is a text nobody has written down.
    for (const UsedTextId& used : kUsedTextIds) {
        EXPECT_EQ(1u, worded.count(used.id)) << "text " << used.id << " used at " << used.where;
    }
}

TEST(TextInventory, IdsOutsideTheTableHaveNoWording) {
    EXPECT_FALSE(Has(-1));
    EXPECT_FALSE(Has(kTextCount));
}

TEST(TextInventory, SectionNamesFitTheConfigurationGrammar) {
    for (int id : kSectionTexts) EXPECT_TRUE(IsSectionName(Text(id))) << "text " << id << " '" << Text(id) << "'";
    // Names built from a prefix text.
    const std::string setName = "Sixty characters of a set name, blanks included, up to here!";
    ASSERT_EQ(60u, setName.size());
    EXPECT_TRUE(IsSectionName(Text(57) + setName));
    EXPECT_FALSE(IsSectionName(Text(57) + setName + "!"));
    EXPECT_FALSE(IsSectionName("Two  Words"));
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        EXPECT_TRUE(IsSectionName(Text(62) + drive + ":")) << drive;
    }
    EXPECT_TRUE(IsSectionName(Text(765) + "1"));
    EXPECT_TRUE(IsSectionName(Text(765) + "999999999"));
    EXPECT_TRUE(IsSectionName("Directory" + Text(59)));
}

TEST(TextInventory, KeysFitTheConfigurationGrammar) {
    for (int id : kKeyTexts) EXPECT_TRUE(IsKey(Text(id))) << "text " << id << " '" << Text(id) << "'";
    EXPECT_TRUE(IsKey(Text(101) + "0"));
    EXPECT_TRUE(IsKey(Text(103) + "12345"));
    for (int id : {48, 52, 65, 66, 123}) EXPECT_TRUE(IsValue(Text(id))) << "text " << id;
    EXPECT_NE(Text(65), Text(66));
}

TEST(TextInventory, KeysOfOneSectionNeverCollide) {
    std::set<std::string> keys;
    for (int id : kFilterKeyTexts) EXPECT_TRUE(keys.insert(Text(id)).second) << "text " << id;
    // The numbered pattern keys stay apart from the fixed keys and each other.
    for (int n = 0; n < 1000; ++n) {
        EXPECT_EQ(0u, keys.count(Text(101) + std::to_string(n))) << n;
        EXPECT_EQ(0u, keys.count(Text(103) + std::to_string(n))) << n;
        EXPECT_NE(Text(101) + std::to_string(n), Text(103) + std::to_string(n));
    }
    EXPECT_NE(Text(44), Text(60));  // both in the general section
    EXPECT_NE(Text(41), Text(43));  // index section and general section
}

TEST(TextInventory, NameTextsJoinAsTheUpgradeAndSetsExpect) {
    // A listed section's name splits at its first blank back into key and value.
    EXPECT_EQ(" ", Text(23));
    EXPECT_EQ(13u, Text(57).size());
    EXPECT_EQ(Text(23), Text(57).substr(12));
    EXPECT_EQ(Text(23) + Text(41), Text(59));
    // Upgraded layout sets: one prefix for single-directory windows (15
    // characters), one for multi-directory windows (16), each ending in the
    // separator, followed by the layout name.
    const std::string single = Text(46).substr(0, 15);
    const std::string multi = Text(49).substr(0, 16);
    EXPECT_EQ(Text(23), single.substr(14));
    EXPECT_EQ(Text(23), multi.substr(15));
    EXPECT_EQ(single + Text(48), Text(46));
    EXPECT_EQ(single + Text(52), Text(51));
    EXPECT_EQ(multi + Text(48), Text(49));
    EXPECT_EQ(multi + Text(52), Text(53));
}

TEST(TextInventory, EachLineCarriesAtMostOneAcceleratorMark) {
    for (int id = 0; id < kTextCount; ++id) {
        if (!Has(id)) continue;
        for (const std::string& line : Lines(Text(id))) {
            size_t mark = line.find('\b');
            if (mark == std::string::npos) continue;
            EXPECT_EQ(std::string::npos, line.find('\b', mark + 1)) << "text " << id;
            // text 452 is the mark alone, put in front of a drive letter or digit
            if (id == 452) continue;
            ASSERT_LT(mark + 1, line.size()) << "text " << id;
            EXPECT_GT(static_cast<unsigned char>(line[mark + 1]), 32) << "text " << id;
        }
    }
}

TEST(TextInventory, ButtonLabelListsGiveOneDistinctAcceleratorPerButton) {
    const struct {
        int id;
        size_t buttons;
    } kLists[] = {{780, 3}, {782, 6}, {784, 4}, {786, 5}, {788, 3}};
    for (const auto& list : kLists) {
        std::vector<std::string> lines = Lines(Text(list.id));
        EXPECT_EQ(list.buttons, lines.size()) << "text " << list.id;
        std::set<int> keys;
        for (const std::string& line : lines) {
            size_t mark = line.find('\b');
            ASSERT_NE(std::string::npos, mark) << "text " << list.id << " '" << line << "'";
            EXPECT_TRUE(keys.insert(std::toupper(static_cast<unsigned char>(line[mark + 1]))).second)
                << "text " << list.id;
        }
    }
    // The archive-type buttons of the self-extracting dialog follow text 784.
    EXPECT_EQ(Text(784), Text(1369) + "\n" + Text(1370) + "\n" + Text(1371) + "\n" + Text(1372));
}

// A line without its accelerator mark.
std::string Unmarked(const std::string& line) {
    std::string plain;
    for (char c : line) {
        if (c != '\b') plain += c;
    }
    return plain;
}

std::string Digits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    return digits;
}

TEST(TextInventory, ControlLabelsCarryExactlyOneAcceleratorMark) {
    const int kLabels[] = {1, 2, 3, 4, 5, 81, 82, 236, 245, 370, 734, 1369, 1370, 1371, 1372,
                           1374, 1375, 1376, 1377, 1378, 1379, 1398};
    for (int id : kLabels) {
        const std::string label = Text(id);
        const size_t mark = label.find('\b');
        ASSERT_NE(std::string::npos, mark) << "text " << id;
        EXPECT_EQ(std::string::npos, label.find('\b', mark + 1)) << "text " << id;
        EXPECT_LT(mark + 1, label.size()) << "text " << id;
    }
    // A menu-definition item ends its line; button labels are one line.
    EXPECT_EQ('\n', Text(734).back());
    for (int id : {1, 2, 3, 4, 5, 81, 82, 236, 245, 370, 1398}) EXPECT_EQ(1u, Lines(Text(id)).size()) << "text " << id;
}

TEST(TextInventory, MessageBoxButtonsHaveDistinctLabelsAndAccelerators) {
    std::set<std::string> labels;
    std::set<int> keys;
    for (int id = 1; id <= 5; ++id) {
        const std::string label = Text(id);
        EXPECT_TRUE(labels.insert(Unmarked(label)).second) << "text " << id;
        const size_t mark = label.find('\b');
        ASSERT_LT(mark + 1, label.size()) << "text " << id;
        EXPECT_TRUE(keys.insert(std::toupper(static_cast<unsigned char>(label[mark + 1]))).second) << "text " << id;
    }
}

TEST(TextInventory, SizeTextsFitAfterTheirNumber) {
    // No bytes and one byte are whole texts right-aligned on their figure;
    // the units follow a number after a blank and hold no digit.
    ASSERT_FALSE(Text(151).empty());
    ASSERT_FALSE(Text(152).empty());
    EXPECT_EQ('0', Text(151)[0]);
    EXPECT_EQ('1', Text(152)[0]);
    EXPECT_EQ("0", Digits(Text(151)));
    EXPECT_EQ("1", Digits(Text(152)));
    std::set<std::string> units;
    for (int id = 153; id <= 156; ++id) {
        const std::string unit = Text(id);
        ASSERT_GE(unit.size(), 2u) << "text " << id;
        EXPECT_EQ(' ', unit[0]) << "text " << id;
        EXPECT_EQ("", Digits(unit)) << "text " << id;
        EXPECT_TRUE(units.insert(unit).second) << "text " << id;
    }
}

TEST(TextInventory, ChoiceButtonsFollowTheOrderOfTheirAnswers) {
    // Button n answers the n-th archive type, image size or cluster size.
    const char* const kArchiveTypes[] = {"ZIP", "RAR", "LHA", "ARJ", "TAR", "GZIP"};
    std::vector<std::string> archives = Lines(Text(782));
    ASSERT_EQ(6u, archives.size());
    for (size_t i = 0; i < archives.size(); ++i) EXPECT_EQ(kArchiveTypes[i], Unmarked(archives[i])) << i;
    const char* const kImageSizes[] = {"360", "720", "12", "144", "168"};
    std::vector<std::string> sizes = Lines(Text(786));
    ASSERT_EQ(5u, sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(kImageSizes[i], Digits(sizes[i])) << i;
        // The same sizes read the same in the format dialog.
        EXPECT_EQ(Text(1374 + static_cast<int>(i)), sizes[i]) << i;
    }
    const char* const kClusterSizes[] = {"512", "1", "2"};
    std::vector<std::string> clusters = Lines(Text(788));
    ASSERT_EQ(3u, clusters.size());
    for (size_t i = 0; i < clusters.size(); ++i) EXPECT_EQ(kClusterSizes[i], Digits(clusters[i])) << i;
}

TEST(TextInventory, QuestionsAboutAPathEndTheirLineBeforeIt) {
    // The shortened path is appended on a line of its own.
    for (int id : {779, 781, 783, 785}) {
        ASSERT_FALSE(Text(id).empty()) << "text " << id;
        EXPECT_EQ('\n', Text(id).back()) << "text " << id;
    }
}

TEST(TextInventory, ProgressLabelsTellThePausedState) {
    // The paused state is recognised by comparing the button's label with
    // text 248, which must therefore be the continue label itself.
    EXPECT_EQ(Text(245), Text(248));
    EXPECT_NE(Text(236), Text(245));
}

TEST(TextInventory, DisplayNameTextsStayOutOfTheFreeSpaceParser) {
    // The free-space figure is read after the last ':' before the first '>'.
    EXPECT_NE(std::string::npos, Text(772).find('>'));
    EXPECT_EQ(std::string::npos, Text(772).find(':'));
    // The label is the last part in brackets.
    EXPECT_NE(std::string::npos, Text(588).find('['));
    EXPECT_NE(std::string::npos, Text(507).find(']'));
    EXPECT_EQ(std::string::npos, Text(806).find_first_of("[]:>"));
    // Kind marks are one character; drive marks are drive-table kind codes.
    const std::set<int> driveCodes = {20, 21, 23, 34, 39, 40};
    for (int id : {828, 829, 830}) {
        ASSERT_EQ(1u, Text(id).size()) << "text " << id;
        EXPECT_EQ(1u, driveCodes.count(static_cast<unsigned char>(Text(id)[0]))) << "text " << id;
    }
    std::set<std::string> containerMarks;
    for (int id : {836, 847, 862, 866, 869, 874, 880}) {
        ASSERT_EQ(1u, Text(id).size()) << "text " << id;
        EXPECT_EQ(0u, driveCodes.count(static_cast<unsigned char>(Text(id)[0]))) << "text " << id;
        EXPECT_TRUE(containerMarks.insert(Text(id)).second) << "text " << id;
    }
}

TEST(TextInventory, ListSeparatorCannotOccurInAFileName) {
    // Joined path lists are split again at the separator: a name that could
    // hold it would come back as two wrong paths.
    ASSERT_EQ(1u, Text(157).size());
    EXPECT_NE(std::string::npos, std::string("\"*/:<>?\\|").find(Text(157)[0]));
}

TEST(TextInventory, NameAndLabelTextsFitTheirFormats) {
    // The digit run of a numbered name grows by this text.
    EXPECT_EQ("1", Text(123));
    // A made-unique member name ends in '.' and three characters.
    ASSERT_EQ(4u, Text(842).size());
    EXPECT_EQ('.', Text(842)[0]);
    // The empty-name replacement must be a valid 8.3 base name.
    const std::string noName = Text(326);
    ASSERT_GE(noName.size(), 1u);
    ASSERT_LE(noName.size(), 8u);
    for (char c : noName) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)));
    // Disk labels are the prefix and three digits: at most 11 characters.
    EXPECT_LE(Text(1391).size() + 3, 11u);
    // No date: the same width as a formatted time.
    ASSERT_EQ(8u, Text(17).size());
    EXPECT_EQ(':', Text(17)[2]);
    EXPECT_EQ(':', Text(17)[5]);
    // The program's own classes never take a system class name like "txtfile".
    const std::string suffix = Text(93);
    EXPECT_NE("file", suffix);
    for (char c : suffix) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
    // The appended argument contains the placeholder, which starts with text 89.
    EXPECT_NE(std::string::npos, Text(97).find(Text(96)));
    EXPECT_EQ(0u, Text(96).find(Text(89)));
}

TEST(TextInventory, SubstPrefixMatchesWhatTheSystemReportsForSubstDrives) {
    // QueryDosDeviceA gives "\??\C:\dir" for a SUBST drive (NT 4 and later, Wine).
    const std::string target = "\\??\\C:\\dir";
    EXPECT_EQ(0u, target.find(Text(775)));
}

// Wine's profile functions read section and key names back exactly.
TEST(TextInventory, SectionAndKeyTextsRoundTripThroughTheSystemIniReader) {
    char dir[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, dir));
    char path[MAX_PATH];
    ASSERT_NE(0u, GetTempFileNameA(dir, "vti", 0, path));
    std::vector<std::string> sections;
    for (int id : kSectionTexts) sections.push_back(Text(id));
    sections.push_back(Text(62) + "C:");
    sections.push_back(Text(765) + "7");
    for (const std::string& section : sections) {
        for (int id : kKeyTexts) {
            ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), Text(id).c_str(), Text(66).c_str(), path))
                << section << " / " << Text(id);
        }
    }
    std::vector<char> names(65536);
    DWORD length = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), path);
    std::set<std::string> found;
    for (DWORD i = 0; i < length; i += DWORD(strlen(&names[i])) + 1) found.insert(&names[i]);
    for (const std::string& section : sections) {
        EXPECT_EQ(1u, found.count(section)) << "'" << section << "'";
        for (int id : kKeyTexts) {
            char value[64] = {};
            GetPrivateProfileStringA(section.c_str(), Text(id).c_str(), "", value, sizeof(value), path);
            EXPECT_EQ(Text(66), value) << section << " / " << Text(id);
        }
    }
    DeleteFileA(path);
}

std::string QueryRegistryString(HKEY root, const std::string& key, const char* value) {
    char data[1024] = {};
    DWORD size = sizeof(data) - 1;
    DWORD type = 0;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<no key>";
    LONG result = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "<no value>";
    return data;
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// The system's own registry holds the program-files path where texts 741 and
// 742 say, and a registered class's open command where text 88 says.
TEST(TextInventory, RegistryTextsNameWhatTheSystemRegistryHolds) {
    std::string programFiles = QueryRegistryString(HKEY_LOCAL_MACHINE, Text(741), Text(742).c_str());
    EXPECT_EQ(":\\", programFiles.substr(1, 2)) << programFiles;
    std::string command = QueryRegistryString(HKEY_CLASSES_ROOT, "txtfile" + Text(88), nullptr);
    EXPECT_NE(std::string::npos, command.find(Text(96))) << command;
    EXPECT_NE(std::string::npos, command.find(Text(89))) << command;
    // A class this program makes for an extension is never the system's one.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "txtfile"));
    std::string ours = "txt" + Text(93);
    EXPECT_NE("txtfile", ours);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ours));
}

}  // namespace
