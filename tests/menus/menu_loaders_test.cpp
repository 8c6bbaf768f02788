// The menu loaders read from configuration text: every repair of a damaged
// tree or definition list keeps what can be read and says that it repaired.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/trees/builtin_menus.h"
#include "menus/trees/menu_definitions_loader.h"
#include "menus/trees/menu_name_rules.h"
#include "menus/trees/menu_tree_loader.h"
#include "tests/menus/menu_store_text.h"

namespace {

// One stored entry: null fields are left out of its section.
struct StoredEntry {
    // Each field is kept as the text to be stored, so a case can hold values that no bool or
    // number could carry, such as the depth "x".
    const char* shown;
    const char* folder;
    const char* depth;
    // TreeText picks the key from the folder field: "Yes" writes this as Name, while "No" or null
    // writes it as Kind.
    const char* name;  // a folder's name, or a command's kind
};

// The sound first entry that most trees here start with: a shown folder at depth 0 whose name is a
// single backslash.
constexpr StoredEntry kRoot = {"Yes", "Yes", "0", "\\"};

// A null value yields an empty string instead of "key=", so the loader meets an absent key and not
// an empty one.
std::string Key(const char* key, const char* value) {
    return value ? std::string(key) + "=" + value + "\n" : std::string();
}

// The tree section's keys and its entry sections (an entry without any
// field is no section at all).
std::string TreeText(const std::string& section, const std::vector<StoredEntry>& entries, int tree = 4,
                     const char* count = nullptr) {
    // Entries counts the fieldless entries too, unless count replaces the number with other text.
    std::string text = "[" + section + "]\nTreeNumber=" + std::to_string(tree) +
                       "\nEntries=" + (count ? count : std::to_string(entries.size())) + "\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const StoredEntry& entry = entries[i];
        // Skipping leaves a gap in the numbering. With {kRoot, {}, command} the text says
        // Entries=3 but holds only the sections "MenuEntry4 0" and "MenuEntry4 2".
        if (!entry.shown && !entry.folder && !entry.depth && !entry.name) continue;
        text += "[MenuEntry" + std::to_string(tree) + " " + std::to_string(i) + "]\n";
        text += Key("Shown", entry.shown) + Key("Folder", entry.folder) + Key("Depth", entry.depth);
        // The null test must come first, since building a std::string from a null pointer is
        // undefined.
        const bool folder = entry.folder && std::string(entry.folder) == "Yes";
        text += Key(folder ? "Name" : "Kind", entry.name);
    }
    return text;
}

// "F0*:\" for a shown root folder, "C2" for a hidden command at depth 2.
std::string Describe(const LoadedEntries& entries) {
    std::string text;
    for (int32_t i = 0; i < entries.count; ++i) {
        const LoadedEntry& entry = entries.items[i];
        // The cast is unchecked, so Describe may only be given entries whose objects really are
        // PlainEntry; the tests here load with PlainMaker.
        const auto* plain = static_cast<const PlainEntry*>(entry.entry);
        if (!text.empty()) text += ' ';
        text += (entry.folder ? "F" : "C") + std::to_string(entry.depth) + (entry.visible ? "*" : "");
        if (entry.folder) text += ":" + plain->name;
    }
    return text;
}

// One stored tree, the shape it should load as in the notation of Describe, and the result the
// loader should report.
struct TreeCase {
    const char* what;
    std::vector<StoredEntry> stored;
    // Null leaves the shape uncompared, so that the case checks just the result and the cleanup.
    const char* expected;
    TreeLoadResult result;
};

// One character over the 64 that a folder name may have. StoredEntry keeps only a pointer, so the
// string must outlive the cases that use its c_str().
const std::string kLongName(65, 'L');

