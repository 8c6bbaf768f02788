// The icon chooser, run as ChooseIcon runs it (a task waiting on the modal
// dialog) and driven through its controls: the store's icons with the
// current one in view, a program's icons from a test program that holds
// three, the refusals, the file icons that join the store (once for equal
// pixels, also in the cache file written at the end), and the neighbour
// entries for shortcuts and icon extraction.
#include "tests/menus/dialog_test_support.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/icons/icon_cache_file.h"
#include "app/icons/icon_cache_records.h"
#include "app/icons/icon_store.h"
#include "foundation/config/config_file.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "menus/icon_chooser/choose_icon.h"
#include "menus/icon_chooser/file_icons.h"
#include "menus/icon_chooser/icon_chooser_dialog.h"
#include "tests/support/question_script.h"
#include "tests/support/icon_handles.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/lists/scroll_bar.h"

namespace {

constexpr int kTextNoIcons = 1658;
constexpr int kOk = 1;

// Gives the folder of the running program with its trailing backslash, so a file name can be
// appended directly: "C:\bin\tests.exe" gives "C:\bin\". Without a backslash the search gives
// npos, npos + 1 wraps to 0 and the result is empty.
std::string Folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The test program beside this one, built with three icons of its own.
std::string ThreeIconsPath() { return Folder() + "three_icons.exe"; }

std::string TextOf(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// What one ChooserTask is given and what it leaves behind. The task writes through a plain
// pointer, so the object has to live until done is set.
struct ChooserRun {
    std::string file;
    int32_t current = -1;
    bool withName = false;
    std::string name;
    bool withCentre = false;
    int32_t centreX = kNoChooserCentre, centreY = kNoChooserCentre;
    // -3 is none of the answers the tests expect, so a task that has not got past ChooseIcon
    // cannot pass for a cancelled one, which gives -1.
    int32_t result = -3;
    bool done = false;
};

// Runs one ChooseIcon call in a task of its own, because the call returns only once the dialog has
// closed and the test must be free to click meanwhile. done is set last: whoever sees it true also
// finds result, name and centre filled in.
void ChooserTask(void* argument) {
    ChooserRun& run = *static_cast<ChooserRun*>(argument);
    RcString file, name;
    file.InitBuffer(run.file.data(), int32_t(run.file.size()));
    name.InitBuffer(run.name.data(), int32_t(run.name.size()));
    run.result = ChooseIcon(nullptr, file, run.current, run.withName ? &name : nullptr,
                            run.withCentre ? &run.centreX : nullptr, run.withCentre ? &run.centreY : nullptr);
    // Copied back on every run, also when no name was passed to ChooseIcon; then the text is the
    // one that went in. It must come before the release.
    run.name = TextOf(name);
    file.Release();
    name.Release();
    run.done = true;
}

// Icon extraction that the test controls: how many icons a file claims and
// which halves of each pair come out.
struct ExtractionScript {
    uintptr_t count = 0;
    std::vector<int> halves;  // per index: 0 none, 1 large only, 2 small only, 3 both
    int32_t asked = 0;
    // Handles in the order they were made, large before small within a pair. They are only noted
    // here, so that a test can ask later whether the code under test destroyed them.
    std::vector<HICON> given;
};
ExtractionScript g_Extraction;

HICON MakeIcon(COLORREF colour) {
    const int side = GetSystemMetrics(SM_CXICON);
    HDC screen = GetDC(nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, side, side);
    HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, image);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, side, side};
    FillRect(dc, &all, brush);
    // Selecting the mask also takes the colour bitmap out of the DC. Zero mask bits make the whole
    // icon opaque.
    SelectObject(dc, mask);
    PatBlt(dc, 0, 0, side, side, BLACKNESS);
    // A bitmap still selected into a DC cannot be used for the icon, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info = {TRUE, 0, 0, mask, image};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these are still ours to delete.
    DeleteObject(image);
    DeleteObject(mask);
    return icon;
}

uintptr_t ScriptedCount(const char*) { return g_Extraction.count; }

