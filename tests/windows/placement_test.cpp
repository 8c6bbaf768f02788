// Placement in the program: the remembered positions read from and written
// to the configuration (damaged records and huge counts keep the good
// records), the edge mode's cycle and restart, the free-area search among
// real windows, the strip of minimised windows in its four arrangements,
// the screen-side keys without a window at the side, and the re-layout of
// windows with one held busy until the program ends.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/system/utilities.h"
#include "foundation/text/text_table.h"
#include "tests/ui/ui_test_support.h"
#include "windows/description/description_sizes.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/placement/placement_records.h"
#include "windows/placement/placement_search.h"
#include "windows/placement/placement_state.h"
#include "windows/placement/relayout.h"
#include "windows/placement/screen_side.h"

namespace {

// Ids in the text table. TextOf turns them into the names of sections and keys, so BuildTextTable
// must have run before they are used.
constexpr int kTextSummarySection = 458;
constexpr int kTextTreeCountKey = 459;
constexpr int kTextDirectoryCountKey = 460;
constexpr int kTextTreeDirectoryCountKey = 461;
constexpr int kTextTreePrefix = 462;
constexpr int kTextDirectoryPrefix = 463;
constexpr int kTextTreeDirectoryPrefix = 464;

// Takes the length from the string, so the characters need no terminator.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}
std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }
std::string TextOf(int id) { return Str(GetText(id)); }

// Sets one pair and makes the section first if it is not there yet, so tests can fill the
// configuration in any order.
void Put(const std::string& section, const std::string& key, const std::string& value) {
    AutoString name(Text(section));
    SortedVector* pairs = FindConfigSection(name);
    if (!pairs) pairs = CreateConfigSection(name);
    SetConfigPair(pairs, AutoString(Text(key)), AutoString(Text(value)));
}

std::string Stored(const std::string& section, const std::string& key) {
    const RcString* value = FindConfigValue(AutoString(Text(section)), AutoString(Text(key)));
    return value ? Str(*value) : "<none>";
}

// A record section with x, y, width, height (and tree width); an empty
// value leaves the key out.
void PutRecord(int prefix, int index, const std::vector<std::string>& values) {
    const std::string section = TextOf(prefix) + std::to_string(index);
    // The section is made before any key, so a record whose values are all left out still exists
    // as a section.
    AutoString made(Text(section));
    if (!FindConfigSection(made)) CreateConfigSection(made);
    // Text ids of the keys in the order of the values. The loop uses one index for both, so values
    // may hold at most five entries.
    const int keys[] = {453, 454, 455, 456, 457};
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].empty()) Put(section, TextOf(keys[i]), values[i]);
}

// The counts announce how many numbered sections of each kind the load should look for; they need
// not match what a test really puts there.
void PutCounts(const std::string& trees, const std::string& directories, const std::string& treeDirectories) {
    const std::string summary = TextOf(kTextSummarySection);
    Put(summary, TextOf(kTextTreeCountKey), trees);
    Put(summary, TextOf(kTextDirectoryCountKey), directories);
    Put(summary, TextOf(kTextTreeDirectoryCountKey), treeDirectories);
}

// The part of a record that the tests compare; EXPECT_EQ on whole vectors needs the operator.
struct Place {
    int32_t x, y, width, height;
    bool operator==(const Place& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};
// Copies the records out in list order. The tree width is left out and has to be checked on the
// record itself.
std::vector<Place> Listed(const SortedVector& list) {
    std::vector<Place> places;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* record = static_cast<const PlacementRecord*>(list.GetAt(i));
        places.push_back({record->x, record->y, record->width, record->height});
    }
    return places;
}

int g_DamageReports = 0;
void CountDamage() { ++g_DamageReports; }

MINIMIZEDMETRICS g_Minimised = {};
// The result GivenMinimised returns; while it is false the metrics count as not available.
bool g_MinimisedKnown = false;
// Fills the structure in both cases, so only the returned value tells whether the metrics may be
// used.
BOOL GivenMinimised(MINIMIZEDMETRICS* metrics) {
    *metrics = g_Minimised;
    return g_MinimisedKnown;
}
POINT g_Cursor = {0, 0};
void GivenCursor(POINT* point) { *point = g_Cursor; }