TEST(MenuTreeLoader, KeepsWhatCanBeReadAndRepairsTheShape) {
    // Declared ahead of the cases because one of them holds a pointer into it.
    const std::string name64(64, 'L');
    // An entry may be at most one level deeper than the one before it, and deeper only after a
    // folder: depths 0, 2 load as 0, 1. When entry 0 is no root, one is put in front and the rest
    // follow below it, so depths 2, 3 become 1, 2 under a new 0. Children of a folder are shown or
    // hidden together: one shown and one hidden child both come out hidden, while the folder
    // itself stays shown.
    const std::vector<TreeCase> cases = {
        {"a sound tree",
         {kRoot, {"Yes", "Yes", "1", "A"}, {"Yes", "No", "2", "4"}, {"Yes", "No", "1", "4"}},
         "F0*:\\ F1*:A C2* C1*",
         TreeLoadResult::kLoaded},
        {"a closed folder", {kRoot, {"Yes", "Yes", "1", "A"}, {"No", "No", "2", "4"}}, "F0*:\\ F1*:A C2",
         TreeLoadResult::kLoaded},
        {"the second entry deeper by two is lifted", {kRoot, {"Yes", "No", "2", "4"}}, "F0*:\\ C1*",
         TreeLoadResult::kRepaired},
        {"a command followed by a deeper entry", {kRoot, {"Yes", "No", "1", "4"}, {"Yes", "No", "2", "4"}},
         "F0*:\\ C1* C1*", TreeLoadResult::kRepaired},
        {"an entry of depth 0 after the root", {kRoot, {"Yes", "No", "0", "4"}}, "F0*:\\ C1*",
         TreeLoadResult::kRepaired},
        {"a 65-character folder name is cut", {kRoot, {"Yes", "Yes", "1", kLongName.c_str()}},
         "F0*:\\ F1*:LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", TreeLoadResult::kRepaired},
        {"64 characters stay", {kRoot, {"Yes", "Yes", "1", name64.c_str()}}, nullptr, TreeLoadResult::kLoaded},
        {"a missing entry section", {kRoot, {}, {"Yes", "No", "1", "4"}}, "F0*:\\ C1*", TreeLoadResult::kRepaired},
        {"a refused command", {kRoot, {"Yes", "No", "1", "99"}, {"Yes", "No", "1", "4"}}, "F0*:\\ C1*",
         TreeLoadResult::kRepaired},
        {"a missing folder flag", {kRoot, {"Yes", nullptr, "1", "4"}, {"Yes", "No", "1", "4"}}, "F0*:\\ C1*",
         TreeLoadResult::kRepaired},
        {"a bad depth", {kRoot, {"Yes", "No", "1001", "4"}, {"Yes", "No", "x", "4"}, {"Yes", "No", "1", "4"}},
         "F0*:\\ C1*", TreeLoadResult::kRepaired},
        {"entry 0 is a command: a root is made", {{"Yes", "No", "0", "4"}}, "F0*:\\ C1*", TreeLoadResult::kRepaired},
        {"entry 0 is a deeper folder", {{"Yes", "Yes", "2", "A"}, {"Yes", "No", "3", "4"}},
         "F0*:\\ F1*:A C2*", TreeLoadResult::kRepaired},
        {"a shown child of a hidden folder", {kRoot, {"No", "Yes", "1", "A"}, {"Yes", "No", "2", "4"}},
         "F0*:\\ F1*:A C2", TreeLoadResult::kRepaired},
        {"an open folder with a hidden child", {kRoot, {"Yes", "Yes", "1", "A"}, {"Yes", "No", "2", "4"},
                                                {"No", "No", "2", "4"}},
         "F0*:\\ F1*:A C2 C2", TreeLoadResult::kRepaired},
        {"a hidden root", {{"No", "Yes", "0", "\\"}, {"Yes", "No", "1", "4"}}, "F0*:\\ C1*",
         TreeLoadResult::kRepaired},
        {"a folder without name or icon", {kRoot, {"Yes", "Yes", "1", nullptr}}, "F0*:\\ F1*:",
         TreeLoadResult::kLoaded},
        {"a missing shown flag: a closed root", {kRoot, {nullptr, "No", "1", "4"}}, "F0*:\\ C1", TreeLoadResult::kLoaded},
    };
    for (const TreeCase& test : cases) {
        // A fresh store and maker for each case, because loading removes sections from the store
        // and the maker's count must start at zero.
        TextStore store(TreeText("Tree", test.stored));
        PlainMaker maker(&store);
        LoadedEntries entries;
        // Init comes before the load, so that the list can be described and discarded whatever the
        // loader returns.
        entries.Init();
        EXPECT_EQ(test.result, LoadMenuTreeEntries(store, PlainNames(), "Tree", maker, &entries)) << test.what;
        if (test.expected) EXPECT_EQ(test.expected, Describe(entries)) << test.what;
        // Loading uses up the stored entry sections, including those of entries it refused. The 4
        // in the section name is the default tree number of TreeText.
        for (size_t i = 0; i < test.stored.size(); ++i)
            EXPECT_FALSE(store.Has("MenuEntry4 " + std::to_string(i))) << test.what << ": section " << i << " stays";
        // After the kept entries are discarded nothing may be live, which also catches an entry
        // that a repair dropped without giving it back to the maker.
        entries.DiscardAll(maker);
        EXPECT_EQ(0u, maker.Live()) << test.what;
    }
}

