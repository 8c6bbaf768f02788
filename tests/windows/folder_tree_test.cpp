// Folder tree windows on a real host tree: opened from their seven texts by
// the factory, their fields, options and saved state, the OK checks, and
// the entries they hand to the shortcut dialog (a directory window's marked
// files, or the source alone), with the shell links recorded.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/saved_window_lists.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/file_types.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/boxes/message_box.h"
#include "ui/startup/shell_services.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/folder/folder_tree_install.h"
#include "windows/folder/folder_tree_menus.h"
#include "windows/folder/folder_tree_window.h"
#include "windows/shortcuts/shell_link_services.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/tree_install.h"
#include "windows/tree/window/tree_window_list.h"
#include "windows/tree/window/tree_window_services.h"
#include "tests/windows/menubar_parsed_menu.h"

namespace {

// As the source text this leaves the source field empty but keeps the browse from opening.
// SaveState writes the same text where the source field is empty.
constexpr int kTextNoText = 23;

// The shell links the dialog asked for: link path and target.
struct Link {
    std::string link;
    std::string target;
};
// Filled by RecordLink in the order the links are asked for. SetUp empties it, and a test that
// presses OK in several rounds empties it before each one.
std::vector<Link> g_Links;
// Counts the browses for a path and for a directory together, as SetUp points both upcalls at
// CountBrowse.
int g_Browses = 0;

// Writes no link to the disk and reports success, so the operation carries on as if the link were
// made. The service gets the target first, while the record keeps the link path first.
bool RecordLink(const RcString& target, const RcString& linkPath, const RcString&, const RcString&) {
    g_Links.push_back({Str(linkPath), Str(target)});
    return true;
}
// Resolving a path gives a copy of that path, so a source reaches the operation as it was given.
RcString PathItself(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}
// A program is described by its name without the extension.
RcString DescribeByName(const RcString& path) {
    std::string name = Str(path);
    // For W:\X\BIN\TOOL.EXE this leaves TOOL.EXE, and the next line cuts at the first dot and
    // leaves TOOL. Without a backslash, npos + 1 wraps to 0 and the whole name stays; without a
    // dot, substr keeps everything.
    name = name.substr(name.rfind('\\') + 1);
    name = name.substr(0, name.find('.'));
    RcString text;
    text.InitBuffer(name.data(), int32_t(name.size()));
    return text;
}
// Leaves the path it could fill untouched and returns 0, so the source field is still empty after
// the browse.
int CountBrowse(WindowBase*, RcString*, int32_t*, const RcString&, const RcString&) {
    ++g_Browses;
    return 0;
}

// The seven texts of a folder tree.
struct SevenTexts {
    // Numbers are passed as text too. The kind is a negative number or, in the test of marked
    // files, the id of the directory window whose marks are wanted. The source is empty by
    // default, which makes the window browse as it opens.
    std::string source, target, arguments, title = "Create Shortcut", icon = "9095", all = "1", kind = "-3";
};

// Makes a list with its own copy of each text, so the SevenTexts may go out of scope. The list
// goes to a window description together with the function that releases it.
CountedList* NewTexts(const SevenTexts& texts) {
    CountedList* list = NewCountedList();
    // The window knows the texts by position, so the order in these braces matters: index 0 is the
    // source, 2 the arguments and 6 the kind.
    for (const std::string* text : {&texts.source, &texts.target, &texts.arguments, &texts.title, &texts.icon,
                                    &texts.all, &texts.kind}) {
        Text line(*text);
        list->InsertAt(NewStringCopy(line), list->Count());
    }
    return list;
}

// Copies the texts out and leaves the list to its owner. The items are untyped pointers, so the
// list must hold RcString items as NewTexts puts them in.
std::vector<std::string> ListTexts(const CountedList* list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->Count(); ++i) texts.push_back(Str(*static_cast<const RcString*>(list->GetAt(i))));
    return texts;
}

