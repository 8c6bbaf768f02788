// Commands pointed at dropped items, the copy made for dropped files, and
// the menu entry made for a dropped file or folder, with the boxes, the
// dialogs and the shell's answers scripted.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dragdrop/commands/drop_commands.h"
#include "foundation/config/config_store.h"
#include "foundation/paths/paths.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "tests/app/command_defaults_support.h"
#include "tests/foundation/tasks/task_system_fixture.h"
#include "tests/support/string_helpers.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

namespace {

// Boxes, dialogs and shell look-ups go into g_Events in call order; commands that were run go into
// g_Ran, so each can be compared without the other.
std::vector<std::string> g_Events;
std::vector<std::string> g_Ran;

// A Command as one line: kind, path, mode, arguments.
std::string Shown(const Command& command) {
    return std::to_string(command.kind) + " " + Str(command.path) + "|" + std::to_string(command.mode) + "|" +
           Str(command.arguments);
}

// Pairs are joined in their stored order, as "key=value;key=value", so the expectations below also
// fix the order in which the parameters are added.
std::string Parameters(const Command& command) {
    std::string shown;
    for (int32_t i = 0; i < command.parameters.count; ++i) {
        const auto* pair = static_cast<const ConfigPair*>(command.parameters.items[i]);
        if (!shown.empty()) shown += ";";
        shown += Str(pair->key) + "=" + Str(pair->value);
    }
    return shown;
}

// Owns the command it receives, so its text is copied out before the command is deleted.
void RecordRun(Command* command) {
    g_Ran.push_back(Shown(*command));
    delete command;
}

// Scripted answers of the boxes, the shell and the dialogs.
std::vector<int32_t> g_BoxAnswers;
int32_t g_PathKind = kPathFile;
// -1 stands for no icon from the shell; in g_ChosenIcon it stands for a chooser that was
// cancelled.
int32_t g_ProgramIcon = -1;
std::vector<std::string> g_Associations;  // one per look-up; "" for none
int32_t g_ChosenIcon = -1;
bool g_DirectoryConfirmed = true;

// Logs the text, the position and every button label, then gives the next scripted answer. Answers
// are used up from the front, one per box.
int32_t AnswerBox(const RcString& text, const RcString* const* buttons, int32_t count, HWND, int32_t x, int32_t y) {
    std::string line = "box " + Str(text) + " @" + std::to_string(x) + "," + std::to_string(y);
    for (int32_t i = 0; i < count; ++i) line += " [" + Str(*buttons[i]) + "]";
    g_Events.push_back(line);
    // With no answer left the result is the number of buttons, which is 1 for a box with a single
    // button.
    if (g_BoxAnswers.empty()) return count;
    const int32_t answer = g_BoxAnswers.front();
    g_BoxAnswers.erase(g_BoxAnswers.begin());
    return answer;
}
// Returns the path unchanged, so the paths in the expectations are those the test passed in.
RcString Unshortened(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}
int32_t ScriptedPathKind(const RcString&) { return g_PathKind; }
// The call is logged before the confirmation is looked at, so a cancelled dialog still leaves its
// line. A confirmed one returns a new command on the path as given, which the receiver has to
// free.
Command* ScriptedDirectoryCommand(const RcString& path, HWND) {
    g_Events.push_back("directory dialog " + Str(path));
    if (!g_DirectoryConfirmed) return nullptr;
    return new Command(kCommandShowDirectory, CommandPath{path}, CommandMode{kNoMode},
                       CommandArguments{SharedEmptyText()});
}
int32_t ScriptedProgramIcon(const RcString& path) {
    g_Events.push_back("program icon " + Str(path));
    return g_ProgramIcon;
}
// Each look-up uses up one entry of g_Associations. An empty string and an exhausted list both
// mean that no program is found.
uintptr_t ScriptedFindExecutable(const RcString& directory, const RcString& name, RcString* program) {
    g_Events.push_back("find " + Str(directory) + " " + Str(name));
    std::string found;
    if (!g_Associations.empty()) {
        found = g_Associations.front();
        g_Associations.erase(g_Associations.begin());
    }
    program->InitCStr(found.c_str());
    // FindExecutable reports success with a value above 32, and 42 is just such a value;
    // SE_ERR_NOASSOC lies below that limit.
    return found.empty() ? SE_ERR_NOASSOC : 42;
}
void ScriptedFileTypes(const RcString& extension, HWND, const RcString& title, int32_t iconId) {
    g_Events.push_back("file types " + Str(extension) + " " + Str(title) + " " + std::to_string(iconId));
}
// Logs the name it was offered and leaves it as it is, so the finished command shows the proposed
// name.
int32_t ScriptedChooser(HWND, const RcString& file, RcString* name, int32_t x, int32_t y) {
    g_Events.push_back("chooser " + Str(file) + " " + Str(*name) + " @" + std::to_string(x) + "," +
                       std::to_string(y));
    return g_ChosenIcon;
}
RcString Described(const RcString& path) { return ConcatCStrStr("Document ", AutoString(GetNamePart(path))); }

class DropCommandsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        LoadPlainCommandDefaults();
        // The entries are matched to the table's fields by position, so their order has to follow
        // the declaration of the services.
        g_DropCommandServices = {RecordRun,          AnswerBox,          Unshortened,      ScriptedPathKind,
                                 ScriptedDirectoryCommand, ScriptedProgramIcon, ScriptedFindExecutable,
                                 ScriptedFileTypes,  ScriptedChooser,    Described};
        // The scripts and logs are globals shared by all tests here, so each test starts from the
        // same state: a plain file, no program, no icon, and a directory dialog that is confirmed.
        g_Events.clear();
        g_Ran.clear();
        g_BoxAnswers.clear();
        g_Associations.clear();
        g_PathKind = kPathFile;
        g_ProgramIcon = -1;
        g_ChosenIcon = -1;
        g_DirectoryConfirmed = true;
    }
    // Undone in the reverse order of SetUp, with the task system going last.
    void TearDown() override {
        ResetDropCommandServices();
        FreeCommandDefaults();
        TaskSystemTest::TearDown();
    }
    // The "T" is a marker: a result that still ends in "|T" kept its arguments, one that ends in
    // "|" lost them.
    static Command* New(int32_t kind) {
        Text arguments("T");
        return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode}, CommandArguments{arguments});
    }
};