// Without a usable TreeNumber and a positive Entries the result is kMissing and the list stays
// empty, with no root made up for it. A tree number of 100000 is refused like an absent one.
TEST(MenuTreeLoader, WithoutTreeNumberOrCountNothingIsRead) {
    for (const std::string& tree : {std::string("[Tree]\nEntries=1\n"), std::string("[Tree]\nTreeNumber=1\n"),
                                    std::string("[Tree]\nTreeNumber=1\nEntries=0\n"),
                                    std::string("[Tree]\nTreeNumber=100000\nEntries=1\n")}) {
        // A readable root section follows each heading, so for tree 1 the empty list comes from
        // the Entries key and not from a lack of entries.
        TextStore store(tree + "[MenuEntry1 0]\nShown=Yes\nFolder=Yes\nDepth=0\n");
        PlainMaker maker(&store);
        LoadedEntries entries;
        entries.Init();
        EXPECT_EQ(TreeLoadResult::kMissing, LoadMenuTreeEntries(store, PlainNames(), "Tree", maker, &entries))
            << tree;
        EXPECT_EQ(0, entries.count);
        entries.DiscardAll(maker);
    }
}

// Depth 1000 is the deepest that is accepted; the shape test above shows 1001 being refused.
TEST(MenuTreeLoader, AThousandLevelsLoad) {
    std::vector<StoredEntry> chain = {kRoot};
    std::vector<std::string> depths;
    // The texts are all built before any c_str() is taken, since a growing vector may move its
    // strings and leave earlier pointers dangling.
    for (int depth = 1; depth <= 1000; ++depth) depths.push_back(std::to_string(depth));
    // depths[0] holds "1", hence the index depth - 1. The loop adds folders at depths 1 to 999,
    // which with the root and the final command makes 1001 entries.
    for (int depth = 1; depth < 1000; ++depth) chain.push_back({"Yes", "Yes", depths[size_t(depth - 1)].c_str(), "D"});
    chain.push_back({"Yes", "No", "1000", "4"});
    TextStore store(TreeText("Tree", chain));
    PlainMaker maker(&store);
    LoadedEntries entries;
    entries.Init();
    EXPECT_EQ(TreeLoadResult::kLoaded, LoadMenuTreeEntries(store, PlainNames(), "Tree", maker, &entries));
    // ASSERT stops the test here on a wrong count, before items[1000] is read.
    ASSERT_EQ(1001, entries.count);
    EXPECT_EQ(1000, entries.items[1000].depth);
    entries.DiscardAll(maker);
}

// A definitions section and definition sections, each with a tree of one
// command entry.
std::string DefinitionsText(const std::vector<std::string>& names, const char* count = nullptr) {
    // The temporary from to_string lives until the end of the full expression, and Key has copied
    // its text by then.
    std::string text = "[MenuDefinitions]\n" + Key("Count", count ? count : std::to_string(names.size()).c_str());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string section = "MenuDefinition" + std::to_string(i);
        // TreeText has already opened this section and moved on to the entry sections, so the
        // header is written again to add the remaining keys; the store has to join both parts.
        // Using i as the tree number keeps the entry sections of different definitions apart.
        text += TreeText(section, {kRoot, {"Yes", "No", "1", "4"}}, int(i)) + "[" + section + "]\n" +
                "MitPfad=0\nName=" + names[i] + "\n";
    }
    return text;
}

