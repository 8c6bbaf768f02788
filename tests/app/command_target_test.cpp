// A Command pointed at a dropped or chosen item, kind by kind, and given
// text lines.
#include <gtest/gtest.h>

#include <string>

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "tests/app/command_defaults_support.h"
#include "tests/foundation/tasks/task_system_fixture.h"
#include "tests/support/string_helpers.h"

namespace {

// The command defaults are loaded once the base fixture is up and freed before it goes down, so
// they live only inside its lifetime.
class CommandTargetTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        LoadPlainCommandDefaults();
    }
    void TearDown() override {
        FreeCommandDefaults();
        TaskSystemTest::TearDown();
    }
    // A Command of the kind whose arguments name a copy target.
    static Command* New(int32_t kind) {
        // A recognisable operand: D:\TARGET in the expected text means SetTarget left the
        // arguments alone, and nothing after the last bar means it dropped them.
        Text arguments("D:\\TARGET");
        return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode}, CommandArguments{arguments});
    }
    // Puts the four fields into one string, so a mismatch shows them together. "3 C:\A.TXT|-3|"
    // reads as kind 3, that path, mode -3 and no arguments.
    static std::string Shown(const Command& command) {
        return std::to_string(command.kind) + " " + Str(command.path) + "|" + std::to_string(command.mode) + "|" +
               Str(command.arguments);
    }
};

// SetTarget may change the kind, path and mode as well as drop the arguments. Update Directory
// given the file C:\DOC\A.TXT ends up on its parent C:\DOC with mode -1, while Show Directory
// given C:\A.ZIP gets a trailing colon, which names the container's root.
TEST_F(CommandTargetTest, EachKindTakesTheItemItsWay) {
    constexpr int32_t kFile = kItemIsFile, kDirectory = kItemIsDirectory;
    const struct {
        int32_t kind;
        const char* path;
        // The rows pass -1 for a plain directory, -2 for a drive root and -3 for a file. Copy
        // keeps the -3 it is given, while File Types on the same file ends with -1.
        int32_t itemKind, mode;
        const char* expected;
    } cases[] = {
        {kCommandShowDirectory, "C:\\DOC", kDirectory, -1, "1 C:\\DOC|1|"},
        {kCommandShowDirectory, "C:\\A.ZIP", kFile, -3, "1 C:\\A.ZIP:|1|"},
        {kCommandCopy, "C:\\A.TXT", kFile, -3, "3 C:\\A.TXT|-3|"},
        {kCommandEditor, "C:\\DOC", kDirectory, -1, "5 C:\\DOC\\|-1|D:\\TARGET"},
        {kCommandEditor, "C:\\", kDirectory, -2, "5 C:\\|-2|D:\\TARGET"},
        {21, "C:\\A.ZIP", kFile, -3, "21 C:\\A.ZIP|-3|D:\\TARGET"},
        {4, "C:\\A.TXT", kFile, -3, "4 C:\\A.TXT|-3|D:\\TARGET"},
        {kCommandUpdateDirectory, "C:\\DOC\\A.TXT", kFile, -3, "6 C:\\DOC|-1|D:\\TARGET"},
        {kCommandUpdateDirectory, "C:\\DOC", kDirectory, -1, "6 C:\\DOC|-1|D:\\TARGET"},
        // Viewer on a file is the viewer window, without the operands.
        {kCommandViewer, "C:\\A.TXT", kFile, -3, "29 C:\\A.TXT|-1|"},
        {kCommandViewer, "C:\\DOC", kDirectory, -1, "7 C:\\DOC|-1|D:\\TARGET"},
        // Rename on a drive root changes the label.
        {kCommandRename, "C:\\", kDirectory, -2, "32 C:\\|-1|"},
        {kCommandRename, "C:\\A.TXT", kFile, -3, "8 C:\\A.TXT|-3|D:\\TARGET"},
        {kCommandFileTypes, "C:\\A.TXT", kFile, -3, "12 C:\\A.TXT|-1|D:\\TARGET"},
        // Create Directory: in a container's root, beside any other file.
        {13, "C:\\A.ZIP", kFile, -3, "13 C:\\A.ZIP:|-1|D:\\TARGET"},
        {13, "C:\\DOC\\A.TXT", kFile, -3, "13 C:\\DOC|-1|D:\\TARGET"},
        {13, "C:\\DOC", kDirectory, -1, "13 C:\\DOC|-1|D:\\TARGET"},
        {23, "C:\\A.ZIP", kFile, -3, "23 C:\\A.ZIP:|-1|D:\\TARGET"},
        {23, "C:\\", kDirectory, -2, "23 C:\\|-2|D:\\TARGET"},
        {kCommandSettings, "C:\\A.TXT", kFile, -3, "17 |-1|D:\\TARGET"},
        {kCommandSeparator, "C:\\A.TXT", kFile, -3, "0 |-1|D:\\TARGET"},
    };
    for (const auto& c : cases) {
        // SetTarget can turn the kind into another one, so a used Command would not do for the
        // next row.
        Command* command = New(c.kind);
        Text path(c.path);
        command->SetTarget(path, c.itemKind, c.mode);
        EXPECT_EQ(c.expected, Shown(*command)) << c.kind << " " << c.path;
        delete command;
    }
}

// The list goes to the caller, and the tests hand it on to SetTextLines without freeing it.
CountedList* TwoLines() {
    CountedList* lines = NewCountedList();
    lines->InsertAt(NewStringFromCStr("one"), 0);
    lines->InsertAt(NewStringFromCStr("two"), 1);
    return lines;
}

// Editor and Print turn into their line-taking kinds and lose the arguments. Copy and Viewer keep
// both kind and arguments, and their lines pointer stays null.
TEST_F(CommandTargetTest, EditorAndPrintTakeLinesAndOthersLetThemGo) {
    const struct {
        int32_t kind, expectedKind;
        bool keepsLines;
    } cases[] = {
        {kCommandEditor, kCommandEditLines, true},
        {kCommandPrint, kCommandPrintLines, true},
        {kCommandCopy, kCommandCopy, false},
        {kCommandViewer, kCommandViewer, false},
    };
    for (const auto& c : cases) {
        Command* command = New(c.kind);
        command->SetTextLines(TwoLines());
        EXPECT_EQ(c.expectedKind, command->kind) << c.kind;
        // Must stop the test on a mismatch, because the branch below reads through the lines
        // pointer.
        ASSERT_EQ(c.keepsLines, command->lines != nullptr) << c.kind;
        if (c.keepsLines) {
            EXPECT_EQ(2, command->lines->Count());
            EXPECT_EQ("", Str(command->arguments)) << c.kind;
        } else {
            EXPECT_EQ("D:\\TARGET", Str(command->arguments)) << c.kind;
        }
        delete command;
        // The lines let go are freed by a task of their own.
        YieldTask();
    }
}

}  // namespace
