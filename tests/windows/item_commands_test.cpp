#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "menus/context/context_menu.h"
#include "ui/fields/edit_keys.h"
#include "ui/window/window_list.h"
#include "windows/items/item_command_services.h"
#include "windows/items/item_commands.h"
#include "windows/items/item_keys.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"

uint32_t FakeClock::now = 0;

namespace {

// The item kinds and modes, as the file windows hand them in.
constexpr int32_t kFile = 0;
constexpr int32_t kDirectory = 1;
constexpr int32_t kDirectoryMode = -1;
constexpr int32_t kDriveMode = -2;
constexpr int32_t kFileMode = -3;
constexpr WindowSerialId kStartingWindow = 7;
constexpr WindowSerialId kSelectionWindow = 12;

struct Item {
    const char* path;
    int32_t kind;
    int32_t mode;
    const char* currentFile;
    int32_t useItem;
};
// A file under the cursor; a directory; an archive as a file and as its
// root; a drive; a file inside an archive; a selection of a window whose
// current entry is a file; a program.
const Item kTextFile = {"C:\\A\\B.TXT", kFile, kFileMode, "C:\\A\\B.TXT", 0};
const Item kSubDirectory = {"C:\\A\\SUB", kDirectory, kDirectoryMode, "", 1};
const Item kArchiveFile = {"C:\\A\\P.ZIP", kFile, kFileMode, "C:\\A\\P.ZIP", 0};
const Item kArchiveRoot = {"C:\\A\\P.ZIP:", kDirectory, kDirectoryMode, "", 1};
const Item kDrive = {"C:", kDirectory, kDriveMode, "", 1};
const Item kInArchive = {"C:\\A\\P.ZIP:\\DOC.TXT", kFile, kFileMode, "C:\\A\\P.ZIP:\\DOC.TXT", 0};
const Item kSelection = {"C:\\A", kDirectory, kSelectionWindow, "C:\\A\\B.TXT", 0};
const Item kProgram = {"C:\\A\\RUN.EXE", kFile, kFileMode, "C:\\A\\RUN.EXE", 0};
const Item kAmpersandFile = {"C:\\A\\x&mark.txt", kFile, kFileMode, "C:\\A\\x&mark.txt", 0};

// What the commands did, one line each: "kind path|mode|arguments|extra".
std::vector<std::string> g_Commands;
std::vector<Command*> g_Waiting;
std::vector<void (*)(void*)> g_Entries;
// The other window's path the stand-in gives ("": none), and the starting
// windows it was asked about.
std::string g_OtherPath;
std::vector<int32_t> g_AskedFrom;
int g_CdDoorStarts = 0;
// The last Command's options, by key text id.
std::vector<std::string> g_Options;

std::string Describe(const Command& command) {
    return std::to_string(command.kind) + " " + Str(command.path) + "|" + std::to_string(command.mode) + "|" +
           Str(command.arguments) + "|" + std::to_string(static_cast<long long>(command.extra));
}

void NoteOptions(const Command& command) {
    g_Options.clear();
    g_Options.push_back("name " + Str(command.name) + " icon " + std::to_string(command.iconId));
    for (int id : {469, 471, 472, 473, 474, 475, 476, 477, 478, 198, 201}) {
        const ConfigPair* pair = FindConfigPair(&command.parameters, GetText(id));
        g_Options.push_back(std::to_string(id) + "=" + (pair ? Str(pair->value) : "-"));
    }
}

void Accepted(const Command& command) {
    g_Commands.push_back(Describe(command));
    NoteOptions(command);
}

void HoldTask(void (*entry)(void*), Command* command) {
    g_Entries.push_back(entry);
    g_Waiting.push_back(command);
}

RcString OtherPath(const RcString& defaultPath, int32_t startingSerial) {
    g_AskedFrom.push_back(startingSerial);
    RcString path;
    if (g_OtherPath.empty())
        path.InitCopy(defaultPath);
    else
        path.InitCStr(g_OtherPath.c_str());
    return path;
}

void CountCdDoor() { ++g_CdDoorStarts; }

class ItemCommandTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        CreateConfigStore();
        ResetCommandTargets();
        g_CommandTargets.accepted = Accepted;
        g_ItemCommandServices = ItemCommandServices{HoldTask, OtherPath, CountCdDoor};
        g_Commands.clear();
        g_Waiting.clear();
        g_Entries.clear();
        g_AskedFrom.clear();
        g_Options.clear();
        g_CdDoorStarts = 0;
        g_UserInterfaceEnding = false;
    }
    void TearDown() override {
        for (Command* command : g_Waiting) delete command;
        g_Waiting.clear();
        ResetItemCommandServices();
        ResetCommandTargets();
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }

    // Dispatches the key on the item; the started task entries run on this
    // task. A plain Command is described as it was handed over (running it
    // would open its dialog's stand-in only).
    int Dispatch(int32_t key, const Item& item, WindowSerialId window = kStartingWindow) {
        Text path(item.path);
        Text current(item.currentFile);
        const ItemRef ref = {path, item.kind, item.mode, &current.s, item.useItem};
        const int handled = DispatchItemCommand(window, key, ref);
        for (size_t i = 0; i < g_Waiting.size(); ++i) {
            if (g_Entries[i] == RunCommand) {
                Accepted(*g_Waiting[i]);
                delete g_Waiting[i];
            } else {
                g_Entries[i](g_Waiting[i]);
            }
        }
        g_Waiting.clear();
        g_Entries.clear();
        return handled;
    }
};