// Gives each test an empty configuration, default settings, a fixed work area and its own cursor
// and minimised metrics, so the expected numbers do not depend on the machine's screen or mouse.
class PlacementTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
        CreateFileWindowList();
        ResetNumericSettings();
        RefreshNumericSettingFlags();
        g_StartWithoutConfig = 0;
        // Off by default: a test that wants its records written switches this on around the save.
        SaveConfigChosen = 0;
        g_DamageReports = 0;
        g_MinimisedKnown = false;
        // The reset comes before the three assignments; after them it would undo them.
        ResetPlacementSeams();
        g_PlacementSeams.reportDamagedRecords = CountDamage;
        g_PlacementSeams.minimisedMetrics = GivenMinimised;
        g_PlacementSeams.cursorPosition = GivenCursor;
        // The real work area is kept for TearDown, because g_WorkArea is global and other tests
        // use it too.
        savedArea = g_WorkArea;
        g_WorkArea = {0, 0, 1024, 748, 0, 0};
    }
    void TearDown() override {
        // With SaveConfigChosen at 0 this writes nothing and only empties the remembered lists. It
        // runs while the configuration store still exists.
        SavePlacementState();
        g_WorkArea = savedArea;
        ResetPlacementSeams();
        ResetScreenSideSeams();
        DestroyFileWindowList();
        FreeConfigStore();
        ResetNumericSettings();
        RefreshNumericSettingFlags();
        WindowTest::TearDown();
    }
    static WindowSize Least(int32_t type) { return MinimumWindowSize(CurrentDescriptionMetrics(), type); }
    // Clears the mode's bits and puts the new ones in, leaving the other settings in the same word
    // alone. It works on unsigned values to keep the shifts clear of the sign bit. It bypasses
    // SetPlacementMode, so tests call it before LoadPlacementState.
    static void SetMode(int32_t mode) {
        g_NumericSettings[0] = static_cast<int32_t>((static_cast<uint32_t>(g_NumericSettings[0]) &
                                                     ~(kPlacementModeMask << kPlacementModeShift)) |
                                                    static_cast<uint32_t>(mode) << kPlacementModeShift);
    }
    // A new directory window's description of the client size, placed.
    static Place Placed(int32_t width, int32_t height) {
        AutoString path(Text("C:\\"));
        // The description starts without a position. PlaceNewWindow writes the position into it
        // and, in some modes, a new size, so all four values are read back afterwards.
        WindowDescription description(kDirectoryWindow, path, kNoWindowPosition, kNoWindowPosition, 0);
        description.width = width;
        description.height = height;
        PlaceNewWindow(description);
        return {description.x, description.y, description.width, description.height};
    }
    // A file window's frame: caption, menu bar and sizing borders.
    static RECT Frame() {
        // Adjusting an empty rectangle leaves just the frame: left and top become negative, right
        // and bottom positive. Right less left is therefore the width the frame adds. TRUE
        // includes a menu bar of one row.
        RECT frame = {0, 0, 0, 0};
        AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, TRUE, 0);
        return frame;
    }
    // Client width to window width: with a left of -4 and a right of 4, a width of 300 becomes
    // 308.
    static int32_t OuterWidth(int32_t width) { return width + Frame().right - Frame().left; }
    static int32_t OuterHeight(int32_t height) { return height + Frame().bottom - Frame().top; }
    WorkArea savedArea = {};
};

// A negative x is a good value and stays, while the size 1 x 1 is raised to the least size of a
// directory window.
TEST_F(PlacementTest, GoodRecordsAreReadIntoTheirListsRaisedToTheMinimumAndTheirSectionsDeleted) {
    PutCounts("1", "2", "1");
    PutRecord(kTextTreePrefix, 0, {"10", "20", "300", "400"});
    PutRecord(kTextDirectoryPrefix, 0, {"-5", "7", "500", "300"});
    PutRecord(kTextDirectoryPrefix, 1, {"100", "100", "1", "1"});
    PutRecord(kTextTreeDirectoryPrefix, 0, {"0", "0", "700", "500", "200"});
    LoadPlacementState();
    EXPECT_EQ(g_DamageReports, 0);
    const WindowSize least = Least(kDirectoryWindow);
    const std::vector<Place> directories = {{-5, 7, 500, 300},
                                            {100, 100, std::max(1, least.width), std::max(1, least.height)}};
    EXPECT_EQ(Listed(g_PlacementState.directoryPositions), directories);
    EXPECT_EQ(Listed(g_PlacementState.treePositions), (std::vector<Place>{{10, 20, 300, 400}}));
    // An assertion that ends the test, because the next line reads through the first entry.
    ASSERT_EQ(g_PlacementState.treeDirectoryPositions.Count(), 1);
    EXPECT_EQ(static_cast<const PlacementRecord*>(g_PlacementState.treeDirectoryPositions.GetAt(0))->treeWidth, 200);
    EXPECT_FALSE(ConfigSectionExists(AutoString(Text(TextOf(kTextDirectoryPrefix) + "0"))));
    EXPECT_FALSE(ConfigSectionExists(AutoString(Text(TextOf(kTextTreePrefix) + "0"))));
}

