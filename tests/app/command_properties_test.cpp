// The command property editor: what each kind opens (the option dialogs
// that are no part of it are reached through the runner's entries, here
// recorded), when the result says "changed", the reset of a Command that
// became a copy of its defaults, Exit's question, the directory-command
// dialog working on a copy with its list following the sets other dialogs
// save and delete, and the name dialogs' refusals.
#include "tests/menus/dialog_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/dialogs/command_property_editor.h"
#include "app/dialogs/directory_command_dialog.h"
#include "app/dialogs/entry_dialogs.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// One recorded call of a target. The operands are copied into plain strings so that they can be
// compared after the edit has returned; of the owner only its presence is kept.
struct TargetCall {
    std::string target;
    int32_t kind;
    std::string path;
    int32_t mode;
    std::string section;
    bool owner;
    std::string title;
};
std::vector<TargetCall> g_Calls;
// What an accepting option dialog writes into the section, or nothing.
std::string g_WriteKey, g_WriteValue;

// Records the call first and then plays the part of the user. With g_WriteKey empty nothing is
// written, as when a dialog is cancelled; otherwise the section ends up with just that one pair.
void Note(const char* target, const CommandOperands& o) {
    g_Calls.push_back({target, o.kind, Str(o.path), o.mode, Str(o.section), o.owner != nullptr, Str(o.title)});
    if (g_WriteKey.empty()) return;
    // An accepting dialog writes its whole options anew.
    CreateConfigSection(o.section);
    WriteConfigString(o.section, Text(g_WriteKey), Text(g_WriteValue));
}

// Each recorder notes the name of its own field through the # operator, so the target names
// expected in the tests are the field names. The reset comes first, otherwise it would drop the
// recorders again.
void RecordTargets() {
    ResetCommandTargets();
#define VEL_RECORD(field) g_CommandTargets.field = [](const CommandOperands& o) { Note(#field, o); }
    VEL_RECORD(deleteDialog);
    VEL_RECORD(viewFileDialog);
    VEL_RECORD(renameDialog);
    VEL_RECORD(attributesDialog);
    VEL_RECORD(dateTimeDialog);
    VEL_RECORD(printFilesDialog);
    VEL_RECORD(runProgramDialog);
    VEL_RECORD(formatDialog);
    VEL_RECORD(diskCopyDialog);
    VEL_RECORD(spanZipDialog);
    VEL_RECORD(joinZipDialog);
    VEL_RECORD(findFilesDialog);
    VEL_RECORD(compareDialog);
    VEL_RECORD(optionsDialog);
#undef VEL_RECORD
    // This target takes two more operands than the others, so the macro does not fit it; the copy
    // target and the move flag are not recorded here.
    g_CommandTargets.copyDialog = [](const CommandOperands& o, const RcString&, bool) { Note("copyDialog", o); };
}

Command* New(int32_t kind, const std::string& path = "", int32_t mode = kNoMode) {
    Text pathText(path), none("");
    return new Command(kind, CommandPath{pathText}, CommandMode{mode}, CommandArguments{none});
}

// The window an edit runs for, whose lock the editing task holds.
class OwnerWindow : public WindowBase {
public:
    // The x position lets a test with several edits set their owner windows apart.
    explicit OwnerWindow(int32_t x = 600)
        : WindowBase(x, 20, 120, 60, nullptr, 0, kIconDialog, kNoHelpContext, -1) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};

// Shared between a test and its editing task, so it has to outlive the task. The flag done is set
// last: once it is true, result is valid.
struct Edit {
    Command* command = nullptr;
    WindowSerialId owner = kNoWindow;
    int32_t result = 0;
    bool done = false;
};

// Body of the editing task. The owner stays locked for the whole edit and is unlocked by serial
// afterwards; when there is no owner, or the lock yields no window, the edit runs without one and
// nothing is unlocked.
void EditTask(void* argument) {
    Edit& edit = *static_cast<Edit*>(argument);
    WindowBase* owner = edit.owner == kNoWindow ? nullptr : LockWindowBySerial(edit.owner);
    edit.result = EditCommandProperties(owner, *edit.command);
    if (owner) UnlockWindowBySerial(edit.owner);
    edit.done = true;
}

class CommandPropertiesTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        // The built-in defaults, as at a start without configuration.
        g_NoStoredConfig = 1;
        // The store is created and the flag set before this call, so the load already finds both.
        LoadCommandDefaults();
        CreateFileWindowList();
        CreateSettingsSetRing();
        g_Calls.clear();
        // Clearing the key is enough to switch the writing off, since Note looks at the value only
        // when the key is not empty.
        g_WriteKey.clear();
        RecordTargets();
    }
    void TearDown() override {
        // The base is torn down while the defaults, the set ring and the store still exist, so
        // whatever it ends can still reach them. They are freed only after that.
        DialogTest::TearDown();
        for (Command*& entry : CommandDefaults) {
            delete entry;
            entry = nullptr;
        }
        DestroySettingsSetRing();
        DestroyFileWindowList();
        FreeConfigStore();
        g_NoStoredConfig = 0;
        ResetCommandTargets();
        ResetPropertyEditorTargets();
        // This lookup is a global hook like the targets above; it goes back to the one that works
        // by the texts, so no replacement reaches the next test.
        g_FindBuiltinMenuName = FindBuiltinMenuNameByTexts;
    }

    // Runs the edit in a task of its own, as the palette does, over an
    // owner window; returns once the task waits or is done.
    Edit* Start(Command* command, int32_t ownerX = 600) {
        // The vector holds pointers, so when it grows the Edit objects stay where the running
        // tasks expect them.
        edits_.push_back(new Edit);
        Edit* edit = edits_.back();
        edit->command = command;
        edit->owner = (new OwnerWindow(ownerX))->GetId();
        CreateTask(EditTask, edit, kTaskOrdinary);
        Settle();
        return edit;
    }
    // The cast is unchecked: the window has to be a directory command dialog, found by its title.
    static std::vector<std::string> ListOf(WindowBase* window) {
        auto* dialog = static_cast<DirectoryCommandDialog*>(window);
        std::vector<std::string> names;
        for (int32_t i = 0; i < dialog->SetListCount(); ++i) names.push_back(Str(AutoString(dialog->SetListName(i))));
        return names;
    }
    // Meant for a dialog with a chosen set. Where the set is gone, SelectedSet gives -1, and the
    // test compares that number directly.
    static std::string Selected(WindowBase* window) {
        auto* dialog = static_cast<DirectoryCommandDialog*>(window);
        return Str(AutoString(dialog->SetListName(dialog->SelectedSet())));
    }

    // Called from the destructor, which the test framework runs after TearDown, so a task that
    // ends only during TearDown can still write to its Edit.
    void Release() {
        for (Edit* edit : edits_) delete edit;
        edits_.clear();
    }
    ~CommandPropertiesTest() override { Release(); }

    std::vector<Edit*> edits_;
};