// Sets only the handles whose bit is in the script and leaves the other pointer's target alone.
// With halves {1, 3, 2, 0} the indexes 0 to 3 give large alone, both, small alone and nothing,
// four handles in all. An index past the script counts as 0.
void ScriptedPair(const char*, int32_t index, HICON* large, HICON* small) {
    ++g_Extraction.asked;
    const int halves = size_t(index) < g_Extraction.halves.size() ? g_Extraction.halves[size_t(index)] : 0;
    if (halves & 1) g_Extraction.given.push_back(*large = MakeIcon(RGB(200, 20, 20 + index)));
    if (halves & 2) g_Extraction.given.push_back(*small = MakeIcon(RGB(20, 200, 20 + index)));
}

// A stand-in shortcut resolver: a file ending
// in ".lnk" names the test program as its icon location.
RcString ShortcutToThreeIcons(const RcString& path) {
    RcString answer;
    const std::string text = TextOf(path);
    // The ending is compared without regard to case and needs a name before it; other paths get an
    // empty answer.
    const bool shortcut = text.size() > 4 && _stricmp(text.c_str() + text.size() - 4, ".lnk") == 0;
    const std::string target = shortcut ? ThreeIconsPath() : std::string();
    answer.InitBuffer(target.data(), int32_t(target.size()));
    return answer;
}

// Reads the ids straight from the file in their stored order, without going through the store. A
// file that cannot be read or fails the check gives an empty list.
std::vector<int32_t> CacheFileIds(const std::string& path) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    std::vector<int32_t> ids;
    if (ReadIconCacheFile(path.c_str(), &bytes, &size) != CacheFileRead::Read) return ids;
    uint32_t count = 0;
    if (CheckIconCache(bytes, size, &count) == IconCacheFault::None) {
        for (uint32_t i = 0; i < count; ++i) ids.push_back(ReadIconCacheEntry(bytes, i).id);
    }
    MemFree(bytes);
    return ids;
}

// Gives each test a freshly loaded store with the standard icons and a cache file of its own, and
// holds the steps for running a chooser: Open starts the task, Finish clicks a button and collects
// the answer, ChooseCell does both.
class IconChooserTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps test programs that run at the same time from sharing a cache file.
        cache_ = std::string(folder) + "velwin-chooser-" + std::to_string(GetCurrentProcessId()) + ".ICS";
        DeleteFileA(cache_.c_str());
        // The neighbour entries and the script are globals, so a previous test's replacements
        // would otherwise still be in force.
        ResetIconChooserNeighbours();
        g_Extraction = ExtractionScript{};
        SaveConfigChosen = 1;
        ASSERT_TRUE(LoadIconStore(cache_.c_str()));
        ASSERT_TRUE(AddStandardIcons());
        // Reached only when both assertions held, so TearDown does not save a store that failed to
        // load.
        storeOpen_ = true;
    }
    void TearDown() override {
        DialogTest::TearDown();
        if (storeOpen_) SaveIconStore(cache_.c_str());
        ResetIconChooserNeighbours();
        DeleteFileA(cache_.c_str());
    }

    // Starts ChooseIcon in a task of its own and returns its open dialog.
    IconChooserDialog* Open(ChooserRun* run) {
        CreateTask(ChooserTask, run, kTaskOrdinary);
        return static_cast<IconChooserDialog*>(WindowTitled("Choose Icon"));
    }
    static std::string FieldText(IconChooserDialog* dialog, int32_t id) {
        AutoString text(dialog->GetEditTextById(id));
        return TextOf(text);
    }
    // The chooser's answer after a button closed it.
    static int32_t Finish(IconChooserDialog* dialog, int32_t button, ChooserRun* run) {
        Click(dialog, button);
        // The click only starts the closing; the task needs a turn to return from ChooseIcon and
        // fill in run.
        Settle();
        EXPECT_TRUE(run->done);
        return run->result;
    }
    // Runs a whole chooser on a file and chooses the icon in the given cell, counted from 0 among
    // the visible ones. Gives the chosen id, or -100 when no dialog opened.
    int32_t ChooseCell(const std::string& file, int32_t cell) {
        ChooserRun run;
        run.file = file;
        IconChooserDialog* dialog = Open(&run);
        if (!dialog) return -100;
        Click(dialog, kChooserFirstCellId + cell);
        return Finish(dialog, kChooserOkId, &run);
    }

    std::string cache_;
    bool storeOpen_ = false;
};