// Every kind pointed at a file, a directory, a drive root and a container
// file. Each line: kind path|mode|arguments, with "T" the arguments the
// Command had before.
TEST_F(DropCommandsTest, EveryKindTakesEachItemItsWay) {
    struct Item {
        const char* path;
        int32_t itemKind, mode;
    };
    const Item kFile = {"C:\\DOC\\A.TXT", kItemIsFile, kPathIsFile};
    const Item kDirectory = {"C:\\DOC", kItemIsDirectory, kPathIsDirectory};
    const Item kRoot = {"C:", kItemIsDirectory, kPathIsDriveRoot};
    const Item kContainer = {"C:\\DOC\\A.ZIP", kItemIsFile, kPathIsFile};
    // Some rows differ by item. Kind 5 adds a backslash to a directory or root but not to a file.
    // Kind 6 turns a file into its directory, so "C:\DOC\A.TXT" gives "C:\DOC". Kind 13 does the
    // same for a plain file but enters a container as "A.ZIP:". Kind 7 becomes 29 on a file, and
    // kind 8 becomes 32 on a drive root, both dropping the arguments. Rows with an empty path are
    // commands that take no target and stay untouched.
    const struct {
        int32_t kind;
        const char* file;
        const char* directory;
        const char* root;
        const char* container;
    } cases[] = {
        {0, "0 |-1|T", "0 |-1|T", "0 |-1|T", "0 |-1|T"},
        {1, "1 C:\\DOC\\A.TXT:|1|", "1 C:\\DOC|1|", "1 C:|1|", "1 C:\\DOC\\A.ZIP:|1|"},
        {2, "2 |-1|T", "2 |-1|T", "2 |-1|T", "2 |-1|T"},
        {3, "3 C:\\DOC\\A.TXT|-3|", "3 C:\\DOC|-1|", "3 C:|-2|", "3 C:\\DOC\\A.ZIP|-3|"},
        {4, "4 C:\\DOC\\A.TXT|-3|T", "4 C:\\DOC|-1|T", "4 C:|-2|T", "4 C:\\DOC\\A.ZIP|-3|T"},
        {5, "5 C:\\DOC\\A.TXT|-3|T", "5 C:\\DOC\\|-1|T", "5 C:\\|-2|T", "5 C:\\DOC\\A.ZIP|-3|T"},
        {6, "6 C:\\DOC|-1|T", "6 C:\\DOC|-1|T", "6 C:|-1|T", "6 C:\\DOC|-1|T"},
        {7, "29 C:\\DOC\\A.TXT|-1|", "7 C:\\DOC|-1|T", "7 C:|-2|T", "29 C:\\DOC\\A.ZIP|-1|"},
        {8, "8 C:\\DOC\\A.TXT|-3|T", "8 C:\\DOC|-1|T", "32 C:|-1|", "8 C:\\DOC\\A.ZIP|-3|T"},
        {9, "9 C:\\DOC\\A.TXT|-3|T", "9 C:\\DOC|-1|T", "9 C:|-2|T", "9 C:\\DOC\\A.ZIP|-3|T"},
        {10, "10 C:\\DOC\\A.TXT|-3|T", "10 C:\\DOC|-1|T", "10 C:|-2|T", "10 C:\\DOC\\A.ZIP|-3|T"},
        {11, "11 C:\\DOC\\A.TXT|-3|T", "11 C:\\DOC|-1|T", "11 C:|-2|T", "11 C:\\DOC\\A.ZIP|-3|T"},
        {12, "12 C:\\DOC\\A.TXT|-1|T", "12 C:\\DOC|-1|T", "12 C:|-1|T", "12 C:\\DOC\\A.ZIP|-1|T"},
        {13, "13 C:\\DOC|-1|T", "13 C:\\DOC|-1|T", "13 C:|-1|T", "13 C:\\DOC\\A.ZIP:|-1|T"},
        {14, "14 C:\\DOC\\A.TXT|-3|T", "14 C:\\DOC|-1|T", "14 C:|-2|T", "14 C:\\DOC\\A.ZIP|-3|T"},
        {15, "15 C:\\DOC\\A.TXT|-3|T", "15 C:\\DOC|-1|T", "15 C:|-2|T", "15 C:\\DOC\\A.ZIP|-3|T"},
        {16, "16 C:\\DOC\\A.TXT|-3|T", "16 C:\\DOC\\|-1|T", "16 C:\\|-2|T", "16 C:\\DOC\\A.ZIP|-3|T"},
        {17, "17 |-1|T", "17 |-1|T", "17 |-1|T", "17 |-1|T"},
        {18, "18 |-1|T", "18 |-1|T", "18 |-1|T", "18 |-1|T"},
        {19, "19 |-1|T", "19 |-1|T", "19 |-1|T", "19 |-1|T"},
        {20, "20 |-1|T", "20 |-1|T", "20 |-1|T", "20 |-1|T"},
        {21, "21 C:\\DOC\\A.TXT|-3|T", "21 C:\\DOC\\|-1|T", "21 C:\\|-2|T", "21 C:\\DOC\\A.ZIP|-3|T"},
        {22, "22 C:\\DOC\\A.TXT|-3|T", "22 C:\\DOC\\|-1|T", "22 C:\\|-2|T", "22 C:\\DOC\\A.ZIP|-3|T"},
        {23, "23 C:\\DOC\\A.TXT:|-1|T", "23 C:\\DOC|-1|T", "23 C:|-2|T", "23 C:\\DOC\\A.ZIP:|-1|T"},
        {24, "24 C:\\DOC\\A.TXT|-3|T", "24 C:\\DOC\\|-1|T", "24 C:\\|-2|T", "24 C:\\DOC\\A.ZIP|-3|T"},
        {25, "25 C:\\DOC\\A.TXT|-3|T", "25 C:\\DOC|-1|T", "25 C:|-2|T", "25 C:\\DOC\\A.ZIP|-3|T"},
        {26, "26 C:\\DOC\\A.TXT|-3|T", "26 C:\\DOC|-1|T", "26 C:|-2|T", "26 C:\\DOC\\A.ZIP|-3|T"},
        {27, "27 C:\\DOC\\A.TXT|-3|T", "27 C:\\DOC|-1|T", "27 C:|-2|T", "27 C:\\DOC\\A.ZIP|-3|T"},
        {28, "28 C:\\DOC\\A.TXT|-3|T", "28 C:\\DOC|-1|T", "28 C:|-2|T", "28 C:\\DOC\\A.ZIP|-3|T"},
        {29, "29 |-1|T", "29 |-1|T", "29 |-1|T", "29 |-1|T"},
        {30, "30 |-1|T", "30 |-1|T", "30 |-1|T", "30 |-1|T"},
        {31, "31 |-1|T", "31 |-1|T", "31 |-1|T", "31 |-1|T"},
        {32, "32 |-1|T", "32 |-1|T", "32 |-1|T", "32 |-1|T"},
    };
    // A new command kind stops the build here until it gets its own row.
    static_assert(sizeof(cases) / sizeof(cases[0]) == kCommandKindCount, "one row per kind");
    for (const auto& c : cases) {
        const Item items[] = {kFile, kDirectory, kRoot, kContainer};
        const char* expected[] = {c.file, c.directory, c.root, c.container};
        for (int i = 0; i < 4; ++i) {
            // A fresh command for each item, since setting a target can change the kind, path and
            // arguments and would colour the next result.
            Command* command = New(c.kind);
            Text path(items[i].path);
            command->SetTarget(path.s, items[i].itemKind, items[i].mode);
            EXPECT_EQ(expected[i], Shown(*command)) << "kind " << c.kind << " on " << items[i].path;
            delete command;
        }
    }
}