// Runs one edit for each row and compares the recorded operands. Kinds with an empty target name
// have no dialog, and their edit has to end as unchanged without any call.
TEST_F(CommandPropertiesTest, EachKindReachesItsDialogWithTheCommandsSection) {
    const struct {
        int32_t kind;
        const char* target;  // empty: no dialog
        int32_t mode;
    } cases[] = {
        {3, "copyDialog", -1},      {4, "deleteDialog", -1},     {7, "viewFileDialog", -1},
        {8, "renameDialog", -1},    {9, "attributesDialog", -1}, {10, "dateTimeDialog", -1},
        {11, "printFilesDialog", -1}, {14, "runProgramDialog", -3}, {15, "formatDialog", -1},
        {16, "diskCopyDialog", -1}, {21, "spanZipDialog", -1},   {22, "joinZipDialog", -1},
        {23, "findFilesDialog", -1}, {26, "compareDialog", -1},  {0, "", 0},
        {2, "", 0},                 {17, "", 0},                 {20, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_Calls.clear();
        // The path and mode 5 are there to be noticed: no row expects them, so a dialog that
        // received the Command's own operands instead of the options alone would fail the
        // comparison.
        Command* command = New(c.kind, "C:\\OPERAND", 5);
        Edit* edit = Start(command);
        // The recorder returns at once, so the task is already done when Start comes back.
        ASSERT_TRUE(edit->done);
        EXPECT_EQ(kPropertiesUnchanged, edit->result);
        if (c.target[0] == '\0') {
            EXPECT_TRUE(g_Calls.empty());
        } else {
            ASSERT_EQ(1u, g_Calls.size());
            const TargetCall& call = g_Calls[0];
            EXPECT_EQ(c.target, call.target);
            EXPECT_EQ(c.kind, call.kind);
            EXPECT_EQ("", call.path) << "options only, no operand";
            EXPECT_EQ(c.mode, call.mode);
            // The name is made from the Command's own parameters, which shows that the dialog
            // works on this Command and not on the defaults of its kind.
            EXPECT_EQ(Str(AutoString(MakeAnonymousSectionName(&command->parameters))), call.section);
            EXPECT_TRUE(call.owner);
            EXPECT_EQ("Properties of " + Str(command->name), call.title);
        }
        EXPECT_EQ("C:\\OPERAND", Str(command->path));
        // The recorder wrote nothing here, so the Command must still stand for the defaults of its
        // kind.
        EXPECT_TRUE(command->HoldsMarker());
        delete command;
    }
}

TEST_F(CommandPropertiesTest, AcceptedOptionsChangeTheCommandAndACopyOfTheDefaultsBecomesTheMarker) {
    // A dialog that accepts options writes them into the Command's section.
    g_WriteKey = "Confirm";
    g_WriteValue = "0";
    Command* command = New(4);
    Edit* edit = Start(command);
    ASSERT_TRUE(edit->done);
    EXPECT_EQ(kPropertiesChanged, edit->result);
    EXPECT_FALSE(command->HoldsMarker());
    const RcString* value = FindConfigValue(AutoString(MakeAnonymousSectionName(&command->parameters)),
                                            Text("Confirm"));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("0", Str(*value));

    // The same options stored as the kind's defaults: accepting them leaves
    // the marker pair only, and that is a change.
    Command*& defaults = CommandDefaults[4];
    // Removes the marker from the defaults first, so that they hold exactly the pair the recorder
    // writes, Confirm=0. The edit of the second Command then ends with options equal to the
    // defaults, and they are folded back into the marker.
    ClearConfigPairVector(&defaults->parameters);
    SetConfigPair(&defaults->parameters, Text("Confirm"), Text("0"));
    Command* marked = New(4);
    // Without this check the marker found after the edit could not be told from one that was never
    // replaced, or from a Command that began with options of its own.
    ASSERT_TRUE(marked->HoldsMarker());
    edit = Start(marked);
    ASSERT_TRUE(edit->done);
    // The marker is there before and after, yet the edit counts as changed, because the dialog did
    // write options in between.
    EXPECT_EQ(kPropertiesChanged, edit->result);
    EXPECT_TRUE(marked->HoldsMarker());
    delete command;
    delete marked;
}

// Covers both modes with both answers. Yes always leads to kExitSaving and No to kExitAsking, and
// the result is changed only when that differs from the mode before: asking answered with Yes is a
// change, saving answered with Yes is not.
TEST_F(CommandPropertiesTest, ExitsQuestionSetsItsMode) {
    const struct {
        int32_t before;
        int answer;  // 1 Yes, 2 No
        int32_t after;
        int32_t result;
    } cases[] = {{kExitAsking, 1, kExitSaving, kPropertiesChanged},
                 {kExitSaving, 1, kExitSaving, kPropertiesUnchanged},
                 {kExitSaving, 2, kExitAsking, kPropertiesChanged},
                 {kExitAsking, 2, kExitAsking, kPropertiesUnchanged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " answered " << c.answer);
        Command* command = New(kCommandExit, "", c.before);
        // The answer has to be queued before the edit starts, because the question comes up while
        // Start lets the task run.
        Questions().Expect(QuestionKind::Confirm, kTextExitSavesQuestion, c.answer);
        Edit* edit = Start(command);
        ASSERT_TRUE(edit->done);
        EXPECT_EQ(c.result, edit->result);
        EXPECT_EQ(c.after, command->mode);
        delete command;
    }
}

TEST_F(CommandPropertiesTest, CancellingTheDirectoryDialogLeavesTheCommandUnchanged) {
    // A set is a section named after its family and the set, here MultiDirectories and Mine. Mode
    // 2 lists that family, and Default is listed although no section for it was made.
    CreateConfigSection(Text("MultiDirectories Mine"));
    Command* command = New(kCommandShowDirectory, "C:\\WORK", 2);
    command->setName.Assign(Text("Mine"));
    Edit* edit = Start(command);
    WindowBase* dialog = WindowTitled("Directory Command");
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(edit->done);
    EXPECT_EQ((std::vector<std::string>{"Default", "Mine"}), ListOf(dialog));
    EXPECT_EQ("Mine", Selected(dialog));
    // The type boxes have the id mode + 1: mode 2 checks box 3, and further down mode 1 checks box
    // 2 and mode 3 checks box 4.
    EXPECT_EQ(1, dialog->GetCheckById(3));

    // The type boxes act as one choice; the list follows the type.
    Send(dialog, ControlEvent{0, 0, 4, 1});
    EXPECT_EQ(0, dialog->GetCheckById(3));
    EXPECT_EQ(1, dialog->GetCheckById(4));
    EXPECT_EQ(std::vector<std::string>{"Default"}, ListOf(dialog));
    EXPECT_EQ("Default", Selected(dialog));
    // Imitates a click on the box that is already checked: its state is cleared first and the
    // event sent after, so the dialog itself has to set the check again.
    dialog->SetCheckById(4, 0);
    Send(dialog, ControlEvent{0, 0, 4, 0});
    EXPECT_EQ(1, dialog->GetCheckById(4)) << "the checked box stays checked";

    Send(dialog, ControlEvent{0, 0, kDirectoryCancelId, kActionClick});
    ASSERT_TRUE(edit->done);
    EXPECT_EQ(kPropertiesUnchanged, edit->result);
    EXPECT_EQ("C:\\WORK", Str(command->path));
    // The dialog showed the type of box 4 when it was cancelled, but the Command keeps mode 2 and
    // its set, since the choices never reached it.
    EXPECT_EQ(2, command->mode);
    EXPECT_EQ("Mine", Str(command->setName));
    delete command;
}

// The set naming dialog of the directory family over a directory dialog,
// as a set dialog of that family opens it, in a task that holds the
// dialog's lock.
void NameSetTask(void* argument) {
    auto* window = static_cast<WindowBase*>(argument);
    // The serial is kept because the pointer alone cannot tell whether the window still exists
    // once the naming dialog has run.
    const WindowSerialId serial = window->GetId();
    if (LockWindowBySerial(serial) != window) return;
    SetNameDialog::Run(Text("Directories"), Text("Named set"), Text("Default"), window, nullptr);
    // Run returns only after the naming dialog has closed, and the window below may have gone by
    // then. It is looked up again, and unlocked only if the serial still leads to the same window.
    if (FindWindowBySerial(serial) == window) UnlockWindowBySerial(serial);
}

TEST_F(CommandPropertiesTest, TwoDirectoryDialogsShareTheSetsSavedAndDeletedInEither) {
    CreateConfigSection(Text("Directories Base"));
    Command* first = New(kCommandShowDirectory, "C:\\", 1);
    first->setName.Assign(Text("Base"));
    // Without a set name this Command starts with Default chosen, unlike the first one with Base,
    // so a list that loses its choice shows up in either dialog.
    Command* second = New(kCommandShowDirectory, "C:\\", 1);
    Command* tree = New(kCommandShowDirectory, "C:\\", 3);
    Edit* firstEdit = Start(first, 100);
    // Taken while only one such dialog is open. The later ones bear the same title, so they have
    // to be told apart by their type boxes.
    WindowBase* one = WindowTitled("Directory Command");
    Edit* secondEdit = Start(second, 300);
    Edit* treeEdit = Start(tree, 500);
    std::vector<WindowBase*> dialogs;
    // The window list is a ring whose head carries no window; the walk ends when it comes back to
    // the head.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        if (Str(link->window->GetTitle()) == "Directory Command") dialogs.push_back(link->window);
    }
    ASSERT_EQ(3u, dialogs.size());
    WindowBase* two = nullptr;
    WindowBase* three = nullptr;
    for (WindowBase* dialog : dialogs) {
        if (dialog == one) continue;
        if (dialog->GetCheckById(2)) two = dialog;
        if (dialog->GetCheckById(4)) three = dialog;
    }
    ASSERT_NE(nullptr, two);
    ASSERT_NE(nullptr, three);

    // Saved through a naming dialog over the first dialog: the first and
    // the second list it and keep their choices, the tree dialog does not.
    CreateTask(NameSetTask, one, kTaskOrdinary);
    Settle();
    WindowBase* naming = WindowTitled("Named set");
    ASSERT_NE(nullptr, naming);
    Type(naming, kSetNameFieldId, "Wide");
    Click(naming, kSetSaveButtonId);
    EXPECT_EQ(nullptr, WindowTitled("Named set"));
    EXPECT_EQ((std::vector<std::string>{"Base", "Default", "Wide"}), ListOf(one));
    EXPECT_EQ("Base", Selected(one));
    EXPECT_EQ((std::vector<std::string>{"Base", "Default", "Wide"}), ListOf(two));
    EXPECT_EQ("Default", Selected(two));
    EXPECT_EQ(std::vector<std::string>{"Default"}, ListOf(three));
    EXPECT_NE(nullptr, FindNamedConfigSection(Text("Directories Wide")));

    // The first dialog chooses the new set; deleted through a naming
    // dialog over the second: gone from both lists.
    auto* choice = static_cast<NativeComboBox*>(one->FindControlById(kDirectorySetListId));
    ASSERT_NE(nullptr, choice);
    // Index 2 of Base, Default, Wide is the new set, so the set deleted next is the one this
    // dialog has chosen.
    choice->SetCurSel(2);
    EXPECT_EQ("Wide", Selected(one));
    CreateTask(NameSetTask, two, kTaskOrdinary);
    Settle();
    naming = WindowTitled("Named set");
    ASSERT_NE(nullptr, naming);
    auto* list = static_cast<ListBox*>(naming->FindControlById(kSetListId));
    ASSERT_NE(nullptr, list);
    // The rows of the naming dialog are counted apart from the set list above: the set deleted
    // from row 1 here is Wide, which stood at index 2 there.
    list->SetCurrent(1, false);
    // Queued before the key event, since the question is asked while the event is handled.
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 1);
    Send(naming, ControlEvent{0, 1, kSetListId, kKeyDelete + kKeyEventCode});
    EXPECT_EQ(nullptr, FindNamedConfigSection(Text("Directories Wide")));
    EXPECT_EQ((std::vector<std::string>{"Base", "Default"}), ListOf(one));
    EXPECT_EQ((std::vector<std::string>{"Base", "Default"}), ListOf(two));
    // The choice does not fall back to Default when its set is deleted, which is why OK is refused
    // below until another set is chosen.
    EXPECT_EQ(-1, static_cast<DirectoryCommandDialog*>(one)->SelectedSet()) << "its set is gone";
    Click(naming, kSetCloseButtonId);

    // OK without a set is refused; the others cancel.
    Questions().Expect(QuestionKind::Message, kTextNoSetChosen, 1);
    Click(one, kDirectoryOkId);
    EXPECT_FALSE(firstEdit->done);
    Click(one, kDirectoryCancelId);
    Click(two, kDirectoryCancelId);
    Click(three, kDirectoryCancelId);
    EXPECT_TRUE(firstEdit->done && secondEdit->done && treeEdit->done);
    // Choosing Wide and losing it again left no trace in the Command, as the dialog was cancelled.
    EXPECT_EQ("Base", Str(first->setName));
    delete first;
    delete second;
    delete tree;
}