// Opens a new chooser for each id and presses OK without touching anything, so the id that comes
// back is the one the dialog selected by itself.
TEST_F(IconChooserTest, TheCurrentStoreIconIsSelectedAndScrolledIntoView) {
    const int32_t ids[] = {kFirstResourceIconId, kFallbackIconId, 9204, kLastFurtherIconId};
    for (int32_t id : ids) {
        ChooserRun run;
        run.current = id;
        IconChooserDialog* dialog = Open(&run);
        ASSERT_TRUE(dialog) << id;
        EXPECT_TRUE(dialog->InStoreMode());
        EXPECT_EQ(kSourceStore, dialog->GetSource());
        EXPECT_EQ(1, dialog->GetCheckById(kSourceStore));
        EXPECT_EQ(0, dialog->GetCheckById(kSourceFileField));
        ASSERT_GE(dialog->GetSelected(), 0) << id;
        EXPECT_EQ(id, dialog->IconAt(dialog->GetSelected())->id);
        EXPECT_LE(dialog->GetFirstVisible(), dialog->GetSelected()) << id;
        EXPECT_LT(dialog->GetSelected(), dialog->GetFirstVisible() + dialog->GetCellCount()) << id;
        // The row is full whenever the store has enough icons.
        EXPECT_LE(dialog->GetFirstVisible(), dialog->GetIconCount() - dialog->GetCellCount()) << id;
        EXPECT_EQ(id, Finish(dialog, kChooserOkId, &run));
    }
}

TEST_F(IconChooserTest, CellsAndTheScrollBarMoveTheSelectionAndTheRow) {
    ChooserRun run;
    run.current = kFirstResourceIconId;
    IconChooserDialog* dialog = Open(&run);
    ASSERT_TRUE(dialog);
    const int32_t first = dialog->GetFirstVisible();
    // The event's value becomes the first visible icon, so cell 2 then stands for icon first + 7 +
    // 2 = first + 9.
    Send(dialog, ControlEvent{first + 7, 0, kChooserScrollBarId, kScrollChanging});
    EXPECT_EQ(first + 7, dialog->GetFirstVisible());
    Click(dialog, kChooserFirstCellId + 2);
    EXPECT_EQ(first + 9, dialog->GetSelected());
    const int32_t chosen = dialog->IconAt(first + 9)->id;
    // A scroll past the end stops with the last icon in the last cell.
    Send(dialog, ControlEvent{1 << 20, 0, kChooserScrollBarId, kScrollChanging});
    EXPECT_EQ(dialog->GetIconCount() - dialog->GetCellCount(), dialog->GetFirstVisible());
    // Scrolling moves the row and not the selection, so OK gives the icon noted before the scroll.
    EXPECT_EQ(chosen, Finish(dialog, kChooserOkId, &run));
}

TEST_F(IconChooserTest, OkWithoutASelectedIconAndCancelGiveMinusOneAndKeepTheName) {
    // An empty store leaves nothing to select.
    SaveIconStore(cache_.c_str());
    // AddStandardIcons is left out this time, so the store stays empty.
    ASSERT_TRUE(LoadIconStore(cache_.c_str()));
    const int32_t buttons[] = {kChooserOkId, kChooserCancelId};
    for (int32_t button : buttons) {
        ChooserRun run;
        run.withName = true;
        run.name = "Edi\ttor";
        IconChooserDialog* dialog = Open(&run);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(-1, dialog->GetSelected());
        // The field shows the name as a menu name; the caller's text stays.
        EXPECT_EQ("Editor", FieldText(dialog, kChooserNameFieldId));
        Type(dialog, kChooserNameFieldId, "Renamed");
        EXPECT_EQ(-1, Finish(dialog, button, &run)) << button;
        // ChooserTask copies the name back in either case, so the tab still being here shows that
        // ChooseIcon itself left the text alone, although the field read "Renamed".
        EXPECT_EQ("Edi\ttor", run.name) << button;
    }
}

