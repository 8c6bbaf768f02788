// The run-program dialog run as the command runner runs it, in a task of
// its own, while the test plays the user's buttons, drops and answers. The
// shell's start is recorded instead of made (SetShellExecuteForTesting);
// the program, the items and the archives are real files on the build
// drive W:.
#include "app/run/run_program_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/programs/shell_start.h"
#include "app/startup/program_paths.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "tests/app/run/run_test_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/control.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/fields/edit_field.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextRun = 1017;
constexpr int kTextNoUsableItems = 1019;
constexpr int kTextForAllQuestion = 1026;
constexpr int kTextInvalidDirectory = 1029;
constexpr int kTextInvalidProgram = 1030;
constexpr int32_t kFirstBoxButton = 1;
constexpr int32_t kLastBoxButton = 0;
const char kTitle[] = "Run";

struct StartCall {
    std::string verb, file, parameters, directory, currentDirectory;
    int show;
};
std::mutex g_StartsLock;
std::vector<StartCall> g_Starts;
bool g_StartSucceeds = true;

std::string Or(const char* text) { return text ? text : ""; }

// The shell's start as seen on its thread: what it was given and the
// process's current directory at that moment.
BOOL WINAPI RecordStart(SHELLEXECUTEINFOA* info) {
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    {
        std::lock_guard<std::mutex> hold(g_StartsLock);
        g_Starts.push_back({Or(info->lpVerb), Or(info->lpFile), Or(info->lpParameters), Or(info->lpDirectory),
                            current, info->nShow});
    }
    info->hProcess = nullptr;
    if (g_StartSucceeds) return TRUE;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

std::vector<StartCall> Starts() {
    std::lock_guard<std::mutex> hold(g_StartsLock);
    return g_Starts;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(toupper(c)); });
    return text;
}

std::string CurrentDirectory() {
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, current);
    return current;
}