struct KeyCase {
    int32_t key;
    const Item* item;
    const char* otherPath;  // "": no other window
    const char* command;    // "": handled, but no Command
};

TEST_F(ItemCommandTest, EachItemKeyMakesItsCommand) {
    const KeyCase cases[] = {
        // Copy and move complete their target with the other window.
        {FunctionKey(5), &kTextFile, "D:\\X", "3 C:\\A\\B.TXT|-3|D:\\X|0"},
        {FunctionKey(5), &kTextFile, "", "3 C:\\A\\B.TXT|-3|C:\\A|0"},
        {CtrlLetterKey('C'), &kSubDirectory, "", "3 C:\\A\\SUB|-1|C:\\A\\SUB|0"},
        {CtrlLetterKey('K'), &kSelection, "D:\\X", "3 C:\\A|12|D:\\X|0"},
        {FunctionKey(6), &kTextFile, "D:\\X", "3 C:\\A\\B.TXT|-3|D:\\X|1"},
        {CtrlLetterKey('M'), &kSubDirectory, "", "3 C:\\A\\SUB|-1|C:\\A\\SUB|1"},
        // Properties only on a drive's own files and directories.
        {kKeyAltEnter, &kTextFile, "", "28 C:\\A\\B.TXT|-3||0"},
        {kKeyAltEnter, &kDrive, "", "28 C:|-2||0"},
        {kKeyAltEnter, &kArchiveRoot, "", "28 C:\\A\\P.ZIP|-3||0"},
        {kKeyAltEnter, &kInArchive, "", ""},
        {kKeyDelete, &kTextFile, "", "4 C:\\A\\B.TXT|-3||0"},
        {CtrlLetterKey('L'), &kSelection, "", "4 C:\\A|12||0"},
        {CtrlLetterKey('X'), &kSubDirectory, "", "4 C:\\A\\SUB|-1||0"},
        {FunctionKey(8), &kDrive, "", "4 C:|-2||0"},
        {CtrlLetterKey('A'), &kTextFile, "", "9 C:\\A\\B.TXT|-3||0"},
        {CtrlLetterKey('T'), &kSubDirectory, "", "9 C:\\A\\SUB|-1||0"},
        {CtrlLetterKey('D'), &kTextFile, "", "10 C:\\A\\B.TXT|-3||0"},
        {CtrlLetterKey('P'), &kTextFile, "", "11 C:\\A\\B.TXT|-3||0"},
        {CtrlFunctionKey(9), &kSelection, "", "11 C:\\A|12||0"},
        {CtrlLetterKey('U'), &kTextFile, "", "8 C:\\A\\B.TXT|-3||0"},
        {AltFunctionKey(5), &kSubDirectory, "", "26 C:\\A\\SUB|-1||0"},
        {CtrlLetterKey('E'), &kTextFile, "", "5 C:\\A\\B.TXT|-3||0"},
        {CtrlLetterKey('E'), &kSubDirectory, "", ""},
        // Find in a directory, or in a file as a container.
        {CtrlLetterKey('F'), &kSubDirectory, "", "23 C:\\A\\SUB|-1||0"},
        {CtrlLetterKey('S'), &kArchiveFile, "", "23 C:\\A\\P.ZIP:|-1||0"},
        {AltFunctionKey(7), &kArchiveRoot, "", "23 C:\\A\\P.ZIP:|-1||0"},
        // New directories and updates in the directory part.
        {CtrlLetterKey('N'), &kTextFile, "", "13 C:\\A|-1||0"},
        {FunctionKey(7), &kSubDirectory, "", "13 C:\\A\\SUB|-1||0"},
        {FunctionKey(7), &kArchiveRoot, "", "13 C:\\A\\P.ZIP:|-1||0"},
        {CtrlLetterKey('R'), &kSelection, "", "6 C:\\A|-1||0"},
        {CtrlLetterKey('V'), &kSubDirectory, "", "7 C:\\A\\SUB|-1||0"},
        {CtrlLetterKey('Z'), &kTextFile, "", "29 C:\\A\\B.TXT|-3||0"},
        {AltFunctionKey(3), &kSelection, "", "7 C:\\A|12||0"},
        // F3 and F4 take the current file unless the item is to be used.
        {FunctionKey(3), &kTextFile, "", "29 C:\\A\\B.TXT|-1||0"},
        {FunctionKey(3), &kSelection, "", "29 C:\\A\\B.TXT|-1||0"},
        {FunctionKey(3), &kSubDirectory, "", "7 C:\\A\\SUB|-1||0"},
        {FunctionKey(4), &kTextFile, "", "5 C:\\A\\B.TXT|-1||0"},
        {FunctionKey(4), &kSubDirectory, "", "5 C:\\A\\SUB\\|-1||0"},
        {ShiftFunctionKey(4), &kTextFile, "", "5 C:\\A\\|-1||0"},
        {FunctionKey(2), &kSubDirectory, "", "18 Directories|-1||0"},
        {FunctionKey(2), &kTextFile, "", "18 Files|-1||0"},
        {FunctionKey(9), &kTextFile, "", "17 |-1||0"},
        {AltFunctionKey(9), &kProgram, "", "27 C:\\A\\RUN.EXE|-3||0"},
        {AltFunctionKey(9), &kTextFile, "", "27 C:\\A|-1||0"},
        {AltFunctionKey(12), &kSubDirectory, "", "24 C:\\A\\SUB\\|-1||0"},
        {AltFunctionKey(12), &kTextFile, "", "24 C:\\A\\B.TXT|-3||0"},
        // F11 unpacks an archive into the other window, or packs into it.
        {FunctionKey(11), &kArchiveFile, "D:\\X", "3 C:\\A\\P.ZIP:|-1|D:\\X\\P|0"},
        {FunctionKey(11), &kArchiveRoot, "D:\\X", "3 C:\\A\\P.ZIP:|-1|D:\\X\\P|0"},
        {FunctionKey(11), &kArchiveFile, "", "3 C:\\A\\P.ZIP:|-1|C:\\A\\P|0"},
        {FunctionKey(11), &kDrive, "D:\\X", "3 C:|-2|D:\\X\\C.ZIP|0"},
        {FunctionKey(11), &kDrive, "", "3 C:|-2|C:.ZIP|0"},
        {FunctionKey(11), &kSubDirectory, "D:\\X", "3 C:\\A\\SUB|-1|D:\\X\\SUB.ZIP|0"},
        {FunctionKey(11), &kTextFile, "D:\\X", "3 C:\\A\\B.TXT|-3|D:\\X\\A.ZIP|0"},
        {FunctionKey(12), &kTextFile, "", ""},
        // A name holding '&' is one operand, whatever it holds.
        {FunctionKey(5), &kAmpersandFile, "D:\\X", "3 C:\\A\\x&mark.txt|-3|D:\\X|0"},
    };
    std::set<int32_t> itemKeys;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " on " + c.item->path);
        itemKeys.insert(c.key);
        g_Commands.clear();
        g_OtherPath = c.otherPath;
        EXPECT_EQ(1, Dispatch(c.key, *c.item));
        const std::vector<std::string> expected =
            *c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
        EXPECT_EQ(expected, g_Commands);
    }
    EXPECT_EQ(1, g_CdDoorStarts);
    // Every other code, characters and Alt+F4's place among them, is left
    // to the caller and starts nothing.
    g_Commands.clear();
    for (int32_t key = 0; key < 2048; ++key) {
        if (itemKeys.count(key)) continue;
        EXPECT_EQ(0, Dispatch(key, kTextFile)) << key;
    }
    EXPECT_EQ(0, Dispatch('x', kSubDirectory));
    EXPECT_EQ(0, Dispatch(AltFunctionKey(4), kTextFile));
    EXPECT_TRUE(g_Commands.empty());
    EXPECT_EQ(1, g_CdDoorStarts);
}