// The first line of a text.
std::string FirstLine(int textId) {
    const std::string text = Str(GetText(textId));
    // A text without a line break is returned whole, since find gives npos and substr then keeps
    // everything.
    return text.substr(0, text.find('\n'));
}

// Shared by the test and the task that presses OK. It lives on the stack of PressOkAnsweringBoxes,
// which waits for done; the task sets that last, after its final use of the window.
struct OkRun {
    FolderTreeWindow* window;
    WindowSerialId id;
    bool done;
};

// The OK button as the input loop hands it over, in a task of its own (the
// boxes and the dialog wait there).
void PressOk(void* argument) {
    auto* run = static_cast<OkRun*>(argument);
    // The window is looked up by its serial id and compared with the pointer, as it may have gone
    // before this task got its turn. In that case no event is sent and the run still ends.
    if (LockWindowBySerial(run->id) == run->window) {
        run->window->OnEvent(ControlEvent{0, 0, kFolderOkButton, 0});
        // A successful OK closes the window, so it is looked up again and unlocked only if it is
        // still there.
        if (FindWindowBySerial(run->id) == run->window) UnlockWindowBySerial(run->id);
    }
    SetTaskError(0);
    run->done = true;
}

// Opens real windows on a scratch folder of the host and replaces the services that would make
// links, describe programs or ask for a path. Tests open a window through the factory, let the
// tasks run with Settle, and then read the fields or g_Links.
class FolderTreeTest : public WindowTest {
protected:
    void SetUp() override {
        // The base class is set up first and torn down last, with the file window environment
        // inside it, because the windows of these tests need both.
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        ResetFileWindowWork();
        InstallTreeWindows();
        InstallFolderTreeWindows();
        CreateTreeWindowList();
        g_Links.clear();
        g_Browses = 0;
        g_ShellLinkServices.createShellLink = RecordLink;
        g_ShellLinkServices.resolveShellLink = PathItself;
        // The old function is kept before it is replaced, since TearDown puts this pointer back.
        // The shell link services are put back by a reset call instead.
        savedDescription_ = g_FileTypeServices.getProgramDescription;
        g_FileTypeServices.getProgramDescription = DescribeByName;
        g_UiUpcalls.browseForPath = CountBrowse;
        g_UiUpcalls.browseForDirectory = CountBrowse;
        savedQuickStart_ = QuickStartOperations;
        savedMinimise_ = MinimizeProgressWindows;
        // The shortcut dialog goes ahead at once with all without asking.
        QuickStartOperations = 1;
        MinimizeProgressWindows = 0;
        // The process id keeps two runs at the same time apart. A tree left by an earlier process
        // with the same id is removed first, because CreateDirectoryA fails on a folder that
        // exists.
        scratch = "W:\\fttest-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // MENU has to come before its subfolder TOOLS, since CreateDirectoryA makes no parent
        // folders.
        for (const char* dir : {"\\MENU", "\\MENU\\TOOLS", "\\BIN", "\\SEL"})
            ASSERT_TRUE(CreateDirectoryA((scratch + dir).c_str(), nullptr));
        // The programs are never run, so two bytes of content are enough.
        WriteHostFile(scratch + "\\BIN\\TOOL.EXE", "MZ");
        for (const char* name : {"\\SEL\\ONE.EXE", "\\SEL\\TWO.EXE", "\\SEL\\THREE.EXE"})
            WriteHostFile(scratch + name, "MZ");
        // The archive lies beside TOOLS in the target folder, which lets one test check that it
        // gets no node and another build paths that lead inside it.
        ASSERT_TRUE(CopyFileA("W:\\tests\\windows\\file-window-fixtures\\A.ZIP", (scratch + "\\MENU\\A.ZIP").c_str(),
                              FALSE))
            << "the archive fixture is missing";
    }
    void TearDown() override {
        // Tasks still under way get to finish before their windows go. Each Delete takes the
        // window out of its list, so deleting index 0 until the count is 0 reaches all of them.
        Settle();
        while (TreeWindowCount() > 0) TreeWindowAt(0)->Delete(1);
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        // What the deletions left to do runs here, while the lists and the environment it may use
        // still exist.
        Settle();
        QuickStartOperations = savedQuickStart_;
        MinimizeProgressWindows = savedMinimise_;
        g_FileTypeServices.getProgramDescription = savedDescription_;
        ResetShellLinkServices();
        // Frees the lists that a test saved but did not take back, for example when an ASSERT
        // ended it early.
        FreeSavedWindowLists();
        DestroyTreeWindowList();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // Opens a folder tree through the factory as the command runner does;
    // the result it reported.
    int32_t OpenFolderTree(const SevenTexts& texts, bool withTexts = true) {
        auto* description = new WindowDescription(kFolderTreeWindow, Text(texts.target), 40, 40, 1);
        // The settings come from no section here. The test of a restored section uses
        // kSettingsFromSection instead.
        description->settingsSource = kSettingsAlreadyLoaded;
        // Without the texts the description has no entries, as for a saved section whose list is
        // gone.
        if (withTexts) {
            description->entries = NewTexts(texts);
            description->entriesRelease = DeleteLineListTask;
        }
        int32_t result = 0;
        // The opening reports through a pointer to this local, so Settle must run before the
        // function returns. The result is 1 for an opened window, kWindowOpenFailed for a refused
        // one, and stays 0 if nothing was reported.
        description->doneFlag = &result;
        OpenFileWindow(description, 0);
        Settle();
        return result;
    }

    // A folder tree for TOOL.EXE on MENU, opened and found.
    FolderTreeWindow* OpenForTool() {
        SevenTexts texts;
        texts.source = scratch + "\\BIN\\TOOL.EXE";
        texts.target = scratch + "\\MENU";
        EXPECT_EQ(1, OpenFolderTree(texts));
        return OnlyFolderTree();
    }

    static FolderTreeWindow* OnlyFolderTree() {
        // The type check makes the cast below valid, since the list holds tree windows of other
        // types too.
        if (TreeWindowCount() != 1 || TreeWindowAt(0)->HostWindowType() != kFolderTreeType) return nullptr;
        return static_cast<FolderTreeWindow*>(TreeWindowAt(0));
    }

    static std::string Field(WindowBase* window, int32_t id) { return Str(AutoString(window->GetEditTextById(id))); }

    // Presses OK in a task; answers every message box that comes up with
    // its only button and records its text. Returns when the press is over.
    std::vector<std::string> PressOkAnsweringBoxes(FolderTreeWindow* window) {
        std::vector<std::string> boxes;
        std::vector<WindowSerialId> answered;
        OkRun run = {window, window->GetId(), false};
        CreateTask(PressOk, &run, kTaskOrdinary);
        const DWORD start = GetTickCount();
        // Gives up after 30 seconds, so an OK that never ends fails the test and does not hang it.
        // The unsigned difference stays right when the tick count wraps around.
        while (!run.done && GetTickCount() - start < 30000) {
            Settle();
            WindowBase* box = OpenBox(answered);
            if (!box) continue;
            // The text is drawn before the box is answered, as the box may be gone after that.
            boxes.push_back(DrawnText(*box));
            const WindowSerialId serial = box->GetId();
            // Noted before the event is sent, so a box that stays in the window list for a while
            // is not counted twice. Serial ids are used because a later box could get the address
            // of a deleted one.
            answered.push_back(serial);
            // The box can disappear before the lock is had. Its text is already recorded, and the
            // loop goes on without sending an event.
            if (LockWindowBySerial(serial) != box) continue;
            box->OnEvent(ControlEvent{0, 0, 0, 0});
            // The answer normally closes the box, so it is unlocked only if its serial still finds
            // it.
            if (FindWindowBySerial(serial) == box) UnlockWindowBySerial(serial);
            SetTaskError(0);
        }
        EXPECT_TRUE(run.done) << "OK ended";
        Settle();
        return boxes;
    }

    // A shown message box not answered yet (the notice of the same title
    // has no controls).
    static WindowBase* OpenBox(const std::vector<WindowSerialId>& answered) {
        // The window list is a ring with g_WindowList as its head: the walk starts behind the head
        // and ends on coming back to it, so an empty list gives nullptr.
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            WindowBase* window = link->window;
            bool seen = false;
            for (WindowSerialId id : answered) seen = seen || id == window->GetId();
            if (!seen && window->GetTitle().Equals(GetText(kTextBoxTitle)) && window->ControlCount() > 0)
                return window;
        }
        return nullptr;
    }