CountedList* Lines(std::initializer_list<const char*> texts) {
    CountedList* lines = NewCountedList();
    for (const char* text : texts) lines->InsertAt(NewStringFromCStr(text), lines->Count());
    return lines;
}

TEST_F(DropCommandsTest, OnlyEditorAndPrintKeepTextLines) {
    for (int32_t kind = 0; kind < kCommandKindCount; ++kind) {
        Command* command = New(kind);
        CountedList* lines = Lines({"one", "two"});
        // The list is handed over whatever the kind, so the test does not free it in either
        // branch.
        command->SetTextLines(lines);
        if (kind == kCommandEditor || kind == kCommandPrint) {
            EXPECT_EQ(kind == kCommandEditor ? kCommandEditLines : kCommandPrintLines, command->kind);
            // The same pointer, not an equal list: the command keeps the list it was given.
            EXPECT_EQ(lines, command->lines);
            EXPECT_EQ("", Str(command->arguments)) << kind;
        } else {
            EXPECT_EQ(kind, command->kind);
            // A kind that takes no text drops the list and leaves its own kind and arguments as
            // they were.
            EXPECT_EQ(nullptr, command->lines) << kind;
            EXPECT_EQ("T", Str(command->arguments)) << kind;
        }
        delete command;
        // The lines let go are freed by a task of their own.
        YieldTask();
    }
}