std::string TextOf(int id) { return Str(GetText(id)); }
// A label as a button shows it, without its accelerator mark.
std::string Unmarked(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\b'), text.end());
    return text;
}
std::string Flat(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// The options a test gives its dialog.
struct RunOptions {
    std::string flags = "FFFFFFFFF";
    std::string program;
    std::string directory;
    std::vector<std::string> parameters;
    std::string verb;
};

// One dialog as the command runner opens it: in a task, which ends when
// the dialog waits for the user or has run.
struct DialogRun {
    std::string section;
    std::string operandText;
    int32_t mode = kPathIsFile;
    std::vector<std::string> operands;
    bool withList = false;
    WindowSerialId id = kNoWindow;
    bool done = false;
};

void RunDialogTask(void* argument) {
    auto* run = static_cast<DialogRun*>(argument);
    RunProgramDialog* dialog = RunProgramDialog::NewForCommand(Text(run->section), Text(kTitle), kIconDialog);
    run->id = dialog->GetId();
    if (run->withList) {
        CountedList* list = NewCountedList();
        for (const std::string& path : run->operands) list->InsertAt(NewStringFromCStr(path.c_str()), list->Count());
        dialog->StartWithOperands(list, true);
    } else {
        dialog->Start(Text(run->operandText), run->mode);
    }
    SetTaskError(kErrNone);
    run->done = true;
}

// A button of the dialog pressed: the handler runs in a task, as the input
// loop runs it.
struct PressRun {
    WindowSerialId window;
    ControlEvent event;
    bool done;
};

void PressTask(void* argument) {
    auto* press = static_cast<PressRun*>(argument);
    if (WindowBase* window = LockWindowBySerial(press->window)) {
        window->OnEvent(press->event);
        UnlockWindowBySerial(press->window);
    }
    SetTaskError(kErrNone);
    press->done = true;
}

// A window whose options section the dialog edits as its modal child.
class OwnerWindow : public WindowBase {
public:
    OwnerWindow() : WindowBase(40, 40, 160, 80, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }
};

struct EditRun {
    WindowSerialId owner;
    bool done;
};

// What the property editor does: the owner locked, the kind's entry with
// the owner, back when the dialog has closed.
void EditTask(void* argument) {
    auto* edit = static_cast<EditRun*>(argument);
    WindowBase* owner = LockWindowBySerial(edit->owner);
    const Text section("Saved");
    const Text title(kTitle);
    const CommandOperands operands = {14, SharedEmptyText(), -3, section, owner, title, kIconDialog};
    OpenRunProgramDialog(operands);
    UnlockWindowBySerial(edit->owner);
    SetTaskError(kErrNone);
    edit->done = true;
}

class RunDialogTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        scratch = "W:\\rundlg-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        for (const char* folder : {"\\HOME", "\\TMP", "\\D", "\\WORK"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr));
        ProgramDirectory.Assign(Text(scratch + "\\HOME"));
        TempDirectory.Assign(Text(scratch + "\\TMP"));
        SetTempDirectoryPath(Text(scratch + "\\TMP"));
        tool = scratch + "\\TOOL.EXE";
        ASSERT_TRUE(CopyOfThisProgram(tool));
        {
            std::lock_guard<std::mutex> hold(g_StartsLock);
            g_Starts.clear();
        }
        g_StartSucceeds = true;
        SetShellExecuteForTesting(RecordStart);
    }
    void TearDown() override {
        for (int round = 0; round < 20; ++round) {
            if (WindowBase* box = OpenBox()) {
                Answer(box, kLastBoxButton);
                continue;
            }
            bool open = false;
            for (DialogRun* run : runs) {
                if (FindWindowBySerial(run->id) && run->done) {
                    Press(run->id, kRunCancelButton);
                    open = true;
                }
            }
            if (!open) break;
        }
        EXPECT_TRUE(SettleUntil([&] {
            for (DialogRun* run : runs)
                if (!run->done) return false;
            for (PressRun* press : presses)
                if (!press->done) return false;
            return true;
        }));
        for (DialogRun* run : runs) delete run;
        for (PressRun* press : presses) delete press;
        SetShellExecuteForTesting(nullptr);
        SetCurrentDirectoryA("W:\\");
        StopFileWindowEnvironment();
        ProgramDirectory.Assign(SharedEmptyText());
        TempDirectory.Assign(SharedEmptyText());
        RemoveHostTree(scratch);
        ScriptedLoopTest::TearDown();
    }

    void WriteOptions(const std::string& name, const RunOptions& options) {
        Text section(name);
        CreateConfigSection(section);
        const auto put = [&](int key, const std::string& value) {
            if (!value.empty()) WriteConfigString(section, GetText(key), Text(value));
        };
        put(60, options.flags);
        put(77, options.program);
        put(84, options.directory);
        for (size_t i = 0; i < options.parameters.size(); ++i) put(1021 + int(i), options.parameters[i]);
        put(1025, options.verb);
    }

    // The dialog opened on the operand text and mode, or with its list
    // of operands made already.
    DialogRun* Open(const RunOptions& options, const std::string& operandText, int32_t mode) {
        DialogRun run;
        run.operandText = operandText;
        run.mode = mode;
        return Begin(options, run);
    }
    DialogRun* OpenWithItems(const RunOptions& options, const std::vector<std::string>& items) {
        DialogRun run;
        run.operands = items;
        run.withList = true;
        return Begin(options, run);
    }
    DialogRun* Begin(const RunOptions& options, const DialogRun& how) {
        auto* run = new DialogRun(how);
        runs.push_back(run);
        run->section = "RunTest" + std::to_string(runs.size());
        WriteOptions(run->section, options);
        CreateTask(RunDialogTask, run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return run->done || OpenBox() != nullptr; }));
        return run;
    }

    static RunProgramDialog* Dialog(const DialogRun& run) {
        return static_cast<RunProgramDialog*>(FindWindowBySerial(run.id));
    }
    static std::string Field(const DialogRun& run, int32_t id) {
        RunProgramDialog* dialog = Dialog(run);
        return dialog ? Str(AutoString(dialog->GetEditTextById(id))) : "<closed>";
    }
    static void SetField(const DialogRun& run, int32_t id, const std::string& text) {
        RunProgramDialog* dialog = Dialog(run);
        ASSERT_NE(nullptr, dialog);
        dialog->SetEditTextById(id, Text(text));
    }

    // The handler runs in a task; settles until it is done or a box asks.
    PressRun* Press(WindowSerialId window, int32_t control) { return Post(window, ControlEvent{0, 0, control, 0}); }
    // Enter in a field.
    PressRun* Enter(WindowSerialId window, int32_t field) {
        return Post(window, ControlEvent{kEditEnterPressed, 0, field, kEditEventCode});
    }
    PressRun* Post(WindowSerialId window, const ControlEvent& event) {
        auto* press = new PressRun{window, event, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done || OpenBox() != nullptr; }));
        return press;
    }

    static WindowBase* OpenBox() {
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) return link->window;
        }
        return nullptr;
    }
    // The box open now, which must show the text.
    static WindowBase* BoxShowing(const std::string& text) {
        EXPECT_TRUE(SettleUntil([] { return OpenBox() != nullptr; })) << "no box showing " << text;
        WindowBase* box = OpenBox();
        if (box) EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(text))) << DrawnText(*box);
        return box;
    }
    static void Answer(WindowBase* box, int32_t id) {
        const WindowSerialId serial = box->GetId();
        ASSERT_EQ(box, LockWindowBySerial(serial));
        box->OnEvent(ControlEvent{0, 0, id, 0});
        UnlockWindowBySerial(serial);
        SetTaskError(kErrNone);
        Settle();
    }

    std::string Item(const std::string& name) const { return scratch + "\\D\\" + name; }

    std::string scratch;
    std::string tool;
    std::vector<DialogRun*> runs;
    std::vector<PressRun*> presses;
};