TEST_F(PlacementTest, DamagedRecordsAreDroppedOnceReportedAndTheGoodOnesStayAndAreSavedAgain) {
    struct Case {
        const char* what;
        std::vector<std::string> damaged;  // empty: the section is missing
    } const cases[] = {
        {"a missing section", {}},
        {"a missing key", {"1", "2", "", "300"}},
        {"a negative width", {"1", "2", "-3", "300"}},
        {"a word for a number", {"1", "two", "300", "300"}},
    };
    for (const Case& c : cases) {
        CreateConfigStore();
        PutCounts("0", "3", "0");
        PutRecord(kTextDirectoryPrefix, 0, {"10", "10", "400", "300"});
        // In the first case nothing is put here, so the count of 3 announces a section 1 that does
        // not exist.
        if (!c.damaged.empty()) PutRecord(kTextDirectoryPrefix, 1, c.damaged);
        PutRecord(kTextDirectoryPrefix, 2, {"50", "60", "400", "300"});
        g_DamageReports = 0;
        LoadPlacementState();
        EXPECT_EQ(g_DamageReports, 1) << c.what;
        const std::vector<Place> kept = {{10, 10, 400, 300}, {50, 60, 400, 300}};
        EXPECT_EQ(Listed(g_PlacementState.directoryPositions), kept) << c.what;
        // Switched on for this one save only; the save in TearDown must find it off again.
        SaveConfigChosen = 1;
        SavePlacementState();
        SaveConfigChosen = 0;
        EXPECT_EQ(Stored(TextOf(kTextSummarySection), TextOf(kTextDirectoryCountKey)), "2") << c.what;
        // The saved records are numbered without a gap: what was read as record 2 is written as
        // record 1, so its x of 50 and y of 60 are found there.
        EXPECT_EQ(Stored(TextOf(kTextDirectoryPrefix) + "1", TextOf(453)), "50") << c.what;
        EXPECT_EQ(Stored(TextOf(kTextDirectoryPrefix) + "1", TextOf(454)), "60") << c.what;
        // Reading the saved configuration gives the same two records again, neither lost nor
        // doubled.
        LoadPlacementState();
        EXPECT_EQ(Listed(g_PlacementState.directoryPositions), kept) << c.what;
    }
}

// Two sections exist where two thousand million are announced. Looking each one up would take far
// longer than the limit below, so the load has to stop early.
TEST_F(PlacementTest, AHugeCountReadsOnlyAsFarAsSectionsCanExistAndKeepsTheGoodRecords) {
    PutCounts("0", "2000000000", "0");
    PutRecord(kTextDirectoryPrefix, 0, {"10", "10", "400", "300"});
    PutRecord(kTextDirectoryPrefix, 1, {"20", "20", "400", "300"});
    const DWORD started = GetTickCount();
    LoadPlacementState();
    // The unsigned difference stays right even if the tick count wraps round to 0 in between.
    EXPECT_LT(GetTickCount() - started, 5000u);
    // All the sections that are not there lead to one report together, not to one each.
    EXPECT_EQ(g_DamageReports, 1);
    EXPECT_EQ(Listed(g_PlacementState.directoryPositions),
              (std::vector<Place>{{10, 10, 400, 300}, {20, 20, 400, 300}}));
}

// Record 0 is present, but no count announces it, so it stays unread and is not taken for damage.
TEST_F(PlacementTest, WithoutASummaryNothingIsReadAndNothingReported) {
    PutRecord(kTextDirectoryPrefix, 0, {"10", "10", "400", "300"});
    LoadPlacementState();
    EXPECT_EQ(g_DamageReports, 0);
    EXPECT_EQ(g_PlacementState.directoryPositions.Count(), 0);
}

