/*
 * Checks how a Command is built, saved to and loaded from configuration sections, compared, and
 * stored as the default of its kind. Put and Get reach the configuration store by section and key,
 * and LoadCommandDefaults turns stored sections into entries of the shared CommandDefaults array,
 * from which new Commands take their name and icon. A test that depends on defaults has to load
 * them itself, after writing the sections they should come from. Error boxes go to a recorder
 * instead of the screen, so a test can check which texts were reported and how often.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/upcalls.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"

namespace {

// Text ids of the boxes in the order they were raised. The recorder is a plain function without
// access to a test object, hence the global, which SetUp empties for each test.
std::vector<int> g_Boxes;
void RecordBox(int textId, int) { g_Boxes.push_back(textId); }

// A fresh configuration store and no defaults; boxes recorded.
class CommandTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        CreateConfigStore();
        // The test of faulty defaults leaves this at 1, which would keep later tests from seeing
        // reported faults.
        g_NoStoredConfig = 0;
        g_Boxes.clear();
        g_Upcalls.showErrorBox1 = RecordBox;
    }
    void TearDown() override {
        // The loop variable is a reference to the slot, so the array itself is cleared and the
        // next test finds no dangling pointers. Deleting a null entry does nothing, which covers
        // tests that never load defaults.
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }

    // With kNoMode the constructor may choose the mode itself, as it does for kind 1.
    static Command* New(int32_t kind, const std::string& path = "", int32_t mode = kNoMode,
                        const std::string& arguments = "") {
        Text pathText(path);
        Text argumentsText(arguments);
        return new Command(kind, CommandPath{pathText}, CommandMode{mode}, CommandArguments{argumentsText});
    }

    static void Put(const std::string& section, const std::string& key, const std::string& value) {
        Text sectionText(section);
        // The section is created on first use only, so repeated calls can gather several keys in
        // one section.
        if (!ConfigSectionExists(sectionText)) CreateConfigSection(sectionText);
        Text keyText(key);
        Text valueText(value);
        WriteConfigString(sectionText, keyText, valueText);
    }

    static std::string Get(const std::string& section, const std::string& key) {
        Text sectionText(section);
        Text keyText(key);
        const RcString* value = FindConfigValue(sectionText, keyText);
        // The placeholder keeps a missing key apart from a key stored with an empty value.
        return value ? Str(*value) : "<none>";
    }

    // A stored default of a kind under a section number, named by its kind.
    static void PutDefault(int32_t number, int32_t kind) {
        // Number and kind are separate so that a default can sit under a section that is not its
        // own: PutDefault(31, 32) writes Kind 32 and the name "Stored 32" into "Command 31".
        const std::string section = "Command " + std::to_string(number);
        Put(section, "Kind", std::to_string(kind));
        Put(section, "Icon", "9999");
        Put(section, "Name", "Stored " + std::to_string(kind));
        // Kind 1 does not load without a window type, so its section needs one to count as valid.
        if (kind == kCommandShowDirectory) Put(section, "Type", "2");
    }
};

TEST_F(CommandTest, ANewCommandHoldsOnlyTheMarkerAndTheDefaultsNameAndIcon) {
    LoadCommandDefaults();
    Command* copy = New(3, "C:\\SOURCE");
    EXPECT_EQ("&Copy", Str(copy->name));
    EXPECT_EQ(9004, copy->iconId);
    EXPECT_EQ("C:\\SOURCE", Str(copy->path));
    // The single parameter is the marker, so the default's own parameters were not copied in.
    ASSERT_EQ(1, copy->parameters.count);
    EXPECT_TRUE(copy->HoldsMarker());
    EXPECT_EQ(0, copy->extra);
    delete copy;
    // Kind 1 without a window type takes the settings' default one.
    Command* show = New(kCommandShowDirectory, "C:\\");
    EXPECT_EQ(g_DefaultWindowType, show->mode);
    delete show;
}

TEST_F(CommandTest, SavingAndLoadingKeepEveryField) {
    struct Case {
        int32_t kind;
        int32_t mode;
        const char* setName;
        const char* arguments;
    };
    const Case cases[] = {
        {kCommandShowDirectory, 5, "Wide Set", ""},
        {3, kNoMode, "", "D:\\TARGET"},
        {14, -3, "", "/X"},
    };
    for (const Case& row : cases) {
        Command* saved = New(row.kind, "C:\\A B", row.mode, row.arguments);
        // The constructor takes no set name, so it is assigned afterwards.
        saved->setName.AssignCStr(row.setName);
        Text key("Option");
        Text value("On");
        SetConfigPair(&saved->parameters, key, value);
        Text section("Menu 1");
        CreateConfigSection(section);
        // The check that follows reads a missing Arguments key as empty, so a row with nothing to
        // store passes whether or not the key is written.
        saved->Save(section);
        // Kind 1 keeps the set name under the arguments key.
        EXPECT_EQ(row.kind == kCommandShowDirectory ? row.setName : row.arguments,
                  Get("Menu 1", "Arguments") == "<none>" ? "" : Get("Menu 1", "Arguments"));
        // Starts as kind 0 with empty fields, so whatever matches afterwards must have come from
        // Load.
        Command* loaded = New(0);
        ASSERT_TRUE(loaded->Load(section)) << row.kind;
        EXPECT_TRUE(Command::Equals(*saved, *loaded)) << row.kind;
        // These two fields are compared directly as well, so the result does not rest on Equals
        // alone.
        EXPECT_EQ(row.setName, Str(loaded->setName));
        EXPECT_EQ(row.arguments, Str(loaded->arguments));
        delete saved;
        delete loaded;
        // Each row uses the same section name. Keys left behind, such as the "Wide Set" of the
        // first row, could otherwise turn up in the next load.
        DeleteConfigSection(section);
    }
}

// Load has to check everything before it changes anything: after a refusal the Command still has
// kind 4 and its old path.
TEST_F(CommandTest, ALoadIsRefusedAsAWhole) {
    struct Case {
        const char* kind;
        const char* icon;
        const char* mode;
    };
    // A null leaves the key out. Refused are kind 1 with type 7, type 0 or no type, the kinds 40
    // and -1, a missing kind, and an icon that is missing or not a number.
    const Case cases[] = {
        {"1", "9022", "7"}, {"1", "9022", nullptr}, {"1", "9022", "0"}, {"40", "9001", nullptr},
        {"-1", "9001", nullptr}, {nullptr, "9001", nullptr}, {"3", nullptr, nullptr}, {"3", "x", nullptr},
    };
    for (const Case& row : cases) {
        Text section("Menu 2");
        CreateConfigSection(section);
        if (row.kind) Put("Menu 2", "Kind", row.kind);
        if (row.icon) Put("Menu 2", "Icon", row.icon);
        if (row.mode) Put("Menu 2", "Type", row.mode);
        // The path is good in each row, so a Load that copied fields before finding the fault
        // would show C:\NEW.
        Put("Menu 2", "Path", "C:\\NEW");
        Command* command = New(4, "C:\\OLD");
        EXPECT_FALSE(command->Load(section)) << (row.kind ? row.kind : "-") << " " << (row.mode ? row.mode : "-");
        EXPECT_EQ(4, command->kind);
        EXPECT_EQ("C:\\OLD", Str(command->path));
        delete command;
        DeleteConfigSection(section);
    }
}

TEST_F(CommandTest, TwoCommandsDifferingInOneLineAreNotEqual) {
    Command* a = New(kCommandEditLines);
    a->lines = NewCountedList();
    a->lines->InsertAt(NewStringFromCStr("one"), 0);
    a->lines->InsertAt(NewStringFromCStr("two"), 1);
    // The copy needs a list of its own. If both shared one, the edit below would change the two
    // alike and they would still compare equal.
    Command* b = Command::NewCopy(*a);
    EXPECT_TRUE(Command::Equals(*a, *b));
    // Only the case of the last letter in the last line differs, so Equals must go through the
    // whole list and tell upper from lower case.
    static_cast<RcString*>(b->lines->GetAt(1))->AssignCStr("twO");
    EXPECT_FALSE(Command::Equals(*a, *b));
    delete a;
    delete b;
}

TEST_F(CommandTest, AConfigurationWithoutTheMarkerNumbersTheLaterKindsOneLower) {
    // Kinds below kCommandLine are stored under their own number and those above it one lower, so
    // kind 32 lands in "Command 31". kCommandLine itself is not stored.
    for (int32_t kind = 0; kind < kCommandKindCount; ++kind)
        if (kind != kCommandLine) PutDefault(kind < kCommandLine ? kind : kind - 1, kind);
    LoadCommandDefaults();
    // The shifted numbers and the absent kind do not count as faults. The absent one gets its
    // built-in name instead.
    EXPECT_TRUE(g_Boxes.empty());
    EXPECT_EQ("Command &Line", Str(CommandDefaults[kCommandLine]->name));
    EXPECT_EQ("Stored 28", Str(CommandDefaults[28]->name));
    EXPECT_EQ("Stored 32", Str(CommandDefaults[32]->name));
    SaveCommandDefaults();
    // Saved under their own numbers, read back directly next time.
    EXPECT_EQ("32", Get("Command 32", "Kind"));
    EXPECT_EQ("27", Get("Command 27", "Kind"));
    // The second load reads sections that now have their proper numbers, so it must not shift them
    // again.
    LoadCommandDefaults();
    EXPECT_EQ("Stored 28", Str(CommandDefaults[28]->name));
    EXPECT_EQ("Command &Line", Str(CommandDefaults[kCommandLine]->name));
    EXPECT_TRUE(g_Boxes.empty());
}

TEST_F(CommandTest, FaultyDefaultsAreReportedOnceAndNeverWithoutAStoredConfiguration) {
    for (int32_t noStored : {0, 1}) {
        g_Boxes.clear();
        g_NoStoredConfig = noStored;
        LoadCommandDefaults();
        // Comparing whole vectors checks the count too: the store is empty and many defaults are
        // missing, yet text 69 appears just once, and not at all when no configuration is stored.
        EXPECT_EQ(noStored ? std::vector<int>{} : std::vector<int>{69}, g_Boxes);
        EXPECT_EQ("&Copy", Str(CommandDefaults[3]->name));
        Text noWord("No");
        Text marker("Default");
        // A built-in default carries the marker pair itself, with the value "No".
        const ConfigPair* pair = FindConfigPair(&CommandDefaults[3]->parameters, marker);
        ASSERT_NE(nullptr, pair);
        EXPECT_TRUE(pair->value.Equals(noWord));
        // Empties the array so that the second pass loads from nothing, like the first.
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
    }
}

TEST_F(CommandTest, StoringAnEditorAsDefaultChangesBothMembersOfItsPair) {
    LoadCommandDefaults();
    Command* editor = New(kCommandEditor, "C:\\NOTES.TXT");
    editor->name.AssignCStr("My &Editor");
    Text key("Wrap");
    Text value("Yes");
    SetConfigPair(&editor->parameters, key, value);
    editor->StoreAsDefault();
    for (int32_t kind : {kCommandEditor, kCommandEditLines}) {
        EXPECT_EQ("My &Editor", Str(CommandDefaults[kind]->name)) << kind;
        EXPECT_EQ("C:\\NOTES.TXT", Str(CommandDefaults[kind]->path)) << kind;
        // Two parameters are the marker from construction and the added Wrap pair.
        EXPECT_EQ(2, CommandDefaults[kind]->parameters.count) << kind;
    }
    // Print keeps its name, so the change stays within the editor pair.
    EXPECT_EQ("&Print", Str(CommandDefaults[kCommandPrint]->name));
    delete editor;
}

TEST_F(CommandTest, LinesHandedOverGetTheDefaultsNameAndIconButNoOperands) {
    LoadCommandDefaults();
    // Path, mode and arguments are filled in here so the test can tell that none of them reaches
    // the Command made from lines.
    Command* stored = New(kCommandEditor, "C:\\STORED.TXT", 3, "/STORED");
    stored->name.AssignCStr("Notes &Editor");
    stored->iconId = 9123;
    // Storing an editor also sets the default of kCommandEditLines, the kind built below.
    stored->StoreAsDefault();
    delete stored;
    CountedList* lines = NewCountedList();
    lines->InsertAt(NewStringFromCStr("marked text"), 0);
    Command* edit = Command::NewWithLines(kCommandEditLines, lines);
    EXPECT_EQ(kCommandEditLines, edit->kind);
    EXPECT_EQ("Notes &Editor", Str(edit->name));
    EXPECT_EQ(9123, edit->iconId);
    EXPECT_EQ("", Str(edit->path));
    EXPECT_EQ("", Str(edit->arguments));
    EXPECT_EQ(kNoMode, edit->mode);
    EXPECT_EQ(0, edit->extra);
    EXPECT_TRUE(edit->HoldsMarker());
    // The very same list is held, not a copy, so the test must not free it after handing it over.
    EXPECT_EQ(lines, edit->lines);
    delete edit;
    // Null lines are accepted, and kind 1 still gets the default window type.
    Command* show = Command::NewWithLines(kCommandShowDirectory, nullptr);
    EXPECT_EQ(g_DefaultWindowType, show->mode);
    delete show;
}

TEST_F(CommandTest, OnlyExecuteOffersTheIconsOfItsProgram) {
    LoadCommandDefaults();
    SetEnvironmentVariableA("VELTEST_TOOLS", "C:\\Tools");
    Text program("Program");
    Text defaultProgram("C:\\DEFAULT.EXE");
    // Gives the Execute default a program, which a Command holding only the marker falls back to.
    SetConfigPair(&CommandDefaults[kCommandExecute]->parameters, program, defaultProgram);
    struct Case {
        int32_t kind;
        const char* program;  // null: the Command holds only the marker
        const char* offered;
    };
    // The variable in the first row is expanded, giving C:\Tools\Edit.exe. A bare "Edit.exe"
    // without a directory offers nothing, and neither does kind 3 even with a full path.
    const Case cases[] = {
        {kCommandExecute, "%VELTEST_TOOLS%\\Edit.exe", "C:\\Tools\\Edit.exe"},
        {kCommandExecute, nullptr, "C:\\DEFAULT.EXE"},
        {kCommandExecute, "Edit.exe", ""},
        {3, "C:\\TOOLS\\EDIT.EXE", ""},
        {kCommandEditor, nullptr, ""},
    };
    for (const Case& row : cases) {
        Command* command = New(row.kind);
        if (row.program) {
            Text value(row.program);
            Text option("Option");
            SetConfigPair(&command->parameters, option, value);
            SetConfigPair(&command->parameters, program, value);
        }
        AutoString offered(command->GetIconSourceFile());
        EXPECT_EQ(row.offered, Str(offered)) << row.kind << " " << (row.program ? row.program : "marker");
        delete command;
    }
    // A default without a program of its own offers nothing to a Command that holds the marker.
    CommandDefaults[kCommandExecute]->SetMarker(false);
    Command* plain = New(kCommandExecute);
    AutoString offered(plain->GetIconSourceFile());
    EXPECT_EQ("", Str(offered));
    delete plain;
}

TEST_F(CommandTest, ASavedCommandKeepsItsIconInTheCache) {
    // A lambda that captures nothing can still reach a static, so the hook needs no capture. The
    // list outlives the test and is therefore cleared before use.
    static std::vector<int32_t> kept;
    kept.clear();
    g_KeepCommandIcon = [](int32_t iconId) { kept.push_back(iconId); };
    Command* command = New(3);
    command->iconId = 10042;
    Text section("Menu 3");
    CreateConfigSection(section);
    command->Save(section);
    // Puts an empty hook in place before the check, so later saves no longer reach the recorder.
    g_KeepCommandIcon = [](int32_t) {};
    // Save must pass on the icon once, with the id set on the Command and not the default's.
    EXPECT_EQ(std::vector<int32_t>{10042}, kept);
    delete command;
}

}  // namespace