TEST_F(RunDialogTest, AnItemFillsTheTickedRowsAndParameterRowsQuoteItByTheRule) {
    const struct {
        const char* name;
        bool quoted;
    } kCases[] = {
        {"a b.txt", true}, {"x&mark", true}, {"p(1).txt", true}, {"c^d.txt", true},
        {"e,f;g=h.txt", true}, {"plain.txt", false}, {"100%.txt", false},
    };
    RunOptions options;
    options.flags = "FTTFFFFFF";
    options.program = tool;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        DialogRun* run = Open(options, Item(c.name), kPathIsFile);
        ASSERT_TRUE(run->done);
        ASSERT_NE(nullptr, Dialog(*run)) << "the dialog waits with box 15 clear";
        EXPECT_EQ(kShowNormal, Dialog(*run)->GetShowState());
        const std::string quote = c.quoted ? "\"" : "";
        EXPECT_EQ(quote + Item(c.name) + quote, Field(*run, kRunFirstParameterField));
        EXPECT_EQ(scratch + "\\D", Field(*run, kRunDirectoryField));
        EXPECT_EQ(tool, Field(*run, kRunProgramField)) << "an unticked row keeps its text";
        EXPECT_EQ(std::string(kTitle) + " ", Str(Dialog(*run)->GetTitle())) << "one item shows no count";
        Press(run->id, kRunCancelButton);
        EXPECT_EQ(nullptr, Dialog(*run));
    }
    EXPECT_TRUE(Starts().empty());
}

TEST_F(RunDialogTest, WithOnlyTheDirectoryRowTickedTheItemIsTheDirectoryItself) {
    // A window's selection that no window holds: with another row ticked
    // nothing can be used; with the directory row alone the path is taken
    // as the directory it names.
    const int32_t goneWindow = 987654;
    RunOptions options;
    options.program = tool;
    options.flags = "FTFFFFFFF";
    DialogRun* alone = Open(options, scratch + "\\D", goneWindow);
    ASSERT_TRUE(alone->done);
    EXPECT_EQ(scratch + "\\D", Field(*alone, kRunDirectoryField));
    EXPECT_EQ(1, Dialog(*alone)->OperandCount());

    options.flags = "FTTFFFFFF";
    DialogRun* both = Open(options, scratch + "\\D", goneWindow);
    WindowBase* box = BoxShowing(TextOf(kTextNoUsableItems));
    ASSERT_NE(nullptr, box);
    Answer(box, kLastBoxButton);
    ASSERT_TRUE(SettleUntil([&] { return both->done; }));
    ASSERT_NE(nullptr, Dialog(*both));
    EXPECT_EQ(kShowNormal, Dialog(*both)->GetShowState());
    EXPECT_EQ("", Field(*both, kRunDirectoryField));
    EXPECT_EQ(0, Dialog(*both)->OperandCount());
}