TEST_F(ItemCommandTest, TheStartingWindowRidesWithPackingOnly) {
    g_OtherPath = "D:\\X";
    Dispatch(FunctionKey(11), kArchiveFile, 41);
    Dispatch(FunctionKey(5), kTextFile, 41);
    // The pack asks from its window; the copy asks for the window behind
    // the topmost. The pack's extra value was cleared before it ran.
    EXPECT_EQ((std::vector<int32_t>{41, -1}), g_AskedFrom);
    EXPECT_EQ((std::vector<std::string>{"3 C:\\A\\P.ZIP:|-1|D:\\X\\P|0", "3 C:\\A\\B.TXT|-3|D:\\X|0"}),
              g_Commands);
}

TEST_F(ItemCommandTest, UnpackAndPackCarryTheirNamesAndOptions) {
    g_OtherPath = "D:\\X";
    Dispatch(FunctionKey(11), kArchiveFile);
    EXPECT_EQ((std::vector<std::string>{"name " + Str(GetText(468)) + " icon 9004", "469=No", "471=No", "472=No",
                                        "473=No", "474=No", "475=Yes", "476=No", "477=Yes", "478=No", "198=*.*",
                                        "201=0"}),
              g_Options);
    Dispatch(FunctionKey(11), kSubDirectory);
    EXPECT_EQ("name " + Str(GetText(470)) + " icon 9004", g_Options[0]);
    EXPECT_EQ("469=Yes", g_Options[1]);
}