// The names are copied in load order, so comparing them also checks that the order is kept.
std::vector<std::string> Names(const LoadedDefinitions& definitions) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < definitions.count; ++i) names.push_back(definitions.items[i].name.text);
    return names;
}

// The order matters: position i here and in kGerman is the same menu, and bit i of missingBuiltins
// stands for it. With "The 6th Menu" absent the mask is 1 << 5, or 0x20.
const std::vector<std::string> kEnglish = {"Files", "Directories", "Main Menu", "Control Window", "Taskbar",
                                           "The 6th Menu"};
// The umlaut is the single byte 0xFC and not its UTF-8 form, which the name lookup does not
// recognise.
const std::vector<std::string> kGerman = {"Dateien", "Verzeichnisse", "Hauptmen\xFC", "Kontrollfenster",
                                          "Task-Leiste", "Das 6. Men\xFC"};

// The first list is taken by value, so the shared name lists stay unchanged when a case extends
// them.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Names as stored, names as loaded, and the built-in menus still absent after loading, one bit for
// each.
struct DefinitionsCase {
    const char* what;
    std::vector<std::string> stored;
    std::vector<std::string> expected;
    uint32_t missing;
    DefinitionsLoadResult result;
};

TEST(MenuDefinitionsLoader, KeepsTheMenusAndAppliesTheLanguageRule) {
    // The language with more built-in names present decides, and English wins a tie. Three German
    // names and "Taskbar" give 3 to 1 for German, so "Taskbar" is looked for as "Task-Leiste" and
    // bits 3, 4 and 5 remain: 0x38. In the tie only "Taskbar" counts, leaving 0x3F - 0x10 = 0x2F.
    // Numbering a repeated name avoids numbers in use further on: with "Files 2" stored later, the
    // second "Files" becomes "Files 3" and the next "Files 4".
    const std::vector<DefinitionsCase> cases = {
        {"six English names", Join(kEnglish, {"Mine"}), Join(kEnglish, {"Mine"}), 0, DefinitionsLoadResult::kLoaded},
        {"six German names are renamed", Join(kGerman, {"Mine"}), Join(kEnglish, {"Mine"}), 0,
         DefinitionsLoadResult::kLoaded},
        {"both sets complete stay", Join(kGerman, kEnglish), Join(kGerman, kEnglish), 0,
         DefinitionsLoadResult::kLoaded},
        {"five English names: the sixth is missing", {"Files", "Directories", "Main Menu", "Control Window", "Taskbar"},
         {"Files", "Directories", "Main Menu", "Control Window", "Taskbar"}, 0x20, DefinitionsLoadResult::kRepaired},
        {"German ahead decides", {"Dateien", "Verzeichnisse", "Hauptmen\xFC", "Taskbar"},
         {"Files", "Directories", "Main Menu", "Task-Leiste"}, 0x38u, DefinitionsLoadResult::kRepaired},
        {"a tie goes to English", {"Dateien", "Taskbar"}, {"Dateien", "Taskbar"}, 0x2Fu,
         DefinitionsLoadResult::kRepaired},
        {"a repeated name is numbered", Join(kEnglish, {"Files", "Files 2", "Files"}),
         Join(kEnglish, {"Files 3", "Files 2", "Files 4"}), 0, DefinitionsLoadResult::kRepaired},
        {"two Files with the German set: German decides", Join(kGerman, {"Files", "Files"}),
         Join(kEnglish, {"Dateien", "Files 2"}), 0, DefinitionsLoadResult::kRepaired},
        {"names made to follow the rule", Join(kEnglish, {"  Padded  ", "", std::string(70, 'N') + "x"}),
         Join(kEnglish, {"Padded", "Menu", std::string(64, 'N')}), 0, DefinitionsLoadResult::kRepaired},
    };
    for (const DefinitionsCase& test : cases) {
        TextStore store(DefinitionsText(test.stored));
        PlainMaker maker(&store);
        LoadedDefinitions definitions;
        definitions.Init();
        EXPECT_EQ(test.result, LoadMenuDefinitionRecords(store, PlainNames(), maker, &definitions)) << test.what;
        EXPECT_EQ(test.expected, Names(definitions)) << test.what;
        EXPECT_EQ(test.missing, definitions.missingBuiltins) << test.what;
        // Two entries each, the root and one command, show that renaming a menu leaves its tree
        // intact.
        for (int32_t i = 0; i < definitions.count; ++i)
            EXPECT_EQ(2, definitions.items[i].entries.count) << test.what << ": the entries of " << i;
        // The definition sections are used up by loading, just as the entry sections are.
        for (size_t i = 0; i < test.stored.size(); ++i)
            EXPECT_FALSE(store.Has("MenuDefinition" + std::to_string(i))) << test.what;
        definitions.Free(maker);
        EXPECT_EQ(0u, maker.Live()) << test.what;
    }
}