// The item only points at the path and does not free it, so the test has to.
DragItem PathItem(int32_t kind, RcString* path, int32_t mode) { return DragItem{path, 0, 0, kind, kNoDropIcon, mode}; }

TEST_F(DropCommandsTest, ACopyTakesTheDroppedPathsAndTheTarget) {
    Text target("D:");
    // Several paths are joined with "|" into the command's path and the target becomes its
    // arguments. The mode comes from the item, so a list that shrinks to one name still runs with
    // -4. When every name is left out, no command runs.
    const struct {
        const char* name;
        int32_t kind;
        std::vector<const char*> paths;
        int32_t mode;
        std::vector<std::string> ran;
    } cases[] = {
        {"a file", kDragFile, {"C:\\A.TXT"}, kPathIsFile, {"3 C:\\A.TXT|-3|D:"}},
        {"a directory", kDragDirectory, {"C:\\DOC"}, kPathIsDirectory, {"3 C:\\DOC|-1|D:"}},
        {"several files", kDragFileList, {"C:\\A.TXT", "C:\\B.TXT", "C:\\DOC"}, kPathIsFileList,
         {"3 C:\\A.TXT|C:\\B.TXT|C:\\DOC|-4|D:"}},
        // A name holding the separator would read as two: it is left out.
        {"a name with the separator", kDragFileList, {"C:\\A|B.TXT", "C:\\B.TXT"}, kPathIsFileList,
         {"3 C:\\B.TXT|-4|D:"}},
        {"only names with the separator", kDragFileList, {"C:\\A|B.TXT"}, kPathIsFileList, {}},
    };
    for (const auto& c : cases) {
        g_Ran.clear();
        DragItem item = PathItem(c.kind, nullptr, c.mode);
        // The kind tells how data is read: a list of strings for kDragFileList, one string for the
        // other two. The clean-up below has to make the same distinction.
        if (c.kind == kDragFileList) {
            CountedList* list = NewCountedList();
            for (const char* path : c.paths) list->InsertAt(NewStringFromCStr(path), list->Count());
            item.data = list;
        } else {
            item.data = NewStringFromCStr(c.paths[0]);
        }
        RunCopyForDrop(&item, target.s);
        EXPECT_EQ(c.ran, g_Ran) << c.name;
        // The item stays the caller's.
        ASSERT_NE(nullptr, item.data);
        if (c.kind == kDragFileList)
            DeleteStringList(static_cast<CountedList*>(item.data));
        else
            DeleteString(static_cast<RcString*>(item.data));
    }
    // An item without data runs nothing. g_Ran is not cleared first; it is already empty because
    // the last row above runs no command.
    DragItem empty = PathItem(kDragFile, nullptr, kPathIsFile);
    RunCopyForDrop(&empty, target.s);
    EXPECT_TRUE(g_Ran.empty());
}