TEST_F(RunDialogTest, DroppedPathsGoIntoTheirRows) {
    RunOptions options;
    DialogRun* run = Open(options, "", kPathIsFile);
    // An empty program row opens its browse dialog, which the tests'
    // chooser answers as cancelled.
    ASSERT_TRUE(SettleUntil([&] { return run->done; }));
    RunProgramDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    const struct {
        int32_t field;
        int32_t kind;
        std::string path;
        std::string expected;
    } kCases[] = {
        {kRunProgramField, kDragFile, Item("my tool.exe"), Item("my tool.exe")},
        {kRunDirectoryField, kDragFile, Item("f.txt"), scratch + "\\D"},
        {kRunDirectoryField, kDragDirectory, scratch + "\\D", scratch + "\\D"},
        {kRunFirstParameterField, kDragFile, Item("x&mark"), "\"" + Item("x&mark") + "\""},
        {kRunFirstParameterField + 2, kDragDirectory, scratch + "\\D", scratch + "\\D"},
        {kRunFirstParameterField + 4, kDragFile, Item("a (b).txt"), "\"" + Item("a (b).txt") + "\""},
        {kRunFirstParameterField + 6, kDragFile, Item("%TEMP%.log"), Item("%TEMP%.log")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        Control* field = dialog->FindControlById(c.field);
        ASSERT_NE(nullptr, field);
        POINT point = {(field->GetLeft() + field->GetRight()) / 2, (field->GetTop() + field->GetBottom()) / 2};
        ClientToScreen(dialog->GetHandle(), &point);
        auto* item = new DragItem{NewStringFromCStr(c.path.c_str()), point.x, point.y, c.kind, kNoDropIcon,
                                  c.kind == kDragFile ? kPathIsFile : kPathIsDirectory};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return Field(*run, c.field) == c.expected; })) << Field(*run, c.field);
    }
    // The dropped names go to the 32-bit program as they were named.
    SetField(*run, kRunProgramField, tool);
    PressRun* press = Press(run->id, kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    const std::vector<StartCall> starts = Starts();
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ("\"" + Item("x&mark") + "\" " + scratch + "\\D \"" + Item("a (b).txt") + "\" " + Item("%TEMP%.log"),
              starts[0].parameters);
}

TEST_F(RunDialogTest, RunningForAllItemsAsksAboveTenAndRunsEachInTurn) {
    const struct {
        int32_t items;
        bool asked;
        int32_t answer;
        size_t starts;
    } kCases[] = {
        {10, false, 0, 10},
        {11, true, kLastBoxButton, 0},
        {11, true, kFirstBoxButton, 11},
    };
    RunOptions options;
    options.flags = "FFTFFFFFT";
    options.program = tool;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, answer " << c.answer);
        {
            std::lock_guard<std::mutex> hold(g_StartsLock);
            g_Starts.clear();
        }
        std::vector<std::string> items;
        for (int32_t i = 1; i <= c.items; ++i) items.push_back(Item("item " + std::to_string(i) + ".txt"));
        DialogRun* run = OpenWithItems(options, items);
        if (c.asked) {
            WindowBase* box = BoxShowing(TextOf(kTextForAllQuestion) + std::to_string(c.items));
            ASSERT_NE(nullptr, box);
            Answer(box, c.answer);
        }
        ASSERT_TRUE(SettleUntil([&] { return run->done; }));
        EXPECT_EQ(nullptr, Dialog(*run)) << "the dialog closes after the last item, or on No";
        const std::vector<StartCall> starts = Starts();
        ASSERT_EQ(c.starts, starts.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(tool, starts[i].file);
            EXPECT_EQ("\"" + items[i] + "\"", starts[i].parameters);
        }
    }
}