    // Expects to be the only file window open. With any other number of file windows it returns
    // nullptr, so a test cannot mark files in the wrong one.
    FileWindow* OpenDirectoryWindow(const std::string& path) {
        auto* description = new WindowDescription(kDirectoryWindow, Text(path), 300, 40, 1);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, 0);
        Settle();
        EXPECT_EQ(1, result);
        return FileWindowCount() == 1 ? FileWindowAt(0) : nullptr;
    }

    std::string scratch;

private:
    // The values SetUp found before it changed them, kept for TearDown.
    RcString (*savedDescription_)(const RcString& path) = nullptr;
    int32_t savedQuickStart_ = 0;
    int32_t savedMinimise_ = 0;
};

TEST_F(FolderTreeTest, OpensFromItsSevenTextsWithFoldersOnlyAsNodes) {
    SevenTexts texts;
    texts.source = scratch + "\\BIN\\TOOL.EXE";
    texts.target = scratch + "\\MENU";
    texts.arguments = "/quiet";
    texts.title = "Make a Link";
    ASSERT_EQ(1, OpenFolderTree(texts));
    FolderTreeWindow* window = OnlyFolderTree();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("Make a Link", Str(window->GetTitle()));
    EXPECT_EQ(9095, window->GetIconId());
    EXPECT_EQ(texts.source, Field(window, kFolderSourceField));
    EXPECT_EQ(texts.target, Field(window, kFolderTargetField));
    EXPECT_EQ("/quiet", Field(window, kFolderArgumentsField));
    EXPECT_EQ(1, window->GetCheckById(kFolderAllBox));
    EXPECT_EQ(-3, window->SourceKind());
    EXPECT_EQ(0, g_Browses) << "a source was given";
    // Nodes whose kind is not settled yet could still change the tree, so the rows are read only
    // when none is left.
    ASSERT_TRUE(SettleUntil([&] { return window->Tree().undeterminedCount == 0; }));
    std::vector<std::string> rows;
    for (int32_t i = 0; i < window->Tree().NodeCount(); ++i)
        rows.push_back(Str(AutoString(window->Tree().NodeAt(i)->GetPath())));
    EXPECT_EQ((std::vector<std::string>{texts.target, texts.target + "\\TOOLS"}), rows)
        << "the archive is no node";
}