// Holds copies of the text, so the command can be freed before the test looks at the result.
struct MadeCommand {
    bool made;
    std::string shown;  // kind, path, name, icon
    std::string parameters;
};

MadeCommand Make(const char* path) {
    Text text(path);
    // The point 300, 200 is what appears as "@300,200" in the logged boxes and choosers, which
    // shows that the position is passed on.
    Command* command = MakeCommandForFile(text.s, nullptr, 300, 200);
    if (!command) return {false, "", ""};
    MadeCommand made = {true, std::to_string(command->kind) + " " + Str(command->path) + " " + Str(command->name) +
                                  " " + std::to_string(command->iconId),
                        Parameters(*command)};
    delete command;
    return made;
}

// Expected texts come from the same table the code reads, so the tests depend on which entry is
// used and not on its wording.
std::string TextOf(int id) { return Str(GetText(id)); }

// The colon after "A.ZIP" marks a path inside the container. The refusal is a box with one button,
// and the exact event list shows that no look-up or dialog follows.
TEST_F(DropCommandsTest, APathInsideAnArchiveIsRefused) {
    const MadeCommand made = Make("C:\\A.ZIP:\\DOC\\B.TXT");
    EXPECT_FALSE(made.made);
    EXPECT_EQ(std::vector<std::string>({"box " + TextOf(78) + "C:\\A.ZIP:\\DOC\\B.TXT" + TextOf(79) + " @300,200 [" +
                                        TextOf(1) + "]"}),
              g_Events);
}

TEST_F(DropCommandsTest, FoldersAndContainersBecomeDirectoryCommands) {
    g_PathKind = kPathDirectory;
    MadeCommand made = Make("C:\\DOC");
    // The name and icon come after the path, so only the first 8 characters are compared: the
    // kind, a space and "C:\DOC".
    EXPECT_EQ("1 C:\\DOC", made.shown.substr(0, 8));
    g_PathKind = kPathFile;
    made = Make("C:\\DOC\\A.ZIP");
    // The container is still a file to the scripted shell, yet the path gains a colon and goes to
    // the directory dialog. "1 C:\DOC\A.ZIP:" is 15 characters long.
    EXPECT_EQ("1 C:\\DOC\\A.ZIP:", made.shown.substr(0, 15));
    g_DirectoryConfirmed = false;
    // A cancelled dialog gives no command, but its line is still expected in the events below.
    EXPECT_FALSE(Make("C:\\DOC\\B.ZIP").made);
    EXPECT_EQ(std::vector<std::string>({"directory dialog C:\\DOC", "directory dialog C:\\DOC\\A.ZIP:",
                                        "directory dialog C:\\DOC\\B.ZIP:"}),
              g_Events);
}

TEST_F(DropCommandsTest, AProgramIsNamedAfterItselfAndKeepsItsIcon) {
    // This pair is the same for programs and documents, and sits between the directory and the
    // program.
    const std::string runAtOnce = TextOf(60) + "=" + TextOf(83);
    g_ProgramIcon = 10005;
    MadeCommand made = Make("C:\\TOOLS\\MY.EDIT.EXE");
    // The two blanks after 14 surround an empty path: the program's own path is stored as a
    // parameter. Only the last extension is cut from the name, so "MY.EDIT.EXE" gives "MY.EDIT".
    EXPECT_EQ("14  MY.EDIT 10005", made.shown);
    EXPECT_EQ(TextOf(84) + "=C:\\TOOLS;" + runAtOnce + ";" + TextOf(77) + "=C:\\TOOLS\\MY.EDIT.EXE", made.parameters);
    // Without an icon from the shell it takes the plain program icon; the
    // chooser is never shown.
    g_ProgramIcon = -1;
    made = Make("C:\\RUN.BAT");
    EXPECT_EQ("14  RUN " + std::to_string(kPlainProgramIcon), made.shown);
    // There is no "find" line, so a program is not looked up for an association, whether or not
    // the shell has an icon for it.
    EXPECT_EQ(std::vector<std::string>({"program icon C:\\TOOLS\\MY.EDIT.EXE", "program icon C:\\RUN.BAT"}),
              g_Events);
}