TEST_F(RunDialogTest, AStartThatFailsWhileRunningForAllShowsTheDialogAgain) {
    RunOptions options;
    options.flags = "FFTFFFFFT";
    options.program = tool;
    g_StartSucceeds = false;
    DialogRun* run = OpenWithItems(options, {Item("one.txt"), Item("two.txt")});
    ASSERT_TRUE(SettleUntil([&] { return run->done; }));
    ASSERT_EQ(1u, Starts().size()) << "the run stops at the failure";
    ASSERT_NE(nullptr, Dialog(*run));
    EXPECT_EQ(kShowNormal, Dialog(*run)->GetShowState());
    EXPECT_EQ(Item("one.txt"), Field(*run, kRunFirstParameterField)) << "the item that failed is shown";
    g_StartSucceeds = true;
    PressRun* press = Press(run->id, kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    ASSERT_EQ(3u, Starts().size());
    EXPECT_EQ(Item("two.txt"), Starts().back().parameters);
    EXPECT_EQ(nullptr, Dialog(*run));
}

TEST_F(RunDialogTest, WithoutForAllEachRunShowsTheNextItem) {
    RunOptions options;
    options.flags = "FFTFFFFFF";
    options.program = tool;
    const std::vector<std::string> items = {Item("one.txt"), Item("two.txt"), Item("three.txt")};
    DialogRun* run = OpenWithItems(options, items);
    ASSERT_TRUE(run->done);
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_NE(nullptr, Dialog(*run));
        EXPECT_EQ(std::string(kTitle) + "  (" + std::to_string(i + 1) + "/3)", Str(Dialog(*run)->GetTitle()));
        EXPECT_EQ(items[i], Field(*run, kRunFirstParameterField));
        // Enter in a row runs as the button does.
        PressRun* press = i == 1 ? Enter(run->id, kRunDirectoryField) : Press(run->id, kRunButton);
        ASSERT_TRUE(SettleUntil([&] { return press->done; }));
        ASSERT_EQ(i + 1, Starts().size());
        EXPECT_EQ(items[i], Starts().back().parameters);
    }
    EXPECT_EQ(nullptr, Dialog(*run)) << "the last item's run closes the dialog";
}

TEST_F(RunDialogTest, RowsFromItemsAreHandedOverAsNamedAndTypedRowsExpanded) {
    SetEnvironmentVariableA("VELRUN_TOOL", tool.c_str());
    SetEnvironmentVariableA("VELRUN_DIR", (scratch + "\\WORK").c_str());
    SetEnvironmentVariableA("VELRUN_WORD", "expanded");
    RunOptions options;
    options.flags = "FFTFFFFFF";
    options.program = "%VELRUN_TOOL%";
    options.directory = "%VELRUN_DIR%";
    options.parameters = {"", "%VELRUN_WORD%"};
    DialogRun* run = Open(options, Item("%VELRUN_WORD%.log"), kPathIsFile);
    ASSERT_TRUE(run->done);
    PressRun* press = Press(run->id, kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    const std::vector<StartCall> starts = Starts();
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(tool, starts[0].file);
    EXPECT_EQ(Item("%VELRUN_WORD%.log") + " expanded", starts[0].parameters);
    EXPECT_EQ(Upper(scratch + "\\WORK"), Upper(starts[0].directory));
    SetEnvironmentVariableA("VELRUN_TOOL", nullptr);
    SetEnvironmentVariableA("VELRUN_DIR", nullptr);
    SetEnvironmentVariableA("VELRUN_WORD", nullptr);
}

TEST_F(RunDialogTest, TheProgramDirectoryIsCurrentAgainAfterEachStart) {
    RunOptions options;
    options.program = tool;
    options.directory = scratch + "\\WORK";
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "started" : "start failed");
        g_StartSucceeds = succeeds;
        DialogRun* run = Open(options, "", kPathIsFile);
        ASSERT_TRUE(run->done);
        const size_t before = Starts().size();
        PressRun* press = Press(run->id, kRunButton);
        ASSERT_TRUE(SettleUntil([&] { return press->done; }));
        const std::vector<StartCall> starts = Starts();
        ASSERT_EQ(before + 1, starts.size());
        EXPECT_EQ(Upper(scratch + "\\WORK"), Upper(starts.back().currentDirectory)) << "current while starting";
        EXPECT_EQ(Upper(scratch + "\\WORK"), Upper(starts.back().directory));
        EXPECT_EQ(SW_SHOWNORMAL, starts.back().show);
        EXPECT_EQ(Upper(scratch + "\\HOME"), Upper(CurrentDirectory())) << "so the work directory can go";
        EXPECT_TRUE(RemoveDirectoryA((scratch + "\\WORK").c_str()));
        ASSERT_TRUE(CreateDirectoryA((scratch + "\\WORK").c_str(), nullptr));
        // A failed start leaves the dialog open for another try.
        EXPECT_EQ(!succeeds, Dialog(*run) != nullptr);
    }
}