TEST_F(IconChooserTest, ATestProgramWithThreeIconsShowsThreeCells) {
    // By its full path and by its bare name, found on the search path (the
    // program's own folder comes first there).
    const std::string files[] = {ThreeIconsPath(), "three_icons.exe"};
    for (const std::string& file : files) {
        ChooserRun run;
        run.file = file;
        IconChooserDialog* dialog = Open(&run);
        ASSERT_TRUE(dialog) << file;
        EXPECT_FALSE(dialog->InStoreMode()) << file;
        EXPECT_EQ(kSourceFileField, dialog->GetSource());
        EXPECT_EQ(1, dialog->GetCheckById(kSourceFileField));
        ASSERT_EQ(3, dialog->GetIconCount()) << file;
        // Icons of a file carry their index in the file as id; an id of the store is given only
        // once one is chosen.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(i, dialog->IconAt(i)->id);
        EXPECT_EQ(0, dialog->GetSelected());
        EXPECT_EQ(0, dialog->GetFirstVisible());
        EXPECT_EQ(_stricmp(ThreeIconsPath().c_str(), FieldText(dialog, kChooserFileFieldId).c_str()), 0);
        // The empty name field takes the program's description.
        EXPECT_FALSE(FieldText(dialog, kChooserNameFieldId).empty());
        EXPECT_EQ(-1, Finish(dialog, kChooserCancelId, &run));
    }
}

TEST_F(IconChooserTest, FilesWithoutIconsToGiveFallBackToTheStore) {
    const struct {
        const char* file;
        bool message;
    } cases[] = {
        {"C:\\Velwin\\packed.zip:\\tool.exe", true},  // inside an archive
        {"C:\\no such folder\\missing.exe", true},   // not found
        {"no_such_program_anywhere.exe", true},      // not on the search path
    };
    for (const auto& c : cases) {
        // Queued before Open, because the message already comes up while the dialog is being
        // opened.
        if (c.message) Questions().Expect(QuestionKind::Message, kTextNoIcons, kOk);
        ChooserRun run;
        run.file = c.file;
        IconChooserDialog* dialog = Open(&run);
        ASSERT_TRUE(dialog) << c.file;
        EXPECT_TRUE(dialog->InStoreMode()) << c.file;
        ASSERT_GE(dialog->GetSelected(), 0);
        EXPECT_EQ(kFallbackIconId, dialog->IconAt(dialog->GetSelected())->id) << c.file;
        EXPECT_EQ(-1, Finish(dialog, kChooserCancelId, &run));
    }
    // Typed into the open chooser with Enter, the same.
    ChooserRun run;
    run.current = kFirstResourceIconId;
    IconChooserDialog* dialog = Open(&run);
    ASSERT_TRUE(dialog);
    Questions().Expect(QuestionKind::Message, kTextNoIcons, kOk);
    Type(dialog, kChooserFileFieldId, "C:\\Velwin\\packed.zip:\\tool.exe");
    Send(dialog, ControlEvent{kEditEnterPressed, 0, kChooserFileFieldId, kEditEventCode});
    EXPECT_EQ(kFallbackIconId, dialog->IconAt(dialog->GetSelected())->id);
    EXPECT_EQ(kFallbackIconId, Finish(dialog, kChooserOkId, &run));
}

TEST_F(IconChooserTest, TheSameFileIconTwiceGivesOneIdAlsoInTheCacheFile) {
    const int32_t first = ChooseCell(ThreeIconsPath(), 1);
    ASSERT_GE(first, kFirstFileIconId);
    EXPECT_EQ(first, ChooseCell(ThreeIconsPath(), 1));
    const int32_t other = ChooseCell(ThreeIconsPath(), 2);
    // The next id in sequence, so the repeated choice above used none up.
    EXPECT_EQ(first + 1, other);
    // Both icons are marked as kept before the save; the file is then expected to hold exactly
    // these two, without the standard icons.
    KeepIcon(first);
    KeepIcon(other);
    SaveIconStore(cache_.c_str());
    // Otherwise TearDown would save a second time.
    storeOpen_ = false;
    EXPECT_EQ((std::vector<int32_t>{first, other}), CacheFileIds(cache_));
}