TEST_F(FolderTreeTest, TheSourceTextDecidesWhetherItsBrowseOpensAtOnce) {
    struct Case {
        const char* name;
        bool noText;   // text 23 as the source
        int browses;
    };
    // Both cases show an empty source field and differ only in the number of browses.
    for (const Case& c : {Case{"empty source", false, 1}, Case{"text 23", true, 0}}) {
        SCOPED_TRACE(c.name);
        g_Browses = 0;
        SevenTexts texts;
        texts.source = c.noText ? Str(GetText(kTextNoText)) : "";
        texts.target = scratch + "\\MENU";
        ASSERT_EQ(1, OpenFolderTree(texts));
        FolderTreeWindow* window = OnlyFolderTree();
        ASSERT_NE(nullptr, window);
        EXPECT_EQ("", Field(window, kFolderSourceField));
        EXPECT_EQ(c.browses, g_Browses);
        // The window goes before the next round, as OnlyFolderTree accepts just one tree window.
        window->Delete(1);
        Settle();
    }
}

TEST_F(FolderTreeTest, ACurrentFolderGoesIntoTheTargetField) {
    FolderTreeWindow* window = OpenForTool();
    ASSERT_NE(nullptr, window);
    // Row 1 must exist before it can be made current. Row 0 is MENU itself and row 1 its subfolder
    // TOOLS.
    ASSERT_TRUE(SettleUntil([&] { return window->Tree().NodeCount() == 2; }));
    ASSERT_EQ(window, LockWindowBySerial(window->GetId()));
    window->Tree().list->SetCurrent(1, false);
    UnlockWindowBySerial(window->GetId());
    // The target field is read after the tasks have run, with the window unlocked for them.
    Settle();
    EXPECT_EQ(scratch + "\\MENU\\TOOLS", Field(window, kFolderTargetField));
    EXPECT_EQ(1, TreeWindowCount()) << "no other window opened";
}