TEST_F(RunDialogTest, AnInvalidProgramOrDirectoryIsToldAndNothingStarts) {
    const struct {
        std::string program;
        std::string directory;
        int message;
    } kCases[] = {
        {"a|b.exe", "", kTextInvalidProgram},
        {scratch + "\\p.zip:\\A.EXE", "", kTextInvalidProgram},
        {tool, "W:\\bad|dir", kTextInvalidDirectory},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.program + " in " + c.directory);
        RunOptions options;
        options.program = c.program;
        options.directory = c.directory;
        DialogRun* run = Open(options, "", kPathIsFile);
        ASSERT_TRUE(run->done);
        PressRun* press = Press(run->id, kRunButton);
        WindowBase* box = BoxShowing(TextOf(c.message));
        ASSERT_NE(nullptr, box);
        Answer(box, kLastBoxButton);
        ASSERT_TRUE(SettleUntil([&] { return press->done; }));
        EXPECT_NE(nullptr, Dialog(*run));
    }
    EXPECT_TRUE(Starts().empty());
}

TEST_F(RunDialogTest, ProgramsInsideAnArchiveStartFromTheirCopiesInTheTemporaryDirectory) {
    const std::string archive = scratch + "\\pack.zip";
    WriteHostFile(archive, StoredZip({{"BIN/TOOL.EXE", ReadHostFile(tool)}, {"BIN/in put.txt", "data"}}));
    RunOptions options;
    options.program = archive + "\\BIN\\TOOL.EXE";
    options.directory = archive + "\\BIN";
    options.parameters = {"\"" + archive + "\\BIN\\in put.txt\" -x"};
    DialogRun* run = Open(options, "", kPathIsFile);
    ASSERT_TRUE(run->done);
    PressRun* press = Press(run->id, kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    const std::vector<StartCall> starts = Starts();
    ASSERT_EQ(1u, starts.size());
    const std::string temp = Upper(scratch + "\\TMP");
    EXPECT_EQ(0u, Upper(starts[0].file).find(temp + "\\")) << starts[0].file;
    EXPECT_EQ(ReadHostFile(tool), ReadHostFile(starts[0].file));
    EXPECT_EQ(temp, Upper(starts[0].directory)) << "a directory inside the archive";
    ASSERT_EQ('"', starts[0].parameters[0]) << starts[0].parameters;
    const size_t closing = starts[0].parameters.find('"', 1);
    ASSERT_NE(std::string::npos, closing);
    EXPECT_EQ("data", ReadHostFile(starts[0].parameters.substr(1, closing - 1)));
    EXPECT_EQ(" -x", starts[0].parameters.substr(closing + 1));
}

TEST_F(RunDialogTest, TheOptionsGoBackAsTheyCameAndAWrongFlagsValueLoadsNothing) {
    RunOptions options;
    options.flags = "TFTFFTFTF";
    options.program = tool;
    options.directory = scratch + "\\WORK";
    options.parameters = {"-a", "b c", "", "\"d e\""};
    options.verb = "open";
    DialogRun* run = Open(options, "", kPathIsFile);
    ASSERT_TRUE(run->done);
    RunProgramDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    const std::string flags = options.flags;
    for (int32_t row = 0; row < kRunRowCount; ++row)
        EXPECT_EQ(flags[size_t(row)] == 'T', dialog->GetCheckById(RunRowBox(row)) != 0) << row;
    EXPECT_EQ(flags[6] == 'T', dialog->GetCheckById(kRunMinimisedBox) != 0);
    EXPECT_EQ(flags[8] == 'T', dialog->GetCheckById(kRunForAllBox) != 0);
    EXPECT_EQ(options.directory, Field(*run, kRunDirectoryField));
    EXPECT_EQ("b c", Field(*run, kRunFirstParameterField + 2));
    Text copy("RunCopy");
    CreateConfigSection(copy);
    dialog->SaveOptions(copy);
    const struct {
        int key;
        std::string value;
    } kSaved[] = {{60, flags}, {77, tool}, {84, options.directory}, {1021, "-a"}, {1022, "b c"}, {1024, "\"d e\""}};
    for (const auto& saved : kSaved)
        EXPECT_EQ(saved.value, Str(AutoString(ReadConfigString(copy, GetText(saved.key))))) << saved.key;
    SetTaskError(kErrNone);

    // Boxes 13 and 14 exclude each other.
    dialog->SetCheckById(kRunMaximisedBox, 1);
    PressRun* press = Press(run->id, kRunMaximisedBox);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    EXPECT_EQ(0, dialog->GetCheckById(kRunMinimisedBox));
    dialog->SetCheckById(kRunMinimisedBox, 1);
    press = Press(run->id, kRunMinimisedBox);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    EXPECT_EQ(0, dialog->GetCheckById(kRunMaximisedBox));

    WriteOptions("RunShort", RunOptions{"TTTTTTTT", "other.exe", "", {}, ""});
    EXPECT_EQ(0, dialog->LoadOptions(Text("RunShort"), 0));
    EXPECT_EQ(tool, Field(*run, kRunProgramField)) << "nothing of a damaged record is taken";
    EXPECT_EQ(0, dialog->GetCheckById(RunRowBox(1)));

    // The verb goes to the shell; a minimised start does not take the focus.
    press = Press(run->id, kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done; }));
    ASSERT_EQ(1u, Starts().size());
    EXPECT_EQ("open", Starts()[0].verb);
    EXPECT_EQ(SW_SHOWMINNOACTIVE, Starts()[0].show);
}