TEST_F(IconChooserTest, AShortcutShowsTheIconsItsIconLocationNames) {
    g_IconChooserNeighbours.shortcutIconFile = ShortcutToThreeIcons;
    const std::string shortcut = Folder() + "chooser-shortcut.lnk";
    FILE* file = fopen(shortcut.c_str(), "wb");
    ASSERT_TRUE(file);
    fputs("a shortcut's bytes", file);
    fclose(file);
    ChooserRun run;
    run.file = shortcut;
    IconChooserDialog* dialog = Open(&run);
    // Deleted before the assertions, so a failing one leaves no file behind.
    DeleteFileA(shortcut.c_str());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->InStoreMode());
    EXPECT_EQ(3, dialog->GetIconCount());
    EXPECT_EQ(_stricmp(ThreeIconsPath().c_str(), FieldText(dialog, kChooserFileFieldId).c_str()), 0);
    EXPECT_EQ(-1, Finish(dialog, kChooserCancelId, &run));
}

TEST_F(IconChooserTest, APairWithOneFailedIconIsFreedAndLeftOut) {
    g_IconChooserNeighbours.countIcons = ScriptedCount;
    g_IconChooserNeighbours.extractPair = ScriptedPair;
    g_Extraction.count = 4;
    g_Extraction.halves = {1, 3, 2, 0};
    SortedVector list;
    // The vector does not own what it holds; the kept pair is freed by FreeFileIcons below.
    list.Init(kVectorNotOwning);
    EXPECT_EQ(1, AppendFileIcons("C:\\any.dll", &list));
    ASSERT_EQ(1, list.Count());
    // The id is the icon's index in the file, 1, and not its place 0 in the list.
    EXPECT_EQ(1, static_cast<IconRecord*>(list.GetAt(0))->id);
    ASSERT_EQ(4u, g_Extraction.given.size());
    EXPECT_FALSE(IconLives(g_Extraction.given[0]));  // index 0: large alone
    EXPECT_TRUE(IconLives(g_Extraction.given[1]));   // index 1: the pair kept
    EXPECT_TRUE(IconLives(g_Extraction.given[2]));
    EXPECT_FALSE(IconLives(g_Extraction.given[3]));  // index 2: small alone
    FreeFileIcons(&list);
    EXPECT_FALSE(IconLives(g_Extraction.given[1]));
}

TEST_F(IconChooserTest, TheIconCountIsReadAtTheHandlesFullWidth) {
    g_IconChooserNeighbours.countIcons = ScriptedCount;
    g_IconChooserNeighbours.extractPair = ScriptedPair;
    // A count whose low 32 bits say 2: cut to 32 bits it would be read as 2.
    g_Extraction.count = sizeof(uintptr_t) > 4 ? (uintptr_t(1) << 32) + 2 : uintptr_t(0x80000002u);
    SortedVector list;
    list.Init(kVectorNotOwning);
    EXPECT_EQ(0, AppendFileIcons("C:\\any.dll", &list));
    // The huge count is cut to the limit; reading it as 2 would have asked only twice.
    EXPECT_EQ(kMaxFileIcons, g_Extraction.asked);
    // The default reads this program's icon count through the handle.
    ResetIconChooserNeighbours();
    EXPECT_EQ(3u, g_IconChooserNeighbours.countIcons(ThreeIconsPath().c_str()));
    list.FreeArray();
}