// The count is the largest int32_t while only six definitions exist. The walk has to stop at the
// absent MenuDefinition6 rather than trust the count, keep the six already read and report a
// repair.
TEST(MenuDefinitionsLoader, AMissingDefinitionSectionEndsTheWalk) {
    TextStore store(DefinitionsText(kEnglish, "2147483647"));
    PlainMaker maker(&store);
    LoadedDefinitions definitions;
    definitions.Init();
    EXPECT_EQ(DefinitionsLoadResult::kRepaired, LoadMenuDefinitionRecords(store, PlainNames(), maker, &definitions));
    EXPECT_EQ(kEnglish, Names(definitions));
    definitions.Free(maker);
}

TEST(MenuDefinitionsLoader, WithoutCountOrSectionNothingIsRead) {
    // No section at all is told apart from a section without a usable Count, and a negative count
    // is treated like an absent one.
    const std::vector<std::pair<std::string, DefinitionsLoadResult>> cases = {
        {"", DefinitionsLoadResult::kNoneStored},
        {"[MenuDefinitions]\n", DefinitionsLoadResult::kCountMissing},
        {"[MenuDefinitions]\nCount=-1\n", DefinitionsLoadResult::kCountMissing},
    };
    for (const auto& test : cases) {
        // The first "\n[" lies just before [MenuDefinition0], so substr drops the heading section
        // with its Count and keeps the definitions. They are there to be read, yet must not be
        // without a count.
        TextStore store(test.first + DefinitionsText(kEnglish).substr(DefinitionsText(kEnglish).find("\n[") + 1));
        PlainMaker maker(&store);
        LoadedDefinitions definitions;
        definitions.Init();
        EXPECT_EQ(test.second, LoadMenuDefinitionRecords(store, PlainNames(), maker, &definitions)) << test.first;
        EXPECT_EQ(0, definitions.count);
        // With nothing loaded, each built-in menu is reported as missing.
        EXPECT_EQ(kAllBuiltinNames, definitions.missingBuiltins);
        definitions.Free(maker);
    }
}

TEST(MenuDefinitionsLoader, MasksUpToTheFirstMissingKeyAndATreeMissingStay) {
    // The first definition announces three masks through MitPfad but has no Mask1, so reading ends
    // after Mask0 and Mask2 is not taken. The second has a Mask0 without MitPfad, and neither
    // TreeNumber nor Entries.
    TextStore store(
        "[MenuDefinitions]\nCount=2\n"
        "[MenuDefinition0]\nMitPfad=3\nMask0=*.TXT\nMask2=*.DOC\nName=Texts\n" +
        TreeText("MenuDefinition0", {kRoot, {"Yes", "No", "1", "4"}}, 0) +
        "[MenuDefinition1]\nMask0=*.BMP\nName=Pictures\n");
    PlainMaker maker(&store);
    LoadedDefinitions definitions;
    definitions.Init();
    EXPECT_EQ(DefinitionsLoadResult::kRepaired, LoadMenuDefinitionRecords(store, PlainNames(), maker, &definitions));
    // Both counts are asserted, because the lines below index into the definitions and the masks.
    ASSERT_EQ(2, definitions.count);
    ASSERT_EQ(1, definitions.items[0].maskCount);
    EXPECT_STREQ("*.TXT", definitions.items[0].masks[0].text);
    EXPECT_EQ(2, definitions.items[0].entries.count);
    // No mask count: no masks; no tree: the root alone.
    EXPECT_STREQ("Pictures", definitions.items[1].name.text);
    EXPECT_EQ(0, definitions.items[1].maskCount);
    EXPECT_EQ("F0*:\\", Describe(definitions.items[1].entries));
    definitions.Free(maker);
}