std::vector<std::string> Operands(const char* path, int32_t source, bool selection, uint32_t flags) {
    Text text(path);
    CountedList* list = BuildOperandList(text, source, selection, flags);
    std::vector<std::string> operands;
    if (!list) return {"null"};
    for (int32_t i = 0; i < list->Count(); ++i) operands.push_back(Str(*static_cast<RcString*>(list->GetAt(i))));
    DeleteStringList(list);
    return operands;
}

TEST_F(ItemCommandTest, OperandListsHoldEachPathAsOneElement) {
    struct OperandCase {
        const char* path;
        int32_t source;
        bool selection;
        uint32_t flags;
        std::vector<std::string> operands;
    };
    const OperandCase cases[] = {
        {"C:\\A\\B.TXT", kFileMode, true, 0, {"C:\\A\\B.TXT"}},
        {"C:\\A\\SUB", kDirectoryMode, true, kOperandsAddBackslash, {"C:\\A\\SUB\\"}},
        {"C:\\A\\SUB", kDirectoryMode, true, kOperandsSelectionOnly, {"null"}},
        {"C:\\A\\B.TXT", kFileMode, false, kOperandsSelectionOnly, {"B.TXT"}},
        {"C:\\A\\B.TXT", kFileMode, false, kOperandsAddBackslash, {"C:\\A\\B.TXT"}},
        // A window that is not there gives no selection.
        {"C:\\A", 99999, true, 0, {"null"}},
        {"C:\\A\\x&mark.txt", kFileMode, true, 0, {"C:\\A\\x&mark.txt"}},
        {"C:\\A B\\x&mark.txt", kFileMode, false, kOperandsSelectionOnly, {"x&mark.txt"}},
    };
    for (const OperandCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.source));
        EXPECT_EQ(c.operands, Operands(c.path, c.source, c.selection, c.flags));
    }
}

// The context menu's stand-ins: the menu steps the clock while it is up,
// the lock waits for the helper task as the real one does.
std::vector<std::string> g_MenuEvents;
bool g_Unlocked = false;
uint32_t g_MenuStart = 0;
std::vector<std::pair<uint32_t, bool>> g_UnlockedAt;

class ItemContextMenuTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        g_MenuEvents.clear();
        g_UnlockedAt.clear();
        g_Unlocked = false;
        // Just below 2^32, so the second wraps round.
        FakeClock::Install(0xFFFFFE00u);
        g_ItemContextServices = ItemContextServices{ShowMenu, CaseMode, Lock, Unlock};
    }
    void TearDown() override {
        ResetItemContextServices();
        TaskSystemTest::TearDown();
    }

    static void LetOthersRun() {
        for (int turn = 0; turn < 8; ++turn) YieldTask();
    }
    static int ShowMenu(const RcString& path, int32_t type, int32_t mode, int show, int32_t caseMode) {
        g_MenuEvents.push_back("menu " + Str(path) + " " + std::to_string(type) + " " + std::to_string(mode) + " " +
                               std::to_string(show) + " " + std::to_string(caseMode));
        g_MenuStart = FakeClock::now;
        for (int step = 0; step < 6; ++step) {
            LetOthersRun();
            g_UnlockedAt.emplace_back(FakeClock::now - g_MenuStart, g_Unlocked);
            FakeClock::now += 250;
        }
        return 1;
    }
    static int32_t CaseMode(const RcString&) { return 2; }
    static bool Lock(WindowSerialId window) {
        while (!g_Unlocked) YieldTask();
        g_MenuEvents.push_back("lock " + std::to_string(window));
        return true;
    }
    static void Unlock(WindowSerialId window) {
        g_Unlocked = true;
        g_MenuEvents.push_back("unlock " + std::to_string(window));
    }
};

TEST_F(ItemContextMenuTest, TheLockPassesToAHelperForOneSecondAndComesBack) {
    SetTaskError(0);
    Text path("C:\\A\\B.TXT");
    ShowItemContextMenu(path, kFileMode, kStartingWindow);
    EXPECT_EQ((std::vector<std::string>{"menu C:\\A\\B.TXT 0 -3 1 2", "unlock 7", "lock 7"}), g_MenuEvents);
    // Held through 750 ms of menu time, released once a second has passed.
    EXPECT_EQ((std::vector<std::pair<uint32_t, bool>>{
                  {0, false}, {250, false}, {500, false}, {750, false}, {1000, true}, {1250, true}}),
              g_UnlockedAt);
    EXPECT_EQ(kErrCancelled, TakeTaskError(0));
}

// Closing the program while a menu is up must not wait for the hand-over:
// the end gives running tasks only a short while.
TEST_F(ItemContextMenuTest, TheLockComesBackAtOnceWhenTheProgramEnds) {
    const FoundationUpcalls saved = g_Upcalls;
    g_Upcalls.isQuitRequested = [] { return true; };
    Text path("C:\\A\\B.TXT");
    ShowItemContextMenu(path, kFileMode, kStartingWindow);
    g_Upcalls = saved;
    ASSERT_FALSE(g_UnlockedAt.empty());
    EXPECT_EQ((std::pair<uint32_t, bool>{0, true}), g_UnlockedAt.front());
    // Given back as soon as the helper ran, before the menu came up.
    EXPECT_EQ((std::vector<std::string>{"unlock 7", "menu C:\\A\\B.TXT 0 -3 1 2", "lock 7"}), g_MenuEvents);
}

TEST_F(ItemContextMenuTest, AnArchiveRootShowsTheArchiveFilesMenu) {
    const struct {
        const char* path;
        int32_t mode;
        const char* menu;
    } cases[] = {
        {"C:\\A\\P.ZIP:", kDirectoryMode, "menu C:\\A\\P.ZIP 0 -3 1 2"},
        {"C:", kDriveMode, "menu C: 1 -2 1 2"},
        {"C:\\A", kDirectoryMode, "menu C:\\A 1 -1 1 2"},
        {"C:\\A", kSelectionWindow, "menu C:\\A 1 12 0 2"},
    };
    for (const auto& c : cases) {
        g_MenuEvents.clear();
        g_UnlockedAt.clear();
        g_Unlocked = false;
        Text path(c.path);
        ShowItemContextMenu(path, c.mode, kStartingWindow);
        ASSERT_FALSE(g_MenuEvents.empty());
        EXPECT_EQ(c.menu, g_MenuEvents[0]);
    }
}

}  // namespace