TEST_F(RunDialogTest, AsAPropertyEditorOkWritesTheOptionsIntoTheOwner) {
    RunOptions options;
    options.program = tool;
    WriteOptions("Saved", options);
    auto* owner = new OwnerWindow;
    owner->SetOptionsSection(Text("OwnerSection"));
    EditRun edit = {owner->GetId(), false};
    CreateTask(EditTask, &edit, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([&] { return owner->GetModalChild() != nullptr; }));
    auto* dialog = static_cast<RunProgramDialog*>(owner->GetModalChild());
    EXPECT_EQ(Unmarked(TextOf(kTextOk)), Str(dialog->GetButtonLabelById(kRunButton)));
    EXPECT_NE(Unmarked(TextOf(kTextRun)), Str(dialog->GetButtonLabelById(kRunButton)));
    EXPECT_EQ(kShowNormal, dialog->GetShowState());
    EXPECT_FALSE(edit.done) << "the editor waits for the dialog";
    dialog->SetEditTextById(kRunFirstParameterField, Text("-new"));
    dialog->SetCheckById(kRunForAllBox, 1);
    PressRun* press = Press(dialog->GetId(), kRunButton);
    ASSERT_TRUE(SettleUntil([&] { return press->done && edit.done; }));
    EXPECT_EQ(nullptr, owner->GetModalChild());
    EXPECT_TRUE(owner->OptionsSaved());
    Text section("OwnerSection");
    EXPECT_EQ("-new", Str(AutoString(ReadConfigString(section, GetText(1021)))));
    EXPECT_EQ(tool, Str(AutoString(ReadConfigString(section, GetText(77)))));
    EXPECT_EQ("FFFFFFFFT", Str(AutoString(ReadConfigString(section, GetText(60)))));
    SetTaskError(kErrNone);
    EXPECT_TRUE(Starts().empty());
    ASSERT_EQ(owner, LockWindowBySerial(owner->GetId()));
    owner->Delete(1);
}

}  // namespace