TEST_F(PlacementTest, NothingIsWrittenWhenTheConfigurationIsNotSaved) {
    PutCounts("0", "1", "0");
    PutRecord(kTextDirectoryPrefix, 0, {"10", "10", "400", "300"});
    LoadPlacementState();
    SavePlacementState();
    // The load has already deleted the section and the save did not write it again, so the key is
    // gone. The list is emptied all the same.
    EXPECT_EQ(Stored(TextOf(kTextDirectoryPrefix) + "0", TextOf(453)), "<none>");
    EXPECT_EQ(g_PlacementState.directoryPositions.Count(), 0);
}

TEST_F(PlacementTest, TheEdgeModeGoesTopRightBottomLeftAndRestartsAtTheTopWhenChosenAgain) {
    SetMode(kPlaceAtEdges);
    LoadPlacementState();
    // The offset along the edge is random; the fixed seed lets the first placement be repeated
    // further down.
    SeedRandom(7);
    const int32_t width = 300, height = 200;
    // The far edges are reached when the outer size, frame included, touches the work area, so the
    // client size alone would give the wrong numbers.
    const int32_t right = 1024 - OuterWidth(width), bottom = 748 - OuterHeight(height);
    const Place top = Placed(width, height);
    const Place onRight = Placed(width, height);
    const Place onBottom = Placed(width, height);
    const Place onLeft = Placed(width, height);
    const Place again = Placed(width, height);
    EXPECT_EQ(top.y, 0);
    EXPECT_EQ(onRight.x, right);
    EXPECT_EQ(onBottom.y, bottom);
    EXPECT_EQ(onLeft.x, 0);
    EXPECT_EQ(again.y, 0);
    // Across the edge the position is exact; along it any offset that keeps the window inside will
    // do.
    for (const Place& p : {top, onBottom, again}) EXPECT_TRUE(p.x >= 0 && p.x <= right) << p.x;
    for (const Place& p : {onRight, onLeft}) EXPECT_TRUE(p.y >= 0 && p.y <= bottom) << p.y;
    // The same seed gives the same offset along the edge.
    SeedRandom(7);
    SetPlacementMode(kPlaceInFreeArea);
    SetPlacementMode(kPlaceAtEdges);
    // Comparing the whole place checks the restart and the offset together: the cycle is back at
    // the top and the first random offset after the seed is the same.
    EXPECT_EQ(Placed(width, height), top);
    // Choosing the edge mode while it is in force does not restart it.
    SetPlacementMode(kPlaceAtEdges);
    // The cycle goes on from the top to the right edge; a restart would have put the window at the
    // top again.
    EXPECT_EQ(Placed(width, height).x, right);
}

// The asked size is the client's, but the window is centred by its outer size, so half the outer
// width and height is taken off the cursor's position.
TEST_F(PlacementTest, AnEmptyDesktopCentresTheNewWindowOnTheCursor) {
    LoadPlacementState();
    g_Cursor = {500, 400};
    const Place placed = Placed(300, 200);
    EXPECT_EQ(placed.x, 500 - OuterWidth(300) / 2);
    EXPECT_EQ(placed.y, 400 - OuterHeight(200) / 2);
}

TEST_F(PlacementTest, AnOpenWindowSendsTheNewOneBesideIt) {
    LoadPlacementState();
    ProbeWindow open(0, 0, 600, 700, 0);
    // The window's frame is read only after the pending work has run.
    Settle();
    RECT frame;
    open.GetFrameRect(&frame);
    ASSERT_EQ(frame.left, 0);
    // The cursor lies over the open window, so centring on it alone would cover that window. The
    // free space is to its right.
    g_Cursor = {100, 100};
    const Place placed = Placed(300, 200);
    EXPECT_GE(placed.x, frame.right) << "the new window lies clear of the open one";
}