TEST_F(FolderTreeTest, LoadOptionsFillsOnlyTheEmptyFields) {
    FolderTreeWindow* window = OpenForTool();
    ASSERT_NE(nullptr, window);
    Text section("FolderOptions");
    // This lock is held across the writes and handed to LoadOptions, whose second argument 1 says
    // so and makes it give the lock back. An UnlockConfig here as well would be one too many.
    LockConfig();
    CreateConfigSection(section);
    // Source and target were filled when the window opened, so these two values must be ignored.
    // The arguments field was empty and takes -x.
    WriteConfigString(section, GetText(199), Text("C:\\OTHER.EXE"));
    WriteConfigString(section, GetText(200), Text("C:\\ELSEWHERE"));
    WriteConfigString(section, GetText(610), Text("-x"));
    // Text 455 is the key of the width. A width of 10 is below the least width, and the check
    // further down expects it raised to exactly that.
    WriteConfigInt(section, GetText(455), 10);
    WriteConfigInt(section, GetText(456), 5000);
    ASSERT_EQ(window, LockWindowBySerial(window->GetId()));
    EXPECT_EQ(1, window->LoadOptions(section, 1)) << "the lock is given back";
    UnlockWindowBySerial(window->GetId());
    Settle();
    EXPECT_EQ(scratch + "\\BIN\\TOOL.EXE", Field(window, kFolderSourceField));
    EXPECT_EQ(scratch + "\\MENU", Field(window, kFolderTargetField));
    EXPECT_EQ("-x", Field(window, kFolderArgumentsField));
    int32_t leastWidth = 0, leastHeight = 0;
    window->GetMinimumSize(&leastWidth, &leastHeight);
    EXPECT_EQ(leastWidth, window->GetClientWidth()) << "raised to the minimum";

    Text broken("FolderBroken");
    LockConfig();
    CreateConfigSection(broken);
    // A width that is no number makes LoadOptions return 0. Here the lock is given back first,
    // which is why the second argument is 0.
    WriteConfigString(broken, GetText(455), Text("wide"));
    UnlockConfig();
    EXPECT_EQ(0, window->LoadOptions(broken, 0)) << "an unreadable width";
    SetTaskError(0);
}

