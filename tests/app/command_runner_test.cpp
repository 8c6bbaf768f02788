/*
 * Runs Commands through RunCommand with recorders in place of the dialogs and windows, and
 * compares what was recorded with what each kind should call. The recorders append lines to
 * g_Calls and the sections they were given to g_Sections, so both the order and the operands can
 * be checked. The first fixture tests the runner directly and catches exit requests in a message
 * window. The second adds a file system in memory for command line items, directory updates and
 * the view choice; where these start tasks, the test lets them run before it reads the recording.
 * Targets, hooks and recordings are global and are set anew for each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/command_line.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/startup/shell_services.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

namespace {

// What the targets were given, one line a call.
std::vector<std::string> g_Calls;
// The sections the targets were given: each named the Command's options
// while the target ran.
std::vector<std::string> g_Sections;

void Note(const std::string& line) { g_Calls.push_back(line); }

// Writes one line as target, kind, path, mode, title and icon, for instance "deleteDialog 4
// C:\D|3|&Delete|9005". The endings for a dead section and for an owner occur in no expected line,
// so each comparison also checks that the section resolves and that no owner was passed.
void NoteOperands(const char* target, const CommandOperands& o) {
    g_Sections.push_back(Str(o.section));
    // Has to be asked while the target runs: the runner frees the Command afterwards, and the name
    // then leads nowhere.
    const bool live = ResolveAnonymousSection(o.section) != nullptr;
    Note(std::string(target) + " " + std::to_string(o.kind) + " " + Str(o.path) + "|" + std::to_string(o.mode) +
         "|" + Str(o.title) + "|" + std::to_string(o.iconId) + (live ? "" : " no-section") +
         (o.owner ? " owner" : ""));
}

// Joins the texts with a slash, and a null list gives an empty string. The slash depends on the
// index, not on the text, so empty entries stay visible: an empty first text followed by C:\TEMP
// reads "/C:\TEMP".
std::string Lines(const CountedList* lines) {
    std::string joined;
    for (int32_t i = 0; lines && i < lines->Count(); ++i)
        joined += (i ? "/" : "") + Str(*static_cast<const RcString*>(lines->GetAt(i)));
    return joined;
}

#define NOTE_DIALOG(field) \
    g_CommandTargets.field = [](const CommandOperands& o) { NoteOperands(#field, o); }
// For targets that receive a list of lines. The list belongs to the target, so the recorder
// deletes it after noting it, as a dialog would have to.
#define NOTE_LINES(field)                                                          \
    g_CommandTargets.field = [](CountedList* lines, const CommandOperands& o) { \
        NoteOperands(#field, o);                                                   \
        Note("  lines " + Lines(lines));                                           \
        DeleteStringList(lines);                                                   \
    }

// Puts a recorder into the targets that the tests compare. The hooks accepted and trackViewChoice
// are left out, and the tests that need them set them on their own.
void NoteEveryTarget() {
    g_CommandTargets.openFileWindow = [](const FileWindowRequest& r) {
        Note("openFileWindow " + std::to_string(r.windowType) + " " + Str(r.path) + "|" + Str(r.secondPath) +
             "|source " + std::to_string(r.settingsSource) + "|set " + Str(r.setName) + "|done " +
             std::to_string(r.doneFlag) + (r.texts ? "|texts " + Lines(r.texts) : ""));
    };
    g_CommandTargets.showProgramInfo = [] { Note("showProgramInfo"); };
    // Leaves two lines for one call: the usual operands, then the target path with the word move
    // or copy.
    g_CommandTargets.copyDialog = [](const CommandOperands& o, const RcString& target, bool move) {
        NoteOperands("copyDialog", o);
        Note("  to " + Str(target) + (move ? " move" : " copy"));
    };
    NOTE_DIALOG(deleteDialog);
    NOTE_DIALOG(editFile);
    NOTE_DIALOG(viewFileDialog);
    NOTE_DIALOG(renameDialog);
    NOTE_DIALOG(attributesDialog);
    NOTE_DIALOG(dateTimeDialog);
    NOTE_DIALOG(printFilesDialog);
    NOTE_DIALOG(fileTypesDialog);
    NOTE_DIALOG(createDirectoryDialog);
    NOTE_DIALOG(runProgramDialog);
    NOTE_DIALOG(formatDialog);
    NOTE_DIALOG(diskCopyDialog);
    NOTE_DIALOG(optionsDialog);
    NOTE_DIALOG(menuEditor);
    g_CommandTargets.helpContents = [] { Note("helpContents"); };
    NOTE_DIALOG(spanZipDialog);
    NOTE_DIALOG(joinZipDialog);
    NOTE_DIALOG(findFilesDialog);
    NOTE_DIALOG(sfxArchiveDialog);
    NOTE_DIALOG(compareDialog);
    NOTE_DIALOG(commandLineWindow);
    NOTE_DIALOG(shellProperties);
    NOTE_DIALOG(viewFile);
    NOTE_LINES(printLinesDialog);
    NOTE_LINES(editLines);
    NOTE_DIALOG(volumeLabel);
    g_CommandTargets.showRefusal = [](const RcString& text) { Note("refusal " + Str(text)); };
}

// The Command is handed to RunCommand, which frees it, so the tests do not delete it and must not
// touch it after the run.
Command* New(int32_t kind, const std::string& path = "", int32_t mode = kNoMode, const std::string& arguments = "") {
    Text pathText(path);
    Text argumentsText(arguments);
    return new Command(kind, CommandPath{pathText}, CommandMode{mode}, CommandArguments{argumentsText});
}

CountedList* LinesOf(std::initializer_list<const char*> texts) {
    CountedList* lines = NewCountedList();
    for (const char* text : texts) {
        Text line(text);
        // Inserting at the current count appends, which keeps the order of the texts. The list
        // gets a copy because the local text ends with each round of the loop.
        lines->InsertAt(NewStringCopy(line), lines->Count());
    }
    return lines;
}

// The emergency reserve cannot be had while this is the heap.
void* HeapWithoutReserve(size_t size) { return size >= 65536 ? nullptr : malloc(size); }

// The exit requests waiting at the stand-in main window.
std::vector<std::string> TakeExitRequests() {
    std::vector<std::string> requests;
    MSG message;
    // Takes only exit requests, only those for this window, and removes them, so a second call
    // would report just the newer ones. Each is noted as wParam and lParam.
    while (PeekMessageA(&message, g_MainWindow, ExitRequestMessage, ExitRequestMessage, PM_REMOVE))
        requests.push_back(std::to_string(message.wParam) + "," + std::to_string(message.lParam));
    return requests;
}

// The targets record, the plain names and icons stand (no stored
// defaults), a stand-in main window receives the posts.
class CommandRunnerTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        CreateConfigStore();
        ResetCommandTargets();
        ResetAppStartEntries();
        // Comes after the reset, which would otherwise take the recorders out again.
        NoteEveryTarget();
        g_Calls.clear();
        g_Sections.clear();
        g_UserInterfaceEnding = false;
        // A message-only window is never shown, yet it has a place in the thread's queue, which is
        // all that posted exit requests need.
        g_MainWindow = CreateWindowA("STATIC", "stand-in main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(g_MainWindow);
        g_MainWindow = nullptr;
        ResetCommandTargets();
        ResetAppStartEntries();
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }

    // Runs the Command as the runner's task does, on this task.
    static std::vector<std::string> Run(Command* command) {
        // Only the calls are cleared. The sections pile up over several runs, so that a test can
        // look at all of them at the end.
        g_Calls.clear();
        RunCommand(command);
        return g_Calls;
    }
};

struct KindCase {
    int32_t kind;
    const char* path;
    int32_t mode;
    std::vector<std::string> calls;
};

TEST_F(CommandRunnerTest, EachKindReachesItsTargetWithItsOperands) {
    // Besides the plain cases, the table holds the ones that do nothing: the separator, viewing or
    // labelling without a path, printing and editing without lines, an update of an invalid path,
    // and kinds outside the range such as 33 and -1. Kind 12 passes on only the extension, so
    // C:\DIR\NOTE.TXT arrives as TXT.
    const KindCase cases[] = {
        {0, "C:\\X", kNoMode, {}},
        {2, "", kNoMode, {"showProgramInfo"}},
        {4, "C:\\D", 3, {"deleteDialog 4 C:\\D|3|&Delete|9005"}},
        {5, "C:\\E.TXT", kNoMode, {"editFile 5 C:\\E.TXT|-1|&Editor|9012"}},
        {7, "C:\\V", 2, {"viewFileDialog 7 C:\\V|2|&Viewer|9011"}},
        {8, "C:\\R", kNoMode, {"renameDialog 8 C:\\R|-1|&Rename|9008"}},
        {9, "C:\\A", kNoMode, {"attributesDialog 9 C:\\A|-1|&Attributes|9006"}},
        {10, "C:\\T", kNoMode, {"dateTimeDialog 10 C:\\T|-1|&Date and Time|9007"}},
        {11, "C:\\P", kNoMode, {"printFilesDialog 11 C:\\P|-1|&Print|9010"}},
        {12, "C:\\DIR\\NOTE.TXT", kNoMode, {"fileTypesDialog 12 TXT|-1|Registered File Types|9020"}},
        {13, "C:\\NEW", kNoMode, {"createDirectoryDialog 13 C:\\NEW|-1|Create Directory|9023"}},
        {14, "C:\\RUN.EXE", 1, {"runProgramDialog 14 C:\\RUN.EXE|1|&Execute|9015"}},
        {15, "A:", kNoMode, {"formatDialog 15 A:|-1|&Format|9026"}},
        {16, "A:", kNoMode, {"diskCopyDialog 16 A:|-1|&Disk Copy|9025"}},
        {17, "", 2, {"optionsDialog 17 |2|&Settings|9030"}},
        {18, "Taskbar", kNoMode, {"menuEditor 18 Taskbar|-1|&Menus|9017"}},
        {20, "", kNoMode, {"helpContents"}},
        {21, "C:\\S.ZIP", kNoMode, {"spanZipDialog 21 C:\\S.ZIP|-1|Create Multi-Volume ZIP|9018"}},
        {22, "A:\\S.ZIP", kNoMode, {"joinZipDialog 22 A:\\S.ZIP|-1|Restore Multi-Volume ZIP|9019"}},
        {23, "C:\\", kNoMode, {"findFilesDialog 23 C:\\|-1|&Find|9013"}},
        {24, "C:\\A.ZIP", kNoMode, {"sfxArchiveDialog 24 C:\\A.ZIP|-1|Create Self-Extracting Archive|9016"}},
        {26, "C:\\ONE", kNoMode, {"compareDialog 26 C:\\ONE|-1|Compare|9009"}},
        {27, "C:\\", 1, {"commandLineWindow 27 C:\\|1|Command &Line|9041"}},
        {28, "C:\\F", 1, {"shellProperties 28 C:\\F|1|Properties|9030"}},
        {29, "C:\\F.TXT", kNoMode, {"viewFile 29 C:\\F.TXT|-1|&Viewer|9011"}},
        {29, "", kNoMode, {}},
        {30, "", kNoMode, {}},
        {31, "", kNoMode, {}},
        {32, "A:", kNoMode, {"volumeLabel 32 A:|-1|&Rename|9008"}},
        {32, "", kNoMode, {}},
        {6, "not a path", kNoMode, {}},
        {33, "C:\\", kNoMode, {}},
        {-1, "C:\\", kNoMode, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " path " + c.path);
        EXPECT_EQ(c.calls, Run(New(c.kind, c.path, c.mode)));
    }
    // Every section a target got named the Command while it ran, and nothing
    // once the runner had freed it.
    ASSERT_FALSE(g_Sections.empty());
    for (const std::string& section : g_Sections) {
        Text name(section);
        EXPECT_EQ(nullptr, ResolveAnonymousSection(name)) << section;
    }
}

TEST_F(CommandRunnerTest, CopyWithExtraOneMovesAndTheTargetIsTheArguments) {
    Command* move = New(3, "C:\\SRC", kNoMode, "D:\\TARGET");
    // Copy and move share kind 3; the extra value alone turns the same operands into a move.
    move->extra = 1;
    EXPECT_EQ(std::vector<std::string>({"copyDialog 3 C:\\SRC|-1|&Copy|9004", "  to D:\\TARGET move"}), Run(move));
    EXPECT_EQ(std::vector<std::string>({"copyDialog 3 C:\\SRC|-1|&Copy|9004", "  to D:\\TARGET copy"}),
              Run(New(3, "C:\\SRC", kNoMode, "D:\\TARGET")));
}

TEST_F(CommandRunnerTest, ShowDirectoryOpensItsWindowTypeWithTheNamedSetAndDoneFlag) {
    // A named set changes the settings source from 0 to 1, and the extra value travels along as
    // the done flag. A Command without a set name opens with source 0, an empty set and flag 0.
    Command* named = New(1, "C:\\DATA", 2);
    named->setName.AssignCStr("A");
    named->extra = 4660;
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 2 C:\\DATA||source 1|set A|done 4660"}), Run(named));
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 3 C:\\DATA||source 0|set |done 0"}),
              Run(New(1, "C:\\DATA", 3)));
    // The two-path window takes the arguments as its second path, else the path.
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 5 C:\\ONE|D:\\TWO|source 0|set |done 0"}),
              Run(New(1, "C:\\ONE", 5, "D:\\TWO")));
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 5 C:\\ONE|C:\\ONE|source 0|set |done 0"}),
              Run(New(1, "C:\\ONE", 5)));
}

// The texts carry what the folder tree needs for the shortcut: file, folder, an empty text, title,
// icon, 1 and the mode. Numbers such as 9042 and -1 arrive padded with blanks to eleven
// characters. In mode -1 the path is the folder that is shown; in mode -3 it is the file, and the
// Start Menu folder is shown instead.
TEST_F(CommandRunnerTest, CreateShortcutOpensTheFolderTreeWithSevenTexts) {
    g_StartMenuDirectory.InitCStr("C:\\START MENU");
    Command* atPath = New(25, "C:\\TEMP", -1);
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 4 C:\\TEMP||source 3|set |done 0|texts /C:\\TEMP//Create "
                                        "Shortcut/       9042/1/         -1"}),
              Run(atPath));
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 4 C:\\START MENU||source 3|set |done 0|texts C:\\FILE.TXT/"
                                        "C:\\START MENU//Create Shortcut/       9042/1/         -3"}),
              Run(New(25, "C:\\FILE.TXT", -3)));
    // Mode -2 without a path also shows the Start Menu folder.
    EXPECT_EQ(std::vector<std::string>({"openFileWindow 4 C:\\START MENU||source 3|set |done 0|texts /C:\\START "
                                        "MENU//Create Shortcut/       9042/1/         -2"}),
              Run(New(25, "", -2)));
    g_StartMenuDirectory.Release();
    // The global is left empty after the release, so that it does not keep a text that has already
    // been given back.
    g_StartMenuDirectory = RcString{};
}

TEST_F(CommandRunnerTest, LinesPassToTheirTargetAndLeaveTheCommand) {
    Command* print = New(30);
    // The recorder deletes this list, and the runner frees the Command. Both go well only if the
    // runner takes the list out of the Command before it calls the target.
    print->lines = LinesOf({"one", "two"});
    EXPECT_EQ(std::vector<std::string>({"printLinesDialog 30 |-1|&Print|9010", "  lines one/two"}), Run(print));
    Command* edit = New(31);
    edit->lines = LinesOf({"three"});
    EXPECT_EQ(std::vector<std::string>({"editLines 31 |-1|&Editor|9012", "  lines three"}), Run(edit));
}

TEST_F(CommandRunnerTest, ExitIsPostedNeverRunInline) {
    EXPECT_TRUE(Run(New(19, "", 0)).empty());
    EXPECT_TRUE(Run(New(19, "", 1)).empty());
    // The second number is the reverse of the mode: mode 0 posts 1,1 and mode 1 posts 1,0. Both
    // requests are still waiting here, which shows that the runner only posted them.
    EXPECT_EQ(std::vector<std::string>({"1,1", "1,0"}), TakeExitRequests());
}

// The copy must be refused while memory is low, whereas the program information still appears and
// Exit still posts its request.
TEST_F(CommandRunnerTest, WhileMemoryIsLowOnlyInfoAndExitRun) {
    Questions().Expect(QuestionKind::Message, 669, IDOK);
    ExitMemory();
    // Put in place once the memory support has been shut down. It refuses any block of 65536 bytes
    // or more, which is what keeps the reserve from being had again.
    SetHeapAllocatorForTesting(HeapWithoutReserve);
    const std::vector<std::string> copy = Run(New(3, "C:\\SRC", kNoMode, "D:\\"));
    const std::vector<std::string> info = Run(New(2));
    const std::vector<std::string> exit = Run(New(19, "", 0));
    // The usual heap comes back before any result is compared, so the checks themselves do not run
    // short of memory and no failed check can leave the small heap in place.
    SetHeapAllocatorForTesting(nullptr);
    InitMemory();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(std::vector<std::string>({"showProgramInfo"}), info);
    EXPECT_TRUE(exit.empty());
    EXPECT_EQ(std::vector<std::string>({"1,1"}), TakeExitRequests());
}

TEST_F(CommandRunnerTest, NothingRunsOnceTheProgramEnds) {
    g_UserInterfaceEnding = true;
    // A Command with lines is included because no target will take them over here; they have to go
    // together with the Command.
    Command* lines = New(31);
    lines->lines = LinesOf({"kept until freed"});
    EXPECT_TRUE(Run(New(4, "C:\\X")).empty());
    EXPECT_TRUE(Run(New(19, "", 0)).empty());
    EXPECT_TRUE(Run(lines).empty());
    g_UserInterfaceEnding = false;
    EXPECT_TRUE(TakeExitRequests().empty());
    // The empty list of sections confirms that no target was reached, not even one whose line was
    // cleared by a later run.
    EXPECT_TRUE(g_Sections.empty());
}

// The hook receives the Command before its target does, with path and arguments still in place. A
// separator, kind 0, is not announced at all.
TEST_F(CommandRunnerTest, EveryCommandIsSeenOnceBeforeItsTarget) {
    g_CommandTargets.accepted = [](const Command& c) {
        Note("accepted " + std::to_string(c.kind) + " " + Str(c.path) + "|" + Str(c.arguments));
    };
    EXPECT_EQ(std::vector<std::string>({"accepted 4 C:\\X|Y", "deleteDialog 4 C:\\X|-1|&Delete|9005"}),
              Run(New(4, "C:\\X", kNoMode, "Y")));
    EXPECT_TRUE(Run(New(0, "C:\\X")).empty());
}

// Drive Q: is a registered file system in memory.
class CommandRunnerFilesTest : public CommandRunnerTest {
protected:
    MemoryFileSystem* fs = nullptr;
    void SetUp() override {
        CommandRunnerTest::SetUp();
        ResetListingHooks();
        ResetFactoryHooks();
        fs = MemoryFileSystem::Create("Q:", kCaseInsensitive, true);
        // Unlike the hook in the test above, this one also notes the mode, between the path and
        // the arguments, because here the mode shows the chosen window type.
        g_CommandTargets.accepted = [](const Command& c) {
            Note("accepted " + std::to_string(c.kind) + " " + Str(c.path) + "|" + std::to_string(c.mode) + "|" +
                 Str(c.arguments));
        };
    }
    void TearDown() override {
        // The file system goes while the task system of the base is still up, and the base is torn
        // down last.
        fs->Release(0);
        ResetListingHooks();
        CommandRunnerTest::TearDown();
    }
    // Lets the runner's tasks run.
    std::vector<std::string> Settle() {
        // Gives way a fixed number of times instead of waiting for a result, so it also serves
        // tests which expect that nothing happens.
        for (int i = 0; i < 100; ++i) YieldTask();
        return g_Calls;
    }
};

TEST_F(CommandRunnerFilesTest, CommandLineItemsBecomeCommands) {
    fs->AddFile("\\BOX.ZIP", "PK");
    fs->AddDirectory("\\DIR");
    // A value other than the first window type, so that the 2 in the expected lines can only come
    // from this setting. The end of the test puts the first type back.
    g_DefaultWindowType = 2;
    const struct {
        int32_t kind;
        const char* text;
        std::string command;
    } cases[] = {
        {kCmdLineOpenDirectory, "Q:\\BOX.ZIP", "accepted 1 Q:\\BOX.ZIP:|2|"},
        {kCmdLineOpenDirectory, "Q:\\DIR", "accepted 1 Q:\\DIR|2|Q:"},
        {kCmdLineView, "Q:\\DIR\\A.TXT", "accepted 29 Q:\\DIR\\A.TXT|-1|"},
        {kCmdLineEdit, "Q:\\DIR\\B.TXT", "accepted 5 Q:\\DIR\\B.TXT|-1|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_Calls.clear();
        CmdLineItem item = {c.kind, {}};
        item.text.InitCStr(c.text);
        RunCommandLineItem(item);
        item.text.Release();
        const std::vector<std::string> calls = Settle();
        ASSERT_FALSE(calls.empty());
        // Only the first line is compared. The hook comes before the target, so this is the
        // Command as built from the item: the archive Q:\BOX.ZIP has become the root Q:\BOX.ZIP:,
        // and the folder Q:\DIR has got its drive as arguments.
        EXPECT_EQ(c.command, calls[0]);
    }
    g_Calls.clear();
    CmdLineItem configuration = {kCmdLineConfigFile, {}};
    configuration.text.InitCStr("Q:\\VEL.INI");
    RunCommandLineItem(configuration);
    configuration.text.Release();
    // An item that names a configuration file starts no Command, so even after the tasks have run
    // nothing is recorded.
    EXPECT_TRUE(Settle().empty());
    g_DefaultWindowType = kFirstWindowType;
}

// Stand-in windows: each shows a listing, saves its serial under the key it
// is given and closes; restoring reads the serial back.
std::vector<ListingWatcher*> g_Windows;

// Finds the window by its serial, saves that serial under the given key and takes the window off
// its listing. The answer is 1 when that is done and -1 when no window has the serial.
int SaveAndClose(int32_t serial, const RcString& key) {
    for (ListingWatcher* window : g_Windows) {
        if (window->serial != serial) continue;
        CreateConfigSection(key);
        Text serialKey("Serial");
        WriteConfigInt(key, serialKey, serial);
        window->Leave();
        return 1;
    }
    return -1;
}

// Reads the serial back from the section, so the recorded line shows which saved window is being
// reopened and not merely that one is.
void RestoreWindow(const RcString& section, bool atStart) {
    Text serialKey("Serial");
    Note(std::string(atStart ? "restore-at-start " : "restore ") + Str(section) + " serial " +
         std::to_string(ReadConfigInt(section, serialKey, 0, 1000)));
}

TEST_F(CommandRunnerFilesTest, UpdateDirectoryClosesTheWindowsBelowAndReopensThemInOrder) {
    fs->AddDirectory("\\A\\B");
    fs->AddDirectory("\\OTHER");
    DirListingCache* a = GetListingLocked(fs, "\\A");
    DirListingCache* b = GetListingLocked(fs, "\\A\\B");
    DirListingCache* other = GetListingLocked(fs, "\\OTHER");
    ListingWatcher first(11), second(12), elsewhere(13);
    // The windows are attached while the listings are still locked. The locks are given back
    // below, before the update, so that only the windows hold on to the listings.
    first.Watch(a);
    second.Watch(b);
    elsewhere.Watch(other);
    g_Windows = {&first, &second, &elsewhere};
    ReleaseListingLocked(fs, b);
    ReleaseListingLocked(fs, a);
    ReleaseListingLocked(fs, other);
    g_ListingHooks.saveAndCloseWindow = SaveAndClose;
    g_AppStartEntries.restoreSavedWindow = RestoreWindow;
    const int invalidationsBefore = fs->CallCount(MemOp::InvalidateVolumeInfo);

    // Written in lower case on purpose: the drive ignores case, so this has to match \A and, below
    // it, \A\B, but not \OTHER.
    Text path("q:\\a");
    EXPECT_EQ(1, UpdateDirectory(path));
    ASSERT_EQ(2u, g_Calls.size());
    // The newer window is on top and saved first; both under the saved-window key.
    const std::string key = Str(GetText(765));
    // The key only has to begin with this text; whatever follows it is not checked. The serials
    // give the order: 12 is saved and reopened before 11.
    EXPECT_EQ(0u, g_Calls[0].find("restore " + key)) << g_Calls[0];
    EXPECT_NE(std::string::npos, g_Calls[0].find(" serial 12")) << g_Calls[0];
    EXPECT_NE(std::string::npos, g_Calls[1].find(" serial 11")) << g_Calls[1];
    EXPECT_EQ(nullptr, first.on);
    EXPECT_EQ(nullptr, second.on);
    EXPECT_NE(nullptr, elsewhere.on);
    // The volume is invalidated once for the whole update, although two windows were closed.
    EXPECT_EQ(invalidationsBefore + 1, fs->CallCount(MemOp::InvalidateVolumeInfo));
    EXPECT_EQ(0, fs->IsLocked());
    // This window was not touched by the update and still watches its listing. It has to leave
    // before the local object ends, and the global list must not keep pointers to locals.
    elsewhere.Leave();
    g_Windows.clear();
}

TEST_F(CommandRunnerFilesTest, UpdateDirectoryOfAPathThatCannotBeOpenedIsDone) {
    g_AppStartEntries.restoreSavedWindow = RestoreWindow;
    // The file system says why it cannot be opened; nothing else happens.
    Questions().Expect(QuestionKind::Message, 773, IDOK);
    Text path("Z:\\NOWHERE.ZIP:\\IN");
    // Counts as done, since there is no window to close or reopen. The message has been shown by
    // then, and the check further down finds no error left on the task.
    EXPECT_EQ(1, UpdateDirectory(path));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(0, TakeTaskError(1));
}

// A drive that an operation keeps: its subtree cannot be given up.
class BusyFileSystem : public MemoryFileSystem {
public:
    BusyFileSystem() : MemoryFileSystem("K:", kCaseInsensitive) {}
    RcString* GetBusyText() override {
        Text busy("K: is being formatted.");
        // Gives out a new copy each time, because the local text does not outlive the call.
        return NewStringCopy(busy);
    }
};

TEST_F(CommandRunnerFilesTest, UpdateDirectoryRefusedShowsWhyAndAnswersZero) {
    auto* busy = new BusyFileSystem;
    RegisterFileSystem(busy);
    busy->AddDirectory("\\D");
    Text path("K:\\D");
    EXPECT_EQ(0, UpdateDirectory(path));
    // The refusal shown to the user is the general text 1722 followed directly by the reason the
    // file system gave.
    EXPECT_EQ(std::vector<std::string>({"refusal " + Str(GetText(1722)) + "K: is being formatted."}), g_Calls);
    // The volume information is invalidated even though the update is refused, and the lock is
    // given back as well.
    EXPECT_EQ(1, busy->CallCount(MemOp::InvalidateVolumeInfo));
    EXPECT_EQ(0, busy->IsLocked());
    busy->Release(0);
}

TEST_F(CommandRunnerFilesTest, UpdateDirectoryCommandNeedsAValidPath) {
    g_ListingHooks.saveAndCloseWindow = SaveAndClose;
    const int before = fs->CallCount(MemOp::InvalidateVolumeInfo);
    // Counted by the invalidations, as the update leaves no line of its own. The valid path adds
    // one; the second path, with a character no path may hold, must not reach the update, so the
    // count stays.
    Run(New(6, "Q:\\a"));
    EXPECT_EQ(before + 1, fs->CallCount(MemOp::InvalidateVolumeInfo));
    Run(New(6, "Q:\\a|b"));
    EXPECT_EQ(before + 1, fs->CallCount(MemOp::InvalidateVolumeInfo));
}

TEST_F(CommandRunnerFilesTest, TheViewChoiceOpensTheChosenWindowType) {
    // Both are static so that the hook can use them without capturing anything.
    static std::string shown;
    static int32_t answer;
    g_CommandTargets.trackViewChoice = [](const RcString& lines) {
        shown = Str(lines);
        return answer;
    };
    // The position in the menu is not the window type: the first entry opens type 5, then come 2,
    // 1 and 3. Type 5 shows two paths and gets the same folder for both.
    const int32_t expectedTypes[] = {5, 2, 1, 3};
    for (int32_t choice = 0; choice < 4; ++choice) {
        SCOPED_TRACE(choice);
        g_Calls.clear();
        answer = choice;
        Text path("Q:\\DIR");
        OpenDirectoryWithViewChoice(path);
        EXPECT_EQ(std::vector<std::string>(
                      {"accepted 1 Q:\\DIR|" + std::to_string(expectedTypes[choice]) + "|",
                       "openFileWindow " + std::to_string(expectedTypes[choice]) + " Q:\\DIR|" +
                           (expectedTypes[choice] == 5 ? "Q:\\DIR" : "") + "|source 0|set |done 0"}),
                  Settle());
    }
    for (int textId : {528, 529, 530, 1703}) EXPECT_NE(std::string::npos, shown.find(Str(GetText(textId))));
    g_Calls.clear();
    // The answer -1 stands for a menu closed without a choice, after which no Command may start.
    answer = -1;
    Text path("Q:\\DIR");
    OpenDirectoryWithViewChoice(path);
    EXPECT_TRUE(Settle().empty());
}

}  // namespace