TEST_F(PlacementTest, MinimisedWindowsOnTheDesktopKeepTheirRowFree) {
    struct Case {
        const char* what;
        int arrange;
        POINT cursor;
    } const cases[] = {
        {"starting at the top", ARW_TOPLEFT | ARW_RIGHT, {0, 0}},
        {"upward on the left", ARW_BOTTOMLEFT | ARW_UP, {0, 0}},
        {"upward on the right", ARW_BOTTOMRIGHT | ARW_UP, {1024, 0}},
        {"along the bottom", ARW_BOTTOMLEFT | ARW_RIGHT, {0, 748}},
    };
    // Without taskbar buttons minimised windows lie on the desktop.
    g_NumericSettings[0] &= ~(3 << 26);
    RefreshNumericSettingFlags();
    LoadPlacementState();
    const int32_t border = GetSystemMetrics(SM_CXBORDER);
    // The same sums as in the LeaveRoomForMinimised test, but with the system's own measures: a
    // border of 1 and a caption of 18 give a row of 21 and a column of 164.
    const int32_t row = 2 + 2 * border + GetSystemMetrics(SM_CYCAPTION) - 1;
    const int32_t column = 160 + 2 + 2 * border;
    for (const Case& c : cases) {
        // Size of the structure, width 160, both gaps 2, then the arrangement of the case.
        g_Minimised = {sizeof(MINIMIZEDMETRICS), 160, 2, 2, c.arrange};
        g_MinimisedKnown = true;
        // Each cursor sits in a corner that the strip touches, so the new window is pushed right
        // up against the strip and its position shows the strip's exact size.
        g_Cursor = c.cursor;
        const Place placed = Placed(300, 200);
        // Only the start corner and the upward flag matter here. ARW_BOTTOMLEFT and ARW_RIGHT are
        // both 0, so the case along the bottom masks to 0 and ends in the default branch.
        switch (c.arrange & (ARW_STARTRIGHT | ARW_STARTTOP | ARW_UP)) {
        case ARW_TOPLEFT: EXPECT_EQ(placed.y, row) << c.what; break;
        case ARW_BOTTOMLEFT | ARW_UP: EXPECT_EQ(placed.x, column) << c.what; break;
        case ARW_BOTTOMRIGHT | ARW_UP: EXPECT_EQ(placed.x + OuterWidth(300), 1024 - column) << c.what; break;
        default: EXPECT_EQ(placed.y + OuterHeight(200), 748 - row) << c.what; break;
        }
    }
    // With taskbar buttons the minimised windows leave the desktop alone.
    g_NumericSettings[0] |= 1 << 26;
    RefreshNumericSettingFlags();
    g_Cursor = {0, 0};
    g_Minimised.iArrange = ARW_TOPLEFT | ARW_RIGHT;
    // The metrics still describe a row at the top, yet the window goes to y = 0: nothing is kept
    // free any more.
    EXPECT_EQ(Placed(300, 200).y, 0);
}

TEST_F(PlacementTest, TheHalvesModeWithoutOpenWindowsTakesTheLeftHalf) {
    SetMode(kPlaceInHalves);
    LoadPlacementState();
    const int32_t spacing = g_NumericSettings[9];
    const Place placed = Placed(300, 200);
    EXPECT_EQ(placed.x, spacing);
    EXPECT_EQ(placed.y, spacing);
    // The halves mode replaces the asked width of 300. Three spacings are taken off, left, middle
    // and right: with a spacing of 4 that is (1024 - 12) / 2 = 506 for the window, less the frame
    // for its client area.
    EXPECT_EQ(placed.width, (1024 - 3 * spacing) / 2 - (Frame().right - Frame().left));
}

TEST_F(PlacementTest, TheRememberedModeTakesTheFirstRememberedPlace) {
    SetMode(kPlaceAtRememberedPositions);
    PutCounts("0", "2", "0");
    PutRecord(kTextDirectoryPrefix, 0, {"300", "200", "400", "300"});
    PutRecord(kTextDirectoryPrefix, 1, {"10", "10", "420", "310"});
    LoadPlacementState();
    // The first place is not the first section: record 1 with x + y = 20 comes before record 0
    // with 500. The remembered size replaces the asked 100 x 100.
    EXPECT_EQ(Placed(100, 100), (Place{10, 10, 420, 310}));
}

// Records the calls in order, so that one comparison shows both which functions ran and that the
// popup came before the opening.
std::vector<std::string> g_SideLog;
// Answers as if the user had picked a directory in the popup.
RcString ChosenDirectory() {
    g_SideLog.push_back("popup");
    return Text("T:\\DIR");
}
void OpenedDirectory(const RcString& path) { g_SideLog.push_back("open " + Str(path)); }
void ActivatedWindow(WindowSerialId id) { g_SideLog.push_back("activate " + std::to_string(id)); }