TEST_F(FolderTreeTest, SaveStateKeepsTheTextsForThisRunOnly) {
    SevenTexts texts;
    texts.source = "";
    texts.target = scratch + "\\MENU";
    texts.arguments = "-a";
    texts.kind = "-1";
    ASSERT_EQ(1, OpenFolderTree(texts));
    FolderTreeWindow* window = OnlyFolderTree();
    ASSERT_NE(nullptr, window);
    Text section("SavedFolderTree");

    // The list of texts is kept in memory only, so a section written while the program ends would
    // name a list the next run does not have. SaveState must then write neither the section nor
    // the list.
    g_UserInterfaceEnding = true;
    EXPECT_EQ(0, window->SaveState(section));
    g_UserInterfaceEnding = false;
    EXPECT_FALSE(ConfigSectionExists(section)) << "nothing while the program ends";
    EXPECT_EQ(0, KeptSavedWindowListCount());

    ASSERT_EQ(1, window->SaveState(section));
    // The section holds the window type under text 76, the target under text 74 and the id of the
    // kept list under text 573. The other texts are only in that list.
    EXPECT_EQ(kFolderTreeWindow, ReadConfigInt(section, GetText(76), 0, 10));
    EXPECT_EQ(texts.target, Str(AutoString(ReadConfigString(section, GetText(74)))));
    uint32_t id = 0;
    ASSERT_TRUE(ParseSavedWindowListId(AutoString(ReadConfigString(section, GetText(573))), &id));
    // Asking with the wrong type does not use the list up: the next call, with the right type,
    // still gets it.
    EXPECT_EQ(nullptr, TakeSavedWindowList(id, kSearchResultWindow).items) << "another type gets nothing";
    SavedWindowList kept = TakeSavedWindowList(id, kFolderTreeWindow);
    ASSERT_NE(nullptr, kept.items);
    // The empty source is written as text 23, so that reopening does not browse. Icon and kind are
    // padded on the left to 11 characters, for example seven spaces before 9095; the check of the
    // all box is a plain 1.
    EXPECT_EQ((std::vector<std::string>{Str(GetText(kTextNoText)), texts.target, "-a", "Create Shortcut",
                                        "       9095", "1", "         -1"}),
              ListTexts(static_cast<CountedList*>(kept.items)));
    EXPECT_EQ(nullptr, TakeSavedWindowList(id, kFolderTreeWindow).items) << "taken once";
    // A list that was taken belongs to the taker. No description receives this one, so it is
    // released here.
    ReleaseSavedWindowList(kept);
}

// A window an operation saved comes back within the run with its texts.
TEST_F(FolderTreeTest, ARestoredSectionTakesItsListBack) {
    SevenTexts texts;
    texts.target = scratch + "\\MENU";
    texts.arguments = "-a";
    ASSERT_EQ(1, OpenFolderTree(texts));
    FolderTreeWindow* window = OnlyFolderTree();
    ASSERT_NE(nullptr, window);
    Text section("ReleasedFolderTree");
    ASSERT_EQ(1, window->SaveState(section));
    // The first window is closed before its list is taken, which shows that the list does not
    // depend on the window.
    window->Delete(1);
    Settle();
    // Opening the first window with an empty source counted a browse. The count starts again so
    // that only the reopened window is measured.
    g_Browses = 0;

    uint32_t id = 0;
    ASSERT_TRUE(ParseSavedWindowListId(AutoString(ReadConfigString(section, GetText(573))), &id));
    auto* description = new WindowDescription(kFolderTreeWindow, Text(texts.target), 40, 40, 0);
    description->settingsSource = kSettingsFromSection;
    description->settingsSection.Assign(section);
    const SavedWindowList kept = TakeSavedWindowList(id, kFolderTreeWindow);
    // The list and its release function move to the description together, so
    // ReleaseSavedWindowList must not be called on it here.
    description->entries = kept.items;
    description->entriesRelease = kept.release;
    int32_t result = 0;
    description->doneFlag = &result;
    OpenFileWindow(description, 0);
    Settle();
    EXPECT_EQ(1, result);
    window = OnlyFolderTree();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("", Field(window, kFolderSourceField));
    EXPECT_EQ(0, g_Browses) << "an empty source saved as text 23 opens no browse";
    EXPECT_EQ(texts.target, Field(window, kFolderTargetField));
    EXPECT_EQ("-a", Field(window, kFolderArgumentsField));
}

// The description the window handed over for its replacement. The test that caused it has to
// release the entries and delete it.
WindowDescription* g_Replacement = nullptr;
// Keeps the description without opening anything, so the old window stays and can still be
// unlocked afterwards.
void KeepReplacement(WindowDescription* description, WindowSerialId) { g_Replacement = description; }