// The same text is put to the three checks, which differ in what they allow: a folder name may be
// blank, a mask may be longer than 64 characters, and only a mask refuses "|".
TEST(MenuNameRules, TrimLengthAndControlCharacters) {
    struct Case {
        std::string text;
        MenuNameFault folder, menu, mask;
        // The part left after trimming blanks, as an offset into the original text and a length.
        int32_t start, length;
    };
    // Length is measured after trimming, so 64 letters with a blank on either side pass although
    // the text has 66 characters. "  notes.txt " gives start 2 and length 9. Tab and backspace are
    // faults and are not trimmed, even at the front: "\bFiles" keeps start 0 and length 6.
    const std::vector<Case> cases = {
        {"Tools", MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kNone, 0, 5},
        {"  notes.txt ", MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kNone, 2, 9},
        {"   ", MenuNameFault::kNone, MenuNameFault::kEmpty, MenuNameFault::kEmpty, 3, 0},
        {std::string(64, 'a'), MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kNone, 0, 64},
        {std::string(65, 'a'), MenuNameFault::kTooLong, MenuNameFault::kTooLong, MenuNameFault::kNone, 0, 65},
        {" " + std::string(64, 'a') + " ", MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kNone, 1, 64},
        {"a\tb", MenuNameFault::kControlCharacter, MenuNameFault::kControlCharacter,
         MenuNameFault::kControlCharacter, 0, 3},
        {"\bFiles", MenuNameFault::kControlCharacter, MenuNameFault::kControlCharacter,
         MenuNameFault::kControlCharacter, 0, 6},
        {"*.t?t", MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kNone, 0, 5},
        {"a|b", MenuNameFault::kNone, MenuNameFault::kNone, MenuNameFault::kBadMaskCharacter, 0, 3},
        {std::string(256, 'm'), MenuNameFault::kTooLong, MenuNameFault::kTooLong, MenuNameFault::kTooLong, 0, 256},
    };
    for (const Case& test : cases) {
        const int32_t length = int32_t(test.text.size());
        // No case expects -1, so a check that left the span unset would fail. The span is expected
        // to be filled even when a fault is returned.
        TextSpan span = {-1, -1};
        EXPECT_EQ(test.folder, CheckFolderName(test.text.data(), length, &span)) << test.text;
        EXPECT_EQ(test.start, span.start) << test.text;
        EXPECT_EQ(test.length, span.length) << test.text;
        // The span is optional: these two calls pass null and want only the fault.
        EXPECT_EQ(test.menu, CheckMenuName(test.text.data(), length, nullptr)) << test.text;
        EXPECT_EQ(test.mask, CheckMenuMask(test.text.data(), length, nullptr)) << test.text;
    }
}

TEST(BuiltinMenus, EitherNameInExactBytes) {
    // The number is the menu's place counted from 1, the same for both languages, and 0 means no
    // built-in name. Letter case, a trailing blank and the encoding of the umlaut all count, so
    // "main menu", "Files " and the UTF-8 spelling find nothing.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"Files", 1}, {"Dateien", 1}, {"Hauptmen\xFC", 3}, {"Hauptmen\xC3\xBC", 0}, {"Main Menu", 3},
        {"main menu", 0}, {"Taskbar", 5}, {"Task-Leiste", 5}, {"The 6th Menu", 6}, {"Das 6. Men\xFC", 6},
        {"Files ", 0}, {"", 0},
    };
    for (const auto& test : cases) {
        bool german = false;
        // The length is passed along with the bytes, so the empty text is looked up with length 0
        // and must give 0.
        EXPECT_EQ(test.second, FindBuiltinMenuNameBytes(test.first.data(), int32_t(test.first.size()), &german))
            << test.first;
    }
}

}  // namespace