// Both sides behave alike when no file window is open. The activation function is hooked in as
// well, so an unwanted activation would show up in the log.
TEST_F(PlacementTest, ASideKeyWithoutFileWindowsOffersTheDrivesAndOpensTheChoice) {
    g_SideLog.clear();
    g_ScreenSideSeams = ScreenSideSeams{ChosenDirectory, OpenedDirectory, ActivatedWindow};
    ActivateWindowAtScreenSide(kLeftSide);
    ActivateWindowAtScreenSide(kRightSide);
    EXPECT_EQ(g_SideLog, (std::vector<std::string>{"popup", "open T:\\DIR", "popup", "open T:\\DIR"}));
}

// A task that holds a window's lock until told to let go.
struct Holder {
    // The window and the Holder itself must live until the task has given the lock back, since the
    // task reaches both through its argument.
    WindowBase* window;
    bool letGo = false;
    bool holding = false;
};
void HoldTask(void* argument) {
    Holder& holder = *static_cast<Holder*>(argument);
    holder.window->Lock().Lock();
    // Set only after the lock has been taken, so a test that waits for this flag knows that the
    // window is really busy.
    holder.holding = true;
    while (!holder.letGo) YieldTask();
    holder.window->Lock().Unlock();
}

// Carries the argument and the outcome of RelayoutTask; done turns true only when RelayoutWindows
// has returned.
struct RelayoutRun {
    std::vector<int32_t> serials;
    bool done = false;
};
void RelayoutTask(void* argument) {
    RelayoutRun& run = *static_cast<RelayoutRun*>(argument);
    RelayoutWindows(run.serials.data(), static_cast<int32_t>(run.serials.size()));
    run.done = true;
}

TEST_F(PlacementTest, ABusyWindowIsRetriedUntilFreeAndTheRetriesEndWithTheProgram) {
    ProbeWindow free(10, 10, 200, 100, 0, "Free");
    ProbeWindow busy(300, 10, 200, 100, 0, "Busy");
    ProbeWindow later(600, 10, 200, 100, 0, "Later");
    Settle();
    // Creating the windows may already have laid them out. Clearing the records here makes the
    // counts below stand for the re-layout alone.
    free.layouts.clear();
    busy.layouts.clear();
    later.layouts.clear();
    // Separate tasks hold the two locks, so each can be let go on its own while the test goes on.
    Holder holdBusy{&busy};
    Holder holdLater{&later};
    CreateTask(HoldTask, &holdBusy, kTaskOrdinary);
    CreateTask(HoldTask, &holdLater, kTaskOrdinary);
    while (!holdBusy.holding || !holdLater.holding) YieldTask();
    RelayoutRun run;
    run.serials = {free.GetId(), busy.GetId(), later.GetId()};
    // The re-layout gets a task of its own because it does not return while a window is busy; the
    // test has to release a lock in the meantime.
    CreateTask(RelayoutTask, &run, kTaskOrdinary);
    while (free.layouts.empty()) YieldTask();
    // The free window has been laid out while another was still locked, so one busy window does
    // not hold up the rest.
    EXPECT_TRUE(busy.layouts.empty());
    // One window lets go: the next round lays it out.
    holdLater.letGo = true;
    // Both waits below measure from this moment, up to 10 and 20 seconds. A retry that never comes
    // then fails the test instead of hanging it.
    const DWORD started = GetTickCount();
    while (later.layouts.empty() && GetTickCount() - started < 10000) YieldWaiting();
    EXPECT_EQ(later.layouts.size(), 1u);
    // One window is still locked, so the retries must go on.
    EXPECT_FALSE(run.done);
    // The other stays busy; the program ends and the retries with it.
    g_UserInterfaceEnding = true;
    while (!run.done && GetTickCount() - started < 20000) YieldWaiting();
    // The flag is global and is put back at once, before the checks, so that later tests do not
    // run in an ending program.
    g_UserInterfaceEnding = false;
    EXPECT_TRUE(run.done);
    EXPECT_TRUE(busy.layouts.empty());
    // Still one layout after all the rounds: a window that is done is not laid out again.
    EXPECT_EQ(free.layouts.size(), 1u);
    // The last lock must be given back before the test ends, because the task still uses busy and
    // holdBusy, which leave scope with it.
    holdBusy.letGo = true;
    while (busy.Lock().IsHeld()) YieldTask();
}

}  // namespace