TEST_F(DropCommandsTest, ADocumentWithAProgramOffersThatProgramsIcons) {
    // The program found here only supplies the icons: the chooser opens on NOTEPAD.EXE, while the
    // parameters still name the document as what is started.
    g_Associations = {"C:\\WINDOWS\\NOTEPAD.EXE"};
    g_ChosenIcon = 10007;
    const MadeCommand made = Make("C:\\DOC\\A.TXT");
    EXPECT_EQ("14  Document A.TXT 10007", made.shown);
    EXPECT_EQ(TextOf(84) + "=C:\\DOC;" + TextOf(60) + "=" + TextOf(83) + ";" + TextOf(77) + "=C:\\DOC\\A.TXT",
              made.parameters);
    EXPECT_EQ(std::vector<std::string>(
                  {"find C:\\DOC A.TXT", "chooser C:\\WINDOWS\\NOTEPAD.EXE Document A.TXT @300,200"}),
              g_Events);
}

TEST_F(DropCommandsTest, ADocumentWithoutAProgramAsksFirst) {
    // The three buttons stand in this order in the box. Each case's answers name the outcome by
    // constant.
    const std::string question = "box " + TextOf(78) + "C:\\A.XYZ" + TextOf(80) + " @300,200 [" + TextOf(81) + "] [" +
                                 TextOf(82) + "] [" + TextOf(2) + "]";
    // The extension is passed without its dot, and the title and icon are those of the file-types
    // command's defaults.
    const std::string types = "file types XYZ " + Str(CommandDefaults[kCommandFileTypes]->name) + " " +
                              std::to_string(CommandDefaults[kCommandFileTypes]->iconId);
    // In "associated, then found" the first look-up uses up the empty string, so the box appears;
    // after the file-types dialog the second look-up gets VIEW.EXE and the chooser opens on it. In
    // the vain case both look-ups fail, so the box comes twice and the second answer ends the
    // loop. Cancelling the box stops before the chooser, while cancelling the icon choice stops
    // after it; neither gives a command.
    const struct {
        const char* name;
        std::vector<int32_t> answers;
        std::vector<std::string> associations;
        int32_t chosenIcon;
        bool made;
        std::vector<std::string> events;
    } cases[] = {
        {"used as it is", {kAddWithoutAssociation}, {}, 10009, true,
         {"find C:\\ A.XYZ", question, "chooser C:\\A.XYZ Document A.XYZ @300,200"}},
        {"cancelled", {kCancelAssociation}, {}, 10009, false, {"find C:\\ A.XYZ", question}},
        {"associated, then found", {kAssociateNow}, {"", "C:\\VIEW.EXE"}, 10009, true,
         {"find C:\\ A.XYZ", question, types, "find C:\\ A.XYZ", "chooser C:\\VIEW.EXE Document A.XYZ @300,200"}},
        {"associated in vain, then used as it is", {kAssociateNow, kAddWithoutAssociation}, {}, 10009, true,
         {"find C:\\ A.XYZ", question, types, "find C:\\ A.XYZ", question,
          "chooser C:\\A.XYZ Document A.XYZ @300,200"}},
        {"icon choice cancelled", {kAddWithoutAssociation}, {}, -1, false,
         {"find C:\\ A.XYZ", question, "chooser C:\\A.XYZ Document A.XYZ @300,200"}},
    };
    for (const auto& c : cases) {
        g_Events.clear();
        // Scripts are assigned afresh for each case, so answers left over from one cannot reach
        // the next.
        g_BoxAnswers = c.answers;
        g_Associations = c.associations;
        g_ChosenIcon = c.chosenIcon;
        const MadeCommand made = Make("C:\\A.XYZ");
        EXPECT_EQ(c.made, made.made) << c.name;
        EXPECT_EQ(c.events, g_Events) << c.name;
        if (c.made) {
            EXPECT_EQ("14  Document A.XYZ 10009", made.shown) << c.name;
            // The document itself is the program: the system opens it.
            EXPECT_NE(std::string::npos, made.parameters.find(TextOf(77) + "=C:\\A.XYZ")) << c.name;
        }
    }
}

}  // namespace