// The Start Menu entry of the first menu replaces the window by one on that
// folder that keeps the fields.
TEST_F(FolderTreeTest, AFolderOfTheMenuReplacesTheWindowKeepingTheFields) {
    FolderTreeWindow* window = OpenForTool();
    ASSERT_NE(nullptr, window);
    // Changed after opening, so finding -q in the new description shows that the texts come from
    // the fields and not from those the window was opened with.
    window->SetEditTextById(kFolderArgumentsField, Text("-q"));
    // Fills g_StartMenuDirectory, which both the menu entry and the check below read.
    // FreeSpecialFolders at the end is its counterpart.
    ReadSpecialFolders();
    g_TreeWindowServices.replaceWindow = KeepReplacement;
    ASSERT_EQ(window, LockWindowBySerial(window->GetId()));
    window->OnEvent(ControlEvent{201, 0, kEventMenuCommand, 0});
    UnlockWindowBySerial(window->GetId());
    // Put back before the first ASSERT, so that a failure does not leave KeepReplacement in place
    // for later tests.
    ResetTreeWindowServices();
    ASSERT_NE(nullptr, g_Replacement);
    EXPECT_EQ(kFolderTreeWindow, g_Replacement->type);
    // The description keeps the path in two parts, and only both joined give the folder.
    EXPECT_EQ(Str(g_StartMenuDirectory),
              Str(AutoString(ConcatStr(g_Replacement->rootPart, g_Replacement->innerPath))));
    ASSERT_NE(nullptr, g_Replacement->entries);
    const std::vector<std::string> kept = ListTexts(static_cast<CountedList*>(g_Replacement->entries));
    EXPECT_EQ(scratch + "\\BIN\\TOOL.EXE", kept[0]);
    EXPECT_EQ("-q", kept[2]);
    g_Replacement->ReleaseEntries();
    delete g_Replacement;
    g_Replacement = nullptr;
    FreeSpecialFolders();
}

TEST_F(FolderTreeTest, ARestoredSectionWithoutItsListOpensNoWindow) {
    SevenTexts texts;
    texts.target = scratch + "\\MENU";
    // A folder tree cannot be built from the description alone: without the seven texts the
    // factory reports the failure through the done flag and leaves no window behind.
    EXPECT_EQ(kWindowOpenFailed, OpenFolderTree(texts, false));
    EXPECT_EQ(0, TreeWindowCount());
}

TEST_F(FolderTreeTest, TheMenuBarOffersTheShellFoldersTheDrivesAndTheView) {
    const menutest::ParsedMenu menu(Str(AutoString(BuildFolderTreeMenuText())));
    ASSERT_EQ(0, menu.Status());
    const MenuTextItem& bar = menu.Root();
    ASSERT_EQ(3, bar.childCount);
    const std::vector<std::string> folders = menutest::TextsOf(*bar.children[0]);
    // Only the first two entries are fixed here; the number of further folders is left open.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ("Desktop", folders[0]);
    EXPECT_EQ("Start Menu", folders[1]);
    EXPECT_EQ(3, bar.children[1]->childCount) << "clipboard, editor, printer";
    EXPECT_EQ((std::vector<std::string>{"Information", "Update"}), menutest::TextsOf(*bar.children[2]));
    ReadSpecialFolders();
    // The last two digits of a code give the menu and the hundreds the entry: 201 is the second
    // entry of the first menu, 101 the first. Code 102 belongs to the second menu and gives an
    // empty path.
    EXPECT_EQ(Str(g_StartMenuDirectory), Str(AutoString(FolderOfMenuCode(201))));
    EXPECT_EQ(Str(g_DesktopDirectory), Str(AutoString(FolderOfMenuCode(101))));
    FreeSpecialFolders();
    EXPECT_EQ("", Str(AutoString(FolderOfMenuCode(102)))) << "not the first menu";
}