TEST_F(IconChooserTest, TheSourceBoxesSwitchBetweenTheStoreAndASystemFile) {
    ChooserRun run;
    run.current = kFirstResourceIconId;
    IconChooserDialog* dialog = Open(&run);
    ASSERT_TRUE(dialog);
    Click(dialog, kSourceShellLibrary);
    EXPECT_FALSE(dialog->InStoreMode());
    EXPECT_EQ(kSourceShellLibrary, dialog->GetSource());
    EXPECT_GT(dialog->GetIconCount(), 0);
    for (int32_t box = kSourceFileField; box <= kSourceDosPrograms; ++box)
        EXPECT_EQ(box == kSourceShellLibrary ? 1 : 0, dialog->GetCheckById(box)) << box;
    // A system file leaves the file field alone.
    EXPECT_EQ("", FieldText(dialog, kChooserFileFieldId));
    Click(dialog, kSourceStore);
    EXPECT_TRUE(dialog->InStoreMode());
    EXPECT_EQ(kChooserStoreStartIcon, dialog->IconAt(dialog->GetSelected())->id);
    // A double click on a cell chooses its icon at once.
    const int32_t chosen = dialog->IconAt(dialog->GetFirstVisible() + 1)->id;
    Send(dialog, ControlEvent{0, 0, kChooserFirstCellId + 1, kActionDoubleClick});
    Settle();
    EXPECT_TRUE(run.done);
    EXPECT_EQ(chosen, run.result);
}

TEST_F(IconChooserTest, ADroppedFileIsLoadedAndADroppedDirectoryOnlyNamed) {
    ChooserRun run;
    run.current = kFirstResourceIconId;
    IconChooserDialog* dialog = Open(&run);
    ASSERT_TRUE(dialog);
    const std::string folder = Folder().substr(0, Folder().size() - 1);
    const struct {
        std::string path;
        int32_t kind;
        bool loaded;
    } drops[] = {{folder, kDragDirectory, false}, {ThreeIconsPath(), kDragFile, true}};
    // The directory goes first, while the dialog still shows the store it opened with; after the
    // file it would be in file mode.
    for (const auto& drop : drops) {
        RcString path;
        path.InitBuffer(drop.path.data(), int32_t(drop.path.size()));
        DragItem item = {&path, 10, 5, drop.kind, kChooserFileFieldId,
                         drop.kind == kDragFile ? kPathIsFile : kPathIsDirectory};
        const WindowSerialId serial = dialog->GetId();
        // OnDrop is called directly from the test, so the window is held locked by its serial for
        // the call.
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        dialog->OnDrop(&item);
        UnlockWindowBySerial(serial);
        // The item only points at path, so the release waits until OnDrop has returned.
        path.Release();
        Settle();
        EXPECT_NE(std::string::npos, FieldText(dialog, kChooserFileFieldId).find(drop.path)) << drop.path;
        EXPECT_EQ(!drop.loaded, dialog->InStoreMode()) << drop.path;
        EXPECT_EQ(drop.loaded ? 3 : dialog->GetIconCount(), dialog->GetIconCount()) << drop.path;
    }
    EXPECT_EQ(-1, Finish(dialog, kChooserCancelId, &run));
}

TEST_F(IconChooserTest, OkHandsBackTheNameAsAMenuNameAndTheCentre) {
    ChooserRun run;
    run.current = kFallbackIconId;
    run.withName = true;
    run.withCentre = true;
    run.centreX = 400;
    run.centreY = 300;
    IconChooserDialog* dialog = Open(&run);
    ASSERT_TRUE(dialog);
    RECT frame;
    dialog->GetFrameRect(&frame);
    EXPECT_NEAR(400, (frame.left + frame.right) / 2, 4);
    const std::string typed = "  \tA name" + std::string(70, 'x') + "  ";
    Type(dialog, kChooserNameFieldId, typed);
    EXPECT_EQ(kFallbackIconId, Finish(dialog, kChooserOkId, &run));
    // The blanks and the tab around the text are gone and the rest is cut to 64 characters: "A
    // name" takes 6, which leaves 58 of the 70 x's.
    EXPECT_EQ(("A name" + std::string(58, 'x')), run.name);
    EXPECT_NEAR(400, run.centreX, 4);
    EXPECT_NEAR(300, run.centreY, 40);
}

}  // namespace
