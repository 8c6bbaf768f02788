// Window descriptions: the sizes of each window type, the path split, and
// the options a description loads from and saves to its section.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "windows/description/window_description.h"

namespace {

// Measures chosen so that every term of a rule changes the result.
constexpr DescriptionMetrics kMetrics = {
    6,            // charWidth
    2,            // frameWidth
    280,          // directoryMenuBarWidth
    250,          // treeMenuBarWidth
    100,          // minimumListWidth
    120,          // minimumTreeWidth
    25,           // minimumExtensionWidth
    4,            // columnGapWidth
    {{50, 60}, {70, 80}},
    55,           // dateColumnWidth
    45,           // timeColumnWidth
    30,           // attributeColumnWidth
    200,          // folderTreeColumnsWidth
    210,          // folderTreeHeight
    90,           // directoryMinimumHeight
    80,           // treeMinimumHeight
    330,          // directoryDefaultHeight
    310,          // treeDefaultHeight
};

// Has the signature of the g_FillDescriptionMetrics hook. SetUp installs it, so every description
// measures with kMetrics and the expected pixel values do not depend on the machine's fonts or
// screen.
void FillTestMetrics(DescriptionMetrics* metrics) { *metrics = kMetrics; }

// A plain section name that is not built by NamedSetSection, so the set name has to come from the
// section's keys.
const char kSection[] = "Saved1";

// The config keys are entries of the text table and are named here by their text ids, so this
// works only after SetUp has built the table.
std::string Key(int textId) { return Str(GetText(textId)); }

void Write(const std::string& section, int keyText, const std::string& value) {
    WriteConfigString(Text(section), GetText(keyText), Text(value));
}

void WriteNumber(const std::string& section, int keyText, int32_t value) {
    WriteConfigInt(Text(section), GetText(keyText), value);
}

// A description that frees its filter's and texts' blocks itself.
struct Description : WindowDescription {
    // Both positions are left unset. Tests that do not care about the path use the default one,
    // which splits into "C:" and "\DIR".
    explicit Description(int32_t type, const char* path = "C:\\DIR")
        : WindowDescription(type, Text(path), kNoWindowPosition, kNoWindowPosition, 1) {}
};

// A complete section for a window of the type, written by a description.
void SaveDefaults(int32_t type, const std::string& section) {
    // The section is created before Save fills it. Callers then overwrite or remove single keys,
    // so each test differs from a loadable section in just the keys it names.
    CreateConfigSection(Text(section));
    Description(type).Save(Text(section));
}

class WindowDescriptionTest : public TaskSystemTest {
protected:
    // The base class comes first, since the text table and the config store are built on the
    // running task system. The metrics hook is set before a test body constructs its first
    // description.
    void SetUp() override {
        TaskSystemTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
        g_FillDescriptionMetrics = FillTestMetrics;
    }
    // Undoes SetUp from the end: the metrics hook goes back to its normal source, so that kMetrics
    // does not leak into other tests, and the store is freed before the task system under it goes
    // down.
    void TearDown() override {
        ResetDescriptionMetricsSource();
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }
};

struct DefaultCase {
    int32_t type;
    int32_t width, height, treeWidth;
    int32_t directoryMode;
};

// Columns of a new directory window: 8 cw 48, extension max(18, 25) 25,
// size (bytes in larger units, grouped) 80, date 55, time 45, attributes 30,
// two frames 4 and 10 pixels: 297. Tree windows: 8/5 of 120 = 192.
const DefaultCase kDefaultCases[] = {
    {kDirectoryWindow, 297, 330, 0, kFilterDirsBySortWord},
    {kMultiDirectoryWindow, 297, 330, 0, kFilterDirsPass},
    {kTreeWindow, 192, 310, 0, kFilterDirsBySortWord},
    {kFolderTreeWindow, 200, 210, 0, kFilterDirsBySortWord},
    // 192 + the columns 297 - two frames 4.
    {kTreeDirectoryWindow, 485, 330, 192, kFilterDirsBySortWord},
    {kSearchResultWindow, 297, 330, 0, kFilterDirsPass},
};

// The expected width 297 assumes the size column at its widest, 80, so a new filter has both size
// switches on. The position, size and flag fields are checked for every type, even where a type
// shows no columns.
TEST_F(WindowDescriptionTest, NewDescriptionsHaveTheirTypesDefaults) {
    for (const DefaultCase& c : kDefaultCases) {
        Description d(c.type);
        EXPECT_EQ(c.width, d.width) << "type " << c.type;
        EXPECT_EQ(c.height, d.height) << "type " << c.type;
        EXPECT_EQ(c.treeWidth, d.treeWidth) << "type " << c.type;
        EXPECT_EQ(c.directoryMode, d.filter.directoryMode) << "type " << c.type;
        EXPECT_EQ(48, d.nameWidth) << "type " << c.type;
        // The extension width is kept as 18, below the minimum of 25. The minimum enters only
        // where widths are added up, as in the 297 of a directory window, and is not written back
        // to the field.
        EXPECT_EQ(18, d.extWidth) << "type " << c.type;
        EXPECT_EQ(Key(41), Str(d.setName));
        EXPECT_TRUE(d.baseSetName.IsEmpty());
        EXPECT_EQ(kSettingsTypeDefault, d.settingsSource);
        EXPECT_EQ(kCurrentDesktopIndex, d.desktop);
        EXPECT_EQ(nullptr, d.doneFlag);
        EXPECT_EQ(nullptr, d.entries);
        EXPECT_EQ(0, d.keepGivenSize);
        EXPECT_EQ(0, d.minimised);
    }
}

// The last argument is the width of the size column. The columns need 297, so a menu bar of 400
// decides the directory window's width. Were the directory pane of the tree-directory window
// widened too, the result would be 192 + 400 - 4 = 588 and not 485.
TEST_F(WindowDescriptionTest, TheMenuBarWidensANarrowDefault) {
    DescriptionMetrics wide = kMetrics;
    wide.directoryMenuBarWidth = 400;
    EXPECT_EQ(400, DefaultWindowSize(wide, kDirectoryWindow, 80).width);
    // The tree-with-directory window's panes do not measure the menu bar.
    EXPECT_EQ(485, DefaultWindowSize(wide, kTreeDirectoryWindow, 80).width);
}

struct PathCase {
    const char* path;
    const char* rootPart;
    const char* innerPath;
};

const PathCase kPathCases[] = {
    {"C:\\DIR", "C:", "\\DIR"},
    {"C:\\A.ZIP:\\SUB", "C:\\A.ZIP:", "\\SUB"},
    {"C:\\X.ZIP:\\Y.TAR:\\Z\\W", "C:\\X.ZIP:\\Y.TAR:", "\\Z\\W"},
    {"D:", "D:", ""},
    {"C:\\A.ZIP:", "C:\\A.ZIP:", ""},
};

// The root part runs up to and including the last colon, so nested containers stay together in it:
// "C:\X.ZIP:\Y.TAR:\Z\W" gives "\Z\W" as the inner path. A path that ends in its last colon has an
// empty inner path.
TEST_F(WindowDescriptionTest, ThePathSplitsAtItsLastContainer) {
    for (const PathCase& c : kPathCases) {
        Description d(kDirectoryWindow, c.path);
        EXPECT_EQ(c.rootPart, Str(d.rootPart)) << c.path;
        EXPECT_EQ(c.innerPath, Str(d.innerPath)) << c.path;
    }
}

struct StoredSizeCase {
    int32_t type;
    int32_t storedWidth, storedHeight;
    int32_t width, height;
};

// Minimum widths: directory lists max(menu bar 280, 100 + 4); trees
// max(menu bar 250, 120 + 4).
const StoredSizeCase kStoredSizeCases[] = {
    {kDirectoryWindow, 100, 50, 280, 90},
    {kDirectoryWindow, 279, 89, 280, 90},
    {kDirectoryWindow, 500, 400, 500, 400},
    {kMultiDirectoryWindow, 0, 0, 280, 90},
    {kTreeDirectoryWindow, 10, 600, 280, 600},
    {kSearchResultWindow, 281, 91, 281, 91},
    {kTreeWindow, 10, 10, 250, 80},
    {kTreeWindow, 260, 79, 260, 80},
};

// Width and height are raised independently of each other: a tree window stored as 260 by 79 keeps
// its 260 and gets a height of 80. A stored 279 becomes 280, while 281 stays as it is.
TEST_F(WindowDescriptionTest, StoredSizesAreRaisedToTheTypesMinimum) {
    for (const StoredSizeCase& c : kStoredSizeCases) {
        SaveDefaults(c.type, kSection);
        WriteNumber(kSection, 455, c.storedWidth);
        WriteNumber(kSection, 456, c.storedHeight);
        Description d(c.type);
        ASSERT_EQ(1, d.Load(Text(kSection))) << "type " << c.type;
        EXPECT_EQ(c.width, d.width) << "type " << c.type << " stored " << c.storedWidth;
        EXPECT_EQ(c.height, d.height) << "type " << c.type << " stored " << c.storedHeight;
    }
}

struct ColumnCase {
    int32_t stored;
    int32_t loaded;
};

// 255 cw = 1530 pixels.
const ColumnCase kColumnCases[] = {{6000, 1530}, {1531, 1530}, {1530, 1530}, {200, 200}, {0, 0}};

// Only the upper end is limited when loading. A stored 0 comes back as 0 and is not raised to a
// minimum, and the same limit of 1530 holds for the name and the extension column.
TEST_F(WindowDescriptionTest, StoredColumnsAreAtMost255CharactersWide) {
    for (const ColumnCase& c : kColumnCases) {
        SaveDefaults(kDirectoryWindow, kSection);
        WriteNumber(kSection, 487, c.stored);
        WriteNumber(kSection, 488, c.stored);
        Description d(kDirectoryWindow);
        ASSERT_EQ(1, d.Load(Text(kSection)));
        EXPECT_EQ(c.loaded, d.nameWidth) << c.stored;
        EXPECT_EQ(c.loaded, d.extWidth) << c.stored;
    }
}

// The section name takes precedence over the keys: the part after the type's prefix becomes the
// set name, although key 104 says "Other". The prefix belongs to the window type, so a
// multi-directory window sees an ordinary section here and reads both names from the keys.
TEST_F(WindowDescriptionTest, ANamedSetSectionNamesTheSet) {
    AutoString section(NamedSetSection(kDirectoryWindow, Text("A")));
    EXPECT_EQ(Key(489) + Key(23) + "A", Str(section));
    SaveDefaults(kDirectoryWindow, Str(section));
    Write(Str(section), 104, "Other");
    Write(Str(section), 493, "Base");
    Description d(kDirectoryWindow);
    ASSERT_EQ(1, d.Load(section));
    EXPECT_EQ("A", Str(d.setName));

    // Another type's set section is no set section of this type.
    Description multi(kMultiDirectoryWindow);
    ASSERT_EQ(1, multi.Load(section));
    EXPECT_EQ("Other", Str(multi.setName));
    EXPECT_EQ("Base", Str(multi.baseSetName));
}

TEST_F(WindowDescriptionTest, OtherSectionsKeepTheSetNamesInKeys) {
    SaveDefaults(kTreeDirectoryWindow, kSection);
    Write(kSection, 104, "Left");
    Write(kSection, 493, "Right");
    Description d(kTreeDirectoryWindow);
    ASSERT_EQ(1, d.Load(Text(kSection)));
    EXPECT_EQ("Left", Str(d.setName));
    EXPECT_EQ("Right", Str(d.baseSetName));
}

// NoteFilterChange compares the filter with that of a copy made before the change, so the copy has
// to be taken first. On a difference the set name moves to the base name and is left empty.
TEST_F(WindowDescriptionTest, ChangingTheLayoutDetachesTheSet) {
    Description d(kDirectoryWindow);
    d.setName.AssignCStr("A");
    Description old(d);
    // Flips the lowest bit of the column code at position 1, which is enough to make the filters
    // differ.
    d.filter.columnWords[0] ^= 0x10;
    d.NoteFilterChange(old);
    EXPECT_TRUE(d.setName.IsEmpty());
    EXPECT_EQ("A", Str(d.baseSetName));
    // A second change keeps the base the set it came from.
    Description again(d);
    // The set name is already empty at this point. Moving it again would overwrite the base "A"
    // with an empty text, so a detached description has to keep its base name.
    d.filter.sortWords[0] ^= 0x1;
    d.NoteFilterChange(again);
    EXPECT_TRUE(d.setName.IsEmpty());
    EXPECT_EQ("A", Str(d.baseSetName));
}

// Only the filter counts as a change of the set. The window's width differs from the old copy, yet
// both names stay, including a base name that was there before.
TEST_F(WindowDescriptionTest, AnUnchangedFilterKeepsTheSet) {
    Description d(kMultiDirectoryWindow);
    d.setName.AssignCStr("A");
    d.baseSetName.AssignCStr("B");
    Description old(d);
    d.width += 50;
    d.NoteFilterChange(old);
    EXPECT_EQ("A", Str(d.setName));
    EXPECT_EQ("B", Str(d.baseSetName));
}

// Every field Save writes, set apart from the defaults.
void ChangeSavedFields(WindowDescription* d) {
    // The sizes lie above the minimums of each stored type, and the column widths lie below 1530,
    // so Load hands them back unchanged and a round trip can compare them exactly.
    d->width = 611;
    d->height = 422;
    d->treeWidth = 233;
    d->nameWidth = 144;
    d->extWidth = 55;
    d->filter.columnWords[1] = 0x01234567;
    d->filter.sortWords[1] = 0x00654321;
    d->filter.switches[2] = 1;
    d->filter.sizeMaximum = 123456;
    d->setName.AssignCStr("Mine");
    d->baseSetName.AssignCStr("Theirs");
}

const int32_t kStoredTypes[] = {kDirectoryWindow, kMultiDirectoryWindow, kTreeWindow, kTreeDirectoryWindow,
                                kSearchResultWindow};

// Each type stores only the fields it uses. Fields it does not store must keep the value a new
// description has, which is why the loaded one is also compared with a fresh one.
TEST_F(WindowDescriptionTest, SaveAndLoadKeepEveryStoredField) {
    for (int32_t type : kStoredTypes) {
        Description saved(type);
        ChangeSavedFields(&saved);
        CreateConfigSection(Text(kSection));
        saved.Save(Text(kSection));
        Description loaded(type);
        ASSERT_EQ(1, loaded.Load(Text(kSection))) << "type " << type;
        const Description fresh(type);
        EXPECT_EQ(611, loaded.width) << "type " << type;
        EXPECT_EQ(422, loaded.height) << "type " << type;
        // The tree width is stored for the tree-directory window alone; for the other types the
        // 233 is lost and the default remains.
        EXPECT_EQ(type == kTreeDirectoryWindow ? 233 : fresh.treeWidth, loaded.treeWidth) << "type " << type;
        const bool columns = type != kTreeWindow;
        EXPECT_EQ(columns ? 144 : fresh.nameWidth, loaded.nameWidth) << "type " << type;
        EXPECT_EQ(columns ? 55 : fresh.extWidth, loaded.extWidth) << "type " << type;
        // The name lists keep their text under the set name's key.
        FileFilter expected;
        // A FileFilter is set up and released by hand, so Init and Destroy must pair up within
        // each round of the loop.
        expected.Init();
        expected.Assign(saved.filter);
        // Saving writes the set name under the key the name lists are read from, so the loaded
        // filter has "Mine" as its list text whatever the saved filter held.
        expected.nameLists.text.AssignCStr("Mine");
        // A tree window stores no filter, so its loaded filter stays at the defaults and must
        // differ from the changed one. For the other types all words and switches match, even
        // those of the layout the type does not use.
        EXPECT_EQ(columns, loaded.filter.Equals(expected)) << "type " << type;
        expected.Destroy();
        EXPECT_EQ("Mine", Str(loaded.setName)) << "type " << type;
        EXPECT_EQ("Theirs", Str(loaded.baseSetName)) << "type " << type;
        // The window writes its position itself.
        EXPECT_EQ(nullptr, FindConfigValue(Text(kSection), GetText(453)));
        EXPECT_EQ(nullptr, FindConfigValue(Text(kSection), GetText(454)));
    }
}

// An empty set name is a valid stored value: the load succeeds, raises no task error and does not
// fall back to the default name, so the window stays detached but still knows its base.
TEST_F(WindowDescriptionTest, ADetachedSetComesBackDetached) {
    Description saved(kDirectoryWindow);
    saved.setName.AssignCStr("A");
    saved.DetachSettingsSet();
    CreateConfigSection(Text(kSection));
    saved.Save(Text(kSection));
    Description loaded(kDirectoryWindow);
    ASSERT_EQ(1, loaded.Load(Text(kSection)));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_TRUE(loaded.setName.IsEmpty());
    EXPECT_EQ("A", Str(loaded.baseSetName));
}

// The counterpart of loading from a set section: the name in the section's own title is stored
// under key 104, not the description's "Elsewhere", so the key and the section cannot disagree.
TEST_F(WindowDescriptionTest, SavingToASetSectionStoresThatSetsName) {
    AutoString section(NamedSetSection(kSearchResultWindow, Text("Found")));
    Description d(kSearchResultWindow);
    d.setName.AssignCStr("Elsewhere");
    CreateConfigSection(section);
    d.Save(section);
    const RcString* stored = FindConfigValue(section, GetText(104));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ("Found", Str(*stored));
}

struct MissingKeyCase {
    int32_t type;
    int keyText;
};

// The keys differ by type because each type requires only what it loads. Together the cases cover
// the sizes, the column widths and the filter, so a failure is tried at different stages of the
// load.
const MissingKeyCase kMissingKeyCases[] = {
    {kDirectoryWindow, 455},     {kDirectoryWindow, 456},     {kDirectoryWindow, 487},
    {kDirectoryWindow, 488},     {kTreeDirectoryWindow, 457}, {kTreeWindow, 456},
    {kSearchResultWindow, 119},  // a key of the filter
};

// The section without one key.
void SaveWithout(int32_t type, int keyText) {
    // The pair leaves the vector while its key is still intact. Remove does not free it, so the
    // key, the value and the pair itself are released here; freeing them first would leave a
    // dangling pointer in the section.
    SaveDefaults(type, kSection);
    SortedVector* pairs = FindConfigSection(Text(kSection));
    ConfigPair* pair = FindConfigPair(pairs, GetText(keyText));
    ASSERT_NE(nullptr, pair);
    pairs->Remove(pair);
    pair->key.Release();
    pair->value.Release();
    delete pair;
}

// Load is all or nothing: on a missing key it returns 0, reports kErrConfigMissing and leaves the
// description as it was, even if other keys could be read.
TEST_F(WindowDescriptionTest, AMissingKeyFailsTheLoadAndChangesNothing) {
    for (const MissingKeyCase& c : kMissingKeyCases) {
        SaveWithout(c.type, c.keyText);
        Description d(c.type);
        // The section holds the defaults, so a description with other values shows whether a
        // failed load has overwritten a field.
        ChangeSavedFields(&d);
        const Description before(d);
        EXPECT_EQ(0, d.Load(Text(kSection))) << "type " << c.type << " key " << c.keyText;
        EXPECT_EQ(kErrConfigMissing, TakeTaskError(1)) << "type " << c.type << " key " << c.keyText;
        EXPECT_EQ(before.width, d.width);
        EXPECT_EQ(before.height, d.height);
        EXPECT_EQ(before.treeWidth, d.treeWidth);
        EXPECT_EQ(before.nameWidth, d.nameWidth);
        EXPECT_TRUE(d.filter.Equals(before.filter));
        EXPECT_EQ("Mine", Str(d.setName));
    }
}

// A size must consist of digits alone and fit its 32-bit field: no letters, no sign, nothing after
// the number, and 99999999999 is above 2147483647. A bad value is reported with a different error
// than a missing key.
TEST_F(WindowDescriptionTest, AMalformedSizeFailsTheLoad) {
    const char* const kBadValues[] = {"wide", "-5", "12x", "99999999999"};
    for (const char* bad : kBadValues) {
        SaveDefaults(kTreeWindow, kSection);
        Write(kSection, 455, bad);
        Description d(kTreeWindow);
        EXPECT_EQ(0, d.Load(Text(kSection))) << bad;
        EXPECT_EQ(kErrConfigBadValue, TakeTaskError(1)) << bad;
    }
}

// An empty section name is no error but asks for the type's defaults. The fields are changed
// first, so a load that did nothing would be noticed.
TEST_F(WindowDescriptionTest, NoSectionLoadsTheDefaults) {
    for (const DefaultCase& c : kDefaultCases) {
        Description d(c.type);
        ChangeSavedFields(&d);
        // The directory mode is the one filter field that survives the reset: the expected filter
        // is a freshly initialised one with this mode put in.
        d.filter.directoryMode = kFilterNoDirs;
        ASSERT_EQ(1, d.Load(SharedEmptyText()));
        EXPECT_EQ(c.width, d.width) << "type " << c.type;
        EXPECT_EQ(c.height, d.height) << "type " << c.type;
        EXPECT_EQ(Key(41), Str(d.setName));
        EXPECT_TRUE(d.baseSetName.IsEmpty());
        if (c.type == kTreeDirectoryWindow) EXPECT_EQ(192, d.treeWidth);
        // Column widths and filter are checked only for types with a directory list; the tree
        // types are not held to a reset of these fields.
        if (ShowsDirectoryList(c.type)) {
            EXPECT_EQ(48, d.nameWidth) << "type " << c.type;
            EXPECT_EQ(18, d.extWidth) << "type " << c.type;
            FileFilter reset;
            reset.Init();
            reset.directoryMode = kFilterNoDirs;
            EXPECT_TRUE(d.filter.Equals(reset)) << "type " << c.type;
            reset.Destroy();
        }
    }
}

// Equal CStr pointers show that the copy refers to the same text block and did not duplicate the
// characters. The done flag and the entry list are likewise passed on as pointers, so both
// descriptions refer to one outcome and one list.
TEST_F(WindowDescriptionTest, CopiesShareTextsAndTheEntryList) {
    Description d(kSearchResultWindow, "C:\\FOUND");
    ChangeSavedFields(&d);
    d.resultText.AssignCStr("*.TXT");
    int32_t outcome = 0;
    int list = 0;
    d.doneFlag = &outcome;
    d.entries = &list;
    Description copy(kDirectoryWindow);
    // Drops what the constructor filled in, so each value checked below has come through Assign,
    // the window type included.
    copy.Clear();
    copy.Assign(d);
    EXPECT_EQ(d.resultText.CStr(), copy.resultText.CStr());
    EXPECT_EQ(d.setName.CStr(), copy.setName.CStr());
    EXPECT_EQ(d.innerPath.CStr(), copy.innerPath.CStr());
    EXPECT_EQ(kSearchResultWindow, copy.type);
    EXPECT_EQ(&outcome, copy.doneFlag);
    EXPECT_EQ(static_cast<void*>(&list), copy.entries);
    EXPECT_TRUE(copy.filter.Equals(d.filter));
    EXPECT_EQ(611, copy.width);
    EXPECT_EQ(55, copy.extWidth);
}

struct SplitCase {
    int32_t largerUnits, grouping;
    int32_t total;
    int32_t treeWidth, nameWidth, extWidth;
};

// Extension (max(18, 25) + 6 - (4 + 1)) / 2 = 13; fixed columns 6 gaps of 4,
// the size column, 55 + 45 + 30 and 20.
//   800, size 80: rest 800 - 254 = 546, name 2 * (533 / 5) = 212, tree 546 - 212 - 13 + 10 = 331
//   800, size 50: rest 576, name 2 * (563 / 5) = 224, tree 349
//   600, size 70: rest 356, name 2 * (343 / 5) = 136, tree 217
//   700, size 60: rest 466, name 2 * (453 / 5) = 180, tree 283
const SplitCase kSplitCases[] = {
    {1, 1, 800, 331, 212, 13},
    {0, 0, 800, 349, 224, 13},
    {1, 0, 600, 217, 136, 13},
    {0, 1, 700, 283, 180, 13},
};

// The two switches choose the size column: larger units pick the row {50, 60} or {70, 80} of
// kMetrics and grouping the entry in it. The division by 5 rounds down before the doubling, so 533
// gives 2 * 106 = 212 and not 213, and the tree pane takes up what is left over.
TEST_F(WindowDescriptionTest, SplitWidthSharesTheTotal) {
    for (const SplitCase& c : kSplitCases) {
        Description d(kTreeDirectoryWindow);
        d.filter.switches[0] = c.largerUnits;
        d.filter.switches[1] = c.grouping;
        d.SplitWidth(kMetrics, c.total);
        EXPECT_EQ(c.treeWidth, d.treeWidth) << c.total << " " << c.largerUnits << c.grouping;
        EXPECT_EQ(c.nameWidth, d.nameWidth) << c.total << " " << c.largerUnits << c.grouping;
        EXPECT_EQ(c.extWidth, d.extWidth) << c.total << " " << c.largerUnits << c.grouping;
    }
}

}  // namespace