// OK refuses a source or target inside an archive with its own message and
// makes nothing; valid paths reach the dialog, which makes the link.
TEST_F(FolderTreeTest, OkChecksBothPathsBeforeTheDialog) {
    const std::string inside = scratch + "\\MENU\\A.ZIP:\\SUB";
    const std::string tool = scratch + "\\BIN\\TOOL.EXE";
    // Neither LINKS nor NEW exists yet, so a valid run has to make two levels of folders.
    const std::string links = scratch + "\\LINKS\\NEW";
    struct Case {
        const char* name;
        std::string source, target;
        int message;  // 0: none
        size_t links;
    };
    for (const Case& c : {Case{"source in an archive", inside, scratch + "\\MENU", 613, 0},
                          Case{"target in an archive", tool, inside, 614, 0},
                          Case{"both valid, the folder made", tool, links, 0, 1}}) {
        SCOPED_TRACE(c.name);
        g_Links.clear();
        SevenTexts texts;
        texts.source = c.source;
        // The window opens on the existing MENU folder. The target under test is put into the
        // field afterwards, so it meets the check made by OK and not the one made on opening.
        texts.target = scratch + "\\MENU";
        ASSERT_EQ(1, OpenFolderTree(texts));
        FolderTreeWindow* window = OnlyFolderTree();
        ASSERT_NE(nullptr, window);
        window->SetEditTextById(kFolderTargetField, Text(c.target));
        const std::vector<std::string> boxes = PressOkAnsweringBoxes(window);
        if (c.message) {
            ASSERT_EQ(1u, boxes.size());
            // The box shows more than the message's first line, so the drawn text is searched and
            // not compared whole.
            EXPECT_NE(std::string::npos, boxes[0].find(FirstLine(c.message))) << boxes[0];
            EXPECT_EQ(1, TreeWindowCount()) << "the window stays";
        } else {
            EXPECT_EQ(0u, boxes.size());
            EXPECT_EQ(0, TreeWindowCount()) << "done: the window closed";
        }
        ASSERT_EQ(c.links, g_Links.size());
        if (c.links) {
            // DescribeByName turns TOOL.EXE into TOOL, and text 630 adds the extension of a link.
            EXPECT_EQ(links + "\\TOOL" + Str(GetText(630)), g_Links[0].link);
            EXPECT_EQ(tool, g_Links[0].target);
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(links.c_str())) << "the target folder was made";
        }
        while (TreeWindowCount() > 0) TreeWindowAt(0)->Delete(1);
        Settle();
    }
}

// The entries are the marked files of the directory window the command came
// from; with none marked the user is told and nothing is made.
TEST_F(FolderTreeTest, TheMarkedFilesOfTheSourceWindowAreLinked) {
    FileWindow* directory = OpenDirectoryWindow(scratch + "\\SEL");
    ASSERT_NE(nullptr, directory);
    // The round without marks comes first and expects a refusal. The directory window stays open
    // for both rounds; only its marks change.
    for (int32_t marked : {0, 1}) {
        SCOPED_TRACE(marked ? "three marked" : "none marked");
        g_Links.clear();
        directory->MarkAll(marked);
        Settle();
        SevenTexts texts;
        texts.source = scratch + "\\SEL";
        texts.target = scratch + "\\MENU";
        // The id of the directory window as the kind tells OK to read the marks of that window.
        // The source field names only the folder SEL.
        texts.kind = std::to_string(directory->GetId());
        ASSERT_EQ(1, OpenFolderTree(texts));
        FolderTreeWindow* window = OnlyFolderTree();
        ASSERT_NE(nullptr, window);
        const std::vector<std::string> boxes = PressOkAnsweringBoxes(window);
        if (!marked) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::string::npos, boxes[0].find(FirstLine(611))) << boxes[0];
            EXPECT_EQ(0u, g_Links.size());
            EXPECT_EQ(1, TreeWindowCount()) << "the window stays";
            while (TreeWindowCount() > 0) TreeWindowAt(0)->Delete(1);
            Settle();
            continue;
        }
        EXPECT_EQ(0u, boxes.size());
        std::vector<std::string> made;
        for (const Link& link : g_Links) made.push_back(link.link);
        const std::string extension = Str(GetText(630));
        // The links come in the order of the names, with THREE before TWO, although SetUp wrote
        // TWO first.
        EXPECT_EQ((std::vector<std::string>{scratch + "\\MENU\\ONE" + extension, scratch + "\\MENU\\THREE" + extension,
                                            scratch + "\\MENU\\TWO" + extension}),
                  made);
        EXPECT_EQ(0, TreeWindowCount());
    }
}

}  // namespace