// Lives on the test's stack, so every row of the test has to bring its dialog to an end before the
// object goes out of scope.
struct NameRun {
    bool menu = false;
    std::string given;
    std::string result;
    bool done = false;
};

// The name goes in and comes out through the same string. The result is copied before the string
// is released, and done is set last so that a test never reads half a result.
void NameTask(void* argument) {
    NameRun& run = *static_cast<NameRun*>(argument);
    RcString name;
    name.InitBuffer(run.given.data(), int32_t(run.given.size()));
    if (run.menu) {
        MenuNameDialog::Run(&name, nullptr);
    } else {
        NameEntryDialog::Run(&name, Text("Folder"), nullptr);
    }
    run.result = Str(name);
    name.Release();
    run.done = true;
}

TEST_F(CommandPropertiesTest, NameDialogsRefuseLongEmptyAndBuiltInNames) {
    const std::string long64(64, 'n');
    // The limit is 64 characters: 64 are taken and 65 refused. Blanks around a name are cut off.
    // An empty name is refused only for a menu, and built-in menu names are compared with their
    // case, so "main menu" passes where "Main Menu" does not.
    const struct {
        bool menu;
        std::string typed;
        int message;  // 0: accepted
        std::string accepted;
    } cases[] = {
        {false, long64, 0, long64},
        {false, long64 + "n", kTextNameTooLong, ""},
        {false, "  Tools  ", 0, "Tools"},
        {false, "", 0, ""},
        {true, "", kTextMenuNameEmpty, ""},
        {true, "Main Menu", kTextBuiltinMenuStart, ""},
        {true, "Files", kTextBuiltinMenuStart, ""},
        {true, "main menu", 0, "main menu"},
        {true, long64 + "n", kTextNameTooLong, ""},
        {true, "My Menu", 0, "My Menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.menu ? "menu " : "name ") << "[" << c.typed << "]");
        NameRun run;
        run.menu = c.menu;
        CreateTask(NameTask, &run, kTaskOrdinary);
        Settle();
        WindowBase* dialog = WindowTitled(c.menu ? "Menu Name" : "Name of Folder");
        ASSERT_NE(nullptr, dialog);
        Type(dialog, kEntryFieldId, c.typed);
        // Only a refusal brings a message, and it has to be expected before the click that causes
        // it.
        if (c.message != 0) Questions().Expect(QuestionKind::Message, c.message, 1);
        Click(dialog, kEntryOkId);
        if (c.message == kTextBuiltinMenuStart) {
            EXPECT_EQ("The name \"" + c.typed + "\" belongs to a built-in menu. Choose another name.",
                      Questions().Recorded().back().text);
        }
        if (c.message != 0) {
            // A refusal must leave the very same dialog open, so that the user can correct the
            // name; the test then leaves it by Cancel.
            ASSERT_EQ(dialog, WindowTitled(c.menu ? "Menu Name" : "Name of Folder")) << "the dialog stays";
            Click(dialog, kEntryCancelId);
            EXPECT_TRUE(run.done);
            // A single blank cannot be mistaken for a typed name, because accepted names lose
            // their outer blanks, and an empty result is already taken by the accepted empty name.
            EXPECT_EQ(" ", run.result) << "the cancel marker";
        } else {
            EXPECT_TRUE(run.done);
            EXPECT_EQ(c.accepted, run.result);
        }
    }
}

}  // namespace
