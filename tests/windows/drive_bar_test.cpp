// The drive bar on a real window, driven through the main input loop: the
// tabs it lays out for the present drives and the window's width, the
// overflow tab and the drives it offers, the drive keys it claims and those
// it leaves to the owner, clicks, right clicks and drags on tabs, drops, the
// tool tips, and the settings that hide the bar.
#include "tests/ui/scripted_input.h"
#include "tests/support/string_helpers.h"

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/recent_directories.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/holder/directory_holder.h"
#include "windows/holder/drive_bar.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/holder/drive_keys.h"

namespace {

constexpr uint32_t kAllDrives = (uint32_t(1) << 26) - 1;
constexpr int kBarDrivesWord = 7;
constexpr int kDriveBarOptionsWord = 8;
constexpr int32_t kHideDriveBars = 0x40;
constexpr int32_t kPlainToolTips = 0x200000;
// Drive numbers count from A as 0, which makes C 2 and W 22.
constexpr int32_t kC = 2, kW = 22;
constexpr int32_t kWindowHeight = 200;

uint32_t Bit(int32_t drive) { return uint32_t(1) << drive; }

// The text of a string a call handed out, which is then released.
std::string Take(RcString handedOut) {
    // The returned std::string is built before owned goes out of scope, so the text is still there
    // when it is read.
    AutoString owned(handedOut);
    return Str(owned);
}

// Turns a mask into letters in ascending order: 0x400005 has bits 0, 2 and 22 and gives "ACW".
std::string Letters(uint32_t mask) {
    std::string letters;
    for (int32_t drive = 0; drive < 26; ++drive)
        if (mask & Bit(drive)) letters += char('A' + drive);
    return letters;
}

// Counts on the key codes running in letter order, so that C is the first code plus 2.
int32_t AltKey(char letter) { return kFirstAltLetterKey + (letter - 'A'); }
int32_t AltShiftKey(char letter) { return kFirstAltShiftLetterKey + (letter - 'A'); }

// What the bar asked of the program's other parts.
struct Recorded {
    uint32_t presentMask = 0;
    std::vector<std::string> menus;  // each popup's menu text
    // An answer of 0 picks a menu's first entry and -1 chooses nothing, which is the default.
    int answer = -1;                 // what every popup answers
    std::vector<std::string> drags;  // "path kind mode"
    std::vector<std::string> commandRuns;
    std::vector<std::string> copies;
};
// Global because the hooks are plain functions with no argument to carry a recorder.
Recorded g_Recorded;

uint32_t RecordedDriveMask() { return g_Recorded.presentMask; }
// Returns at once with the prepared answer, so a test that opens a menu never waits for a user.
int RecordedPopup(const RcString& lines, int) {
    g_Recorded.menus.push_back(lines.CStr());
    return g_Recorded.answer;
}
void RecordedDrag(const RcString& path, int32_t kind, int32_t mode) {
    g_Recorded.drags.push_back(std::string(path.CStr()) + " " + std::to_string(kind) + " " + std::to_string(mode));
}
// Holds the path, the dragged item's kind, then the kind and mode passed for the run, so "C: 3 1
// -2" is an item of kind 3 run with kind 1 and mode -2.
void RecordedCommandRun(DragItem* item, const RcString& path, int32_t kind, int32_t mode) {
    g_Recorded.commandRuns.push_back(std::string(path.CStr()) + " " + std::to_string(item->kind) + " " +
                                     std::to_string(kind) + " " + std::to_string(mode));
}
void RecordedCopy(DragItem* item, const RcString& target) {
    g_Recorded.copies.push_back(std::string(target.CStr()) + " " + std::to_string(item->kind));
}

// The owner: a window whose layout is the drive bar over its whole client
// area and whose navigation records where it was sent.
class DriveBarOwner : public WindowBase, public PathNavigator {
public:
    // Builds the window, sets the two flags and then lays out, because the first CreateDriveBar
    // must already see neverShow and alwaysShow. Both holder and drive are initialised before the
    // body, which Layout relies on.
    DriveBarOwner(int32_t width, int32_t currentDrive, bool never = false, bool always = false)
        : WindowBase(40, 40, width, kWindowHeight, &Title(), 0, kIconDialog, kNoHelpContext, -1),
          holder(this, this),
          drive(currentDrive) {
        holder.neverShow = never;
        holder.alwaysShow = always;
        Layout(GetClientWidth(), GetClientHeight());
        FinishConstruction();
    }
    void Layout(int32_t width, int32_t) override {
        // The constructor's own call counts too, so tests compare against a value taken after
        // opening, not against 0.
        ++layouts;
        holder.CreateDriveBar(width, drive);
    }
    int OnEvent(const ControlEvent& event) override {
        // Counts key events only; returning 0 leaves what becomes of the key to the rest of the
        // key handling.
        if (event.id == kEventKey) ++keysHeard;
        return 0;
    }
    void OnDrop(DragItem* item) override {
        // Passes on drops aimed at the bar and ignores those with another target, as a real owner
        // with several drop areas would have to tell them apart.
        if (item->target == kDriveBarControlId) holder.OnDriveBarDrop(item);
    }
    void GoToPath(const RcString& path) override { paths.push_back(path.CStr()); }

    static const RcString& Title() {
        // Filled on the first call and kept for the whole run, so the address handed to WindowBase
        // stays valid for each window.
        static RcString title = {nullptr, 0};
        if (!title.text) title.InitCStr("Drive bar");
        return title;
    }

    DirectoryHolder holder;
    int32_t drive;
    int layouts = 0;
    int keysHeard = 0;
    std::vector<std::string> paths;
};

class DriveBarTest : public ScriptedLoopTest {
protected:
    // Saves the three settings words before changing them, then starts from a known state: no
    // recorded calls, no task faults, all 26 drives configured, bars shown, tool tips not plain
    // and no remembered directories. Tests override what they need after this and before they open
    // a window.
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        g_InputTaskFaults = 0;
        BuildTextTable();
        g_Recorded = Recorded{};
        savedSettings_[0] = g_NumericSettings[0];
        savedSettings_[1] = g_NumericSettings[kBarDrivesWord];
        savedSettings_[2] = g_NumericSettings[kDriveBarOptionsWord];
        g_NumericSettings[0] &= ~kPlainToolTips;
        g_NumericSettings[kBarDrivesWord] = int32_t(kAllDrives);
        // Clearing the latest directory bit makes a tab lead to the plain drive, such as "W:".
        // DriveBarClickTest sets it again.
        g_NumericSettings[kDriveBarOptionsWord] &= ~(kHideDriveBars | kOpenAtLatestDirectoryBit);
        // The order is fixed by the struct: drive mask, drag, command run, copy.
        g_DriveBarServices = {RecordedDriveMask, RecordedDrag, RecordedCommandRun, RecordedCopy};
        g_DriveMenuServices.trackTextPopupMenu = RecordedPopup;
        RecentDirectories::Reset();
    }
    // Runs after a failed assertion as well, so neither the hooks nor the settings reach the next
    // test.
    void TearDown() override {
        ScriptedLoopTest::TearDown();
        ResetDriveBarServices();
        ResetDriveMenuServices();
        RecentDirectories::Reset();
        g_NumericSettings[0] = savedSettings_[0];
        g_NumericSettings[kBarDrivesWord] = savedSettings_[1];
        g_NumericSettings[kDriveBarOptionsWord] = savedSettings_[2];
    }

    // Replaces the window pointer without deleting the old window, so a test that loops must
    // delete its window before the next call.
    DriveBarOwner* Open(int32_t width, int32_t currentDrive) {
        window = new DriveBarOwner(width, currentDrive);
        UseWindow(window);
        return window;
    }
    // Looked up afresh on each call, so no pointer to a replaced bar is kept. The result is null
    // when the bar is hidden, and the tab helpers below need a bar.
    DriveBar* Bar() const { return static_cast<DriveBar*>(window->FindControlById(kDriveBarControlId)); }

    // A point in the middle of a tab, in client coordinates.
    int32_t TabX(int32_t tab) const { return Bar()->TabLeft(tab) + Bar()->TabWidth(tab) / 2; }
    int32_t TabY() const { return (Bar()->GetTop() + Bar()->GetBottom()) / 2; }

    // Press and release hit the same point, which makes this a click and not a drag.
    void LeftPress(int32_t tab) { PlayTo(window, {{0, kLP, TabX(tab), TabY()}, {2, kLR, TabX(tab), TabY()}}, 12); }
    void RightClick(int32_t tab) { PlayTo(window, {{0, kRP, TabX(tab), TabY()}, {1, kRR, TabX(tab), TabY()}}, 12); }
    // The held move, 12 to the right and 30 down, comes between press and release and turns the
    // right click into a drag. The point is worked out once, before any input plays.
    void RightDrag(int32_t tab) {
        const int32_t x = TabX(tab), y = TabY();
        PlayTo(window, {{0, kRP, x, y}, {3, kInputRight | kInputHeldMove, x + 12, y + 30}, {5, kRR, x + 12, y + 30}},
               12);
    }
    void PressKey(int32_t key) { PressKeyIn(window, key); }

    DriveBarOwner* window = nullptr;

private:
    // Slots 0, 1 and 2 hold settings word 0, the configured drives and the bar options.
    int32_t savedSettings_[3] = {};
};

// The widths the strip would need for the drive tabs A to the given count
// and an overflow tab labelled by a text.
int32_t StripWidthFor(int32_t driveTabs, int overflowText) {
    // Builds the same label text a strip would have, one tab per line: two drives give "\bA:" and
    // "\bB:" joined by a newline. A text number of 0 means no overflow tab.
    std::string names;
    for (int32_t drive = 0; drive < driveTabs; ++drive) names += std::string(names.empty() ? "" : "\n") + "\b" +
                                                                 char('A' + drive) + ":";
    if (overflowText) names += (names.empty() ? "" : "\n") + std::string(GetText(overflowText).CStr());
    return TabWidthTotal(Text(names));
}

// With all 26 drives present and configured, a window too narrow for them
// keeps the first drives that fit and puts the others behind the overflow
// tab; the overflow tab's menu offers exactly those, and its choice is
// where the window goes.
TEST_F(DriveBarTest, ANarrowWindowPutsTheLastDrivesBehindTheOverflowTab) {
    g_Recorded.presentMask = kAllDrives;
    // The strip has 4 pixels less than the window, hence the + 4 here and the - 4 in the checks
    // below. One pixel under this width must already force the overflow tab.
    const int32_t allFit = StripWidthFor(26, 0) + 4;
    const struct Case {
        const char* name;
        int32_t width;
        bool overflow;
    } cases[] = {
        {"every tab fits", allFit, false},
        {"one pixel short", allFit - 1, true},
        {"a medium window", 420, true},
        {"a narrow window", 200, true},
    };
    for (const Case& c : cases) {
        Open(c.width, kC);
        // The width sums hold only if the client area is as wide as the window asked for, so a
        // difference stops the test here.
        ASSERT_EQ(window->GetClientWidth(), c.width) << c.name;
        ASSERT_NE(Bar(), nullptr) << c.name;
        const uint32_t shown = window->holder.shownDriveMask;
        const int32_t count = int32_t(Letters(shown).size());
        // Comparing with the start of the alphabet proves that the drives shown are the first ones
        // with no gap: a count of 5 must be "ABCDE".
        EXPECT_EQ(Letters(shown), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, count)) << c.name;
        EXPECT_EQ(window->holder.overflow, c.overflow) << c.name;
        EXPECT_EQ(count < 26, c.overflow) << c.name;
        EXPECT_EQ(Bar()->GetTabCount(), count + (count < 26 ? 1 : 0)) << c.name;
        // With all 26 shown there is no overflow tab to press, so the rest of the loop does not
        // apply.
        if (count == 26) {
            delete window;
            continue;
        }
        // As many drives as fit beside the overflow tab, and not one more.
        EXPECT_LE(StripWidthFor(count, 481), c.width - 4) << c.name;
        // Together with the check above this pins the count from both sides: the strip fits with
        // count drives and is too wide with one more.
        EXPECT_GT(StripWidthFor(count + 1, 481), c.width - 4) << c.name;

        const uint32_t hidden = kAllDrives & ~shown;
        g_Recorded.menus.clear();
        // Picks the menu's first entry, which is the first drive that found no room.
        g_Recorded.answer = 0;
        // Drive tabs take the positions 0 to count - 1, so the overflow tab sits at count.
        LeftPress(count);
        ASSERT_EQ(g_Recorded.menus.size(), 1u) << c.name << ": the overflow tab's menu";
        EXPECT_EQ(g_Recorded.menus[0], Take(BuildDriveMenuText(hidden))) << c.name;
        ASSERT_EQ(window->paths.size(), 1u) << c.name;
        // With five drives shown, A to E, the first one offered is F, which is 'A' + 5.
        EXPECT_EQ(window->paths[0], std::string(1, char('A' + count)) + ":") << c.name << ": the first drive offered";
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete window;
    }
}

// A drive gets a tab when it is both present and configured. One that is present but not
// configured moves behind the overflow tab, and one that is configured but absent has no place at
// all. With A, C and W present and only C and W configured, the tabs read "CW.".
TEST_F(DriveBarTest, TheCurrentDrivesTabIsSelectedAndALeftOutDriveMakesTheOverflowTab) {
    const struct Case {
        const char* name;
        uint32_t present;
        uint32_t configured;
        int32_t current;
        const char* labels;  // the tabs, '.' for the overflow tab
        int32_t selected;
    } cases[] = {
        {"present and configured drives in letter order", Bit(0) | Bit(kC) | Bit(kW), kAllDrives, kW, "ACW", 2},
        {"a present drive left out by the settings", Bit(0) | Bit(kC) | Bit(kW), Bit(kC) | Bit(kW), kC, "CW.", 0},
        {"the current drive behind the overflow tab", Bit(0) | Bit(kC) | Bit(kW), Bit(kC), 0, "C.", 1},
        {"a configured drive that is absent has no tab", Bit(kC), Bit(kC) | Bit(kW), kW, "C", 0},
    };
    for (const Case& c : cases) {
        g_Recorded.presentMask = c.present;
        g_NumericSettings[kBarDrivesWord] = int32_t(c.configured);
        // Wide enough for three tabs, so an overflow tab here comes from the settings and not from
        // lack of room.
        Open(400, c.current);
        ASSERT_NE(Bar(), nullptr) << c.name;
        std::string labels;
        for (int32_t tab = 0; tab < Bar()->GetTabCount(); ++tab) {
            Control* button = window->FindControlById(Bar()->TabButtonId(tab));
            // The overflow tab's button has no accelerator, which is how it is told from a drive
            // tab.
            labels += button && button->GetAccelerator() ? button->GetAccelerator() : '.';
        }
        EXPECT_EQ(labels, c.labels) << c.name;
        // A current drive without a tab of its own selects the overflow tab: A behind "C." gives
        // 1. In the last row the current drive is absent and the selection is 0.
        EXPECT_EQ(Bar()->GetSelected(), c.selected) << c.name;
        delete window;
    }
}

// Alt+letter of a present drive goes to the drive, also when the drive
// waits behind the overflow tab; Alt+Q without a drive Q passes the bar
// and reaches the owner's other key handling.
TEST_F(DriveBarTest, DriveKeysAreTakenOnlyForPresentDrives) {
    // X is present but not configured, so it waits behind the overflow tab and Alt+X still has to
    // reach it.
    g_Recorded.presentMask = Bit(kC) | Bit(kW) | Bit('X' - 'A');
    g_NumericSettings[kBarDrivesWord] = int32_t(Bit(kC) | Bit(kW));
    Open(400, kC);
    const struct Case {
        int32_t key;
        bool used;
        const char* path;  // where a used key goes; "" for a menu that chose nothing
    } cases[] = {
        {AltKey('Q'), false, nullptr},     {AltShiftKey('Q'), false, nullptr}, {AltKey('C'), true, "C:"},
        {AltKey('W'), true, "W:"},         {AltKey('X'), true, "X:"},          {AltShiftKey('W'), true, ""},
        {kKeyAltDigitFirst, false, nullptr}, {'c', false, nullptr},
    };
    for (const Case& c : cases) {
        window->paths.clear();
        g_Recorded.menus.clear();
        // WantsKey only asks while HandleDriveKey acts, and the two must agree, or a key would be
        // claimed and then not carried out.
        EXPECT_EQ(Bar()->WantsKey(c.key), c.used) << c.key;
        EXPECT_EQ(window->holder.HandleDriveKey(c.key), c.used) << c.key;
        if (!c.used) {
            EXPECT_TRUE(window->paths.empty()) << c.key;
            continue;
        }
        if (*c.path) {
            EXPECT_EQ(window->paths, std::vector<std::string>{c.path}) << c.key;
        } else {
            EXPECT_TRUE(window->paths.empty()) << c.key << ": the menu chose nothing";
            ASSERT_EQ(g_Recorded.menus.size(), 1u) << c.key;
            RecentMenuLayout layout;
            // Alt+Shift+W opens the menu of W's remembered directories. The recorder still answers
            // -1, so the window stays where it is.
            EXPECT_EQ(g_Recorded.menus[0], Take(BuildRecentDirectoryMenuText(Bit(kW), &layout))) << c.key;
        }
    }
    EXPECT_TRUE(Bar()->WantsKey(kKeyAltLeft));
    EXPECT_TRUE(Bar()->WantsKey(kKeyAltRight));
    EXPECT_FALSE(Bar()->WantsKey(kKeyCtrlTab)) << "Ctrl+Tab stays the window cycle's";

    // Through the loop: Alt+Q reaches the owner and goes nowhere; the later
    // Alt+W shows the keys are heard and carried out.
    window->paths.clear();
    // The owner's count rises for Alt+W as well as for Alt+Q, so hearing a key does not show who
    // used it. Only the recorded paths tell them apart.
    const int heard = window->keysHeard;
    PressKey(AltKey('Q'));
    EXPECT_EQ(window->keysHeard, heard + 1);
    PressKey(AltKey('W'));
    EXPECT_EQ(window->keysHeard, heard + 2);
    EXPECT_EQ(window->paths, std::vector<std::string>{"W:"});
    EXPECT_EQ(g_InputTaskFaults, 0);
    // The input loop lock must be released again once the keys have been handled.
    EXPECT_EQ(g_InputLoopLock.count, 0);
}

// Alt+Left and Alt+Right choose the neighbouring tab, which sends the
// window to that drive; the strip itself stays as it is until the window
// shows the new path.
TEST_F(DriveBarTest, AltArrowsGoToTheNeighbouringDrive) {
    // The tabs are A, C and W in this order. From C the neighbours are A and W, and a step right
    // from W wraps round to A.
    g_Recorded.presentMask = Bit(0) | Bit(kC) | Bit(kW);
    const struct Case {
        int32_t current;
        int32_t key;
        const char* path;
    } cases[] = {{kC, kKeyAltRight, "W:"}, {kC, kKeyAltLeft, "A:"}, {kW, kKeyAltRight, "A:"}};
    for (const Case& c : cases) {
        Open(400, c.current);
        // Taken after opening, because construction has already laid the window out once.
        const int layouts = window->layouts;
        PressKey(c.key);
        EXPECT_EQ(window->paths, std::vector<std::string>{c.path}) << c.key;
        EXPECT_EQ(window->layouts, layouts) << "no page turned";
        EXPECT_EQ(g_InputTaskFaults, 0);
        delete window;
    }
}

// A scratch tree on the build drive: the newest remembered directory of W:
// is gone, its parent is there.
class DriveBarClickTest : public DriveBarTest {
protected:
    void SetUp() override {
        DriveBarTest::SetUp();
        // The process id keeps two runs at the same time out of each other's directories.
        base_ = "W:\\test-scratch\\drivebar-" + std::to_string(GetCurrentProcessId());
        kept_ = base_ + "\\kept";
        // The result is not checked, since the next call fails if this directory is missing.
        CreateDirectoryA("W:\\test-scratch", nullptr);
        // A directory left by an earlier run is accepted, while any other failure stops the
        // set-up.
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CreateDirectoryA(kept_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        g_NumericSettings[kDriveBarOptionsWord] |= kOpenAtLatestDirectoryBit;
        // Never created on disk, so the nearest parent that exists is kept_.
        const Text gone(kept_ + "\\gone\\deeper");
        const Text kept(kept_);
        const RcString paths[] = {gone, kept};
        // Newest first: entry 0 is the missing directory and entry 1 the one that exists.
        RecentDirectories::Set(kW, paths, 2);
        g_Recorded.presentMask = Bit(kC) | Bit(kW);
    }
    void TearDown() override {
        // The inner directory goes first, because RemoveDirectoryA removes only empty ones.
        RemoveDirectoryA(kept_.c_str());
        RemoveDirectoryA(base_.c_str());
        DriveBarTest::TearDown();
    }
    std::string base_, kept_;
};

TEST_F(DriveBarClickTest, AClickOnATabGoesToTheNearestExistingParentOfItsNewestDirectory) {
    Open(400, kC);
    // C and W are the drives with tabs, so W is at position 1.
    const int32_t wTab = 1;
    LeftPress(wTab);
    // The newest entry ends in kept\gone\deeper. Neither deeper nor gone exists, so the path is
    // cut twice and kept remains.
    EXPECT_EQ(window->paths, std::vector<std::string>{kept_});
    // With the missing entry dropped, the directory that was entry 1 moves up to entry 0.
    EXPECT_EQ(Take(RecentDirectories::Get(kW, 0)), kept_) << "the entry that had to be cut is dropped";
    EXPECT_EQ(g_InputTaskFaults, 0);
    EXPECT_EQ(g_InputLoopLock.count, 0);
}

TEST_F(DriveBarClickTest, RightClicksOfferRememberedDirectoriesAndDragsDragTheDrive) {
    const struct Case {
        const char* name;
        int action;  // 0 right click, 1 right drag
        int32_t tab;
        int answer;
        uint32_t menuDrives;  // 0: no menu
        // Used only as a yes or no. The path compared below is kept_, which is known only at run
        // time.
        const char* path;     // nullptr: the window stays
        const char* drag;
    } cases[] = {
        {"a right click on W: offers W:'s directories", 0, 1, 1, Bit(kW), "kept", nullptr},
        {"a cancelled menu goes nowhere", 0, 1, -1, Bit(kW), nullptr, nullptr},
        {"a drag of W: drags the drive root", 1, 1, -1, 0, nullptr, "W: 1 -2"},
        {"a drag of C: drags C:", 1, 0, -1, 0, nullptr, "C: 1 -2"},
    };
    for (const Case& c : cases) {
        Open(400, kC);
        g_Recorded.menus.clear();
        g_Recorded.drags.clear();
        g_Recorded.answer = c.answer;
        RecentMenuLayout layout;
        // Built before the click, so the expected text comes from the same remembered directories
        // the click starts with.
        const std::string menu = c.menuDrives ? Take(BuildRecentDirectoryMenuText(c.menuDrives, &layout)) : "";
        if (c.action == 0) RightClick(c.tab);
        if (c.action == 1) RightDrag(c.tab);
        // Also proves that a drag opens no menu, as its rows expect a count of 0.
        ASSERT_EQ(g_Recorded.menus.size(), c.menuDrives ? 1u : 0u) << c.name;
        if (c.menuDrives) {
            EXPECT_EQ(g_Recorded.menus[0], menu) << c.name;
        }
        const std::vector<std::string> paths = c.path ? std::vector<std::string>{kept_} : std::vector<std::string>{};
        EXPECT_EQ(window->paths, paths) << c.name;
        // The recorded text is path, kind and mode, so dragging W's tab must give "W: 1 -2".
        EXPECT_EQ(g_Recorded.drags, c.drag ? std::vector<std::string>{c.drag} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete window;
    }
}

// C and W have tabs 0 and 1, and A, present but not configured, puts the overflow tab at 2. Files
// and directories go to the copy hook, commands to the command hook, and text lines to neither.
TEST_F(DriveBarTest, DropsOnATabRunOnItsDrive) {
    g_Recorded.presentMask = Bit(0) | Bit(kC) | Bit(kW);
    g_NumericSettings[kBarDrivesWord] = int32_t(Bit(kC) | Bit(kW));
    const struct Case {
        const char* name;
        int32_t tab;
        int32_t kind;
        int answer;
        const char* copy;
        const char* command;
    } cases[] = {
        {"a file on C: is copied there", 0, kDragFile, -1, "C: 0", nullptr},
        {"a directory on W:", 1, kDragDirectory, -1, "W: 1", nullptr},
        {"several files on W:", 1, kDragFileList, -1, "W: 5", nullptr},
        {"a command runs on the drive root", 0, kDragCommands, -1, nullptr, "C: 3 1 -2"},
        {"on the overflow tab the chosen drive", 2, kDragFile, 0, "A: 0", nullptr},
        {"on the overflow tab nothing chosen", 2, kDragFile, -1, nullptr, nullptr},
        {"text lines are not taken", 0, kDragTextLines, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Open(400, kC);
        const uint32_t present = g_Recorded.presentMask;
        // Clears what the last row recorded but keeps the present drives, which the bar reads
        // through the hook.
        g_Recorded = Recorded{};
        g_Recorded.presentMask = present;
        g_Recorded.answer = c.answer;
        const HitArea* area = window->DropAreas().FindById(kDriveBarControlId);
        ASSERT_NE(area, nullptr) << c.name;
        EXPECT_EQ(area->left, Bar()->GetLeft()) << c.name;
        EXPECT_EQ(area->right, Bar()->GetRight()) << c.name;
        // The drop position counts from the left edge of the drop area and TabX from that of the
        // client area, so area->left is taken off: a tab middle at 30 in an area starting at 2
        // becomes 28.
        DragItem item = {nullptr, TabX(c.tab) - area->left, 3, c.kind, kDriveBarControlId, kPathIsFile};
        window->OnDrop(&item);
        EXPECT_EQ(g_Recorded.copies, c.copy ? std::vector<std::string>{c.copy} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(g_Recorded.commandRuns, c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{})
            << c.name;
        // A drop on the overflow tab asks which drive is meant, even when the answer then is none.
        // Only A is behind it, so answer 0 copies to "A:" and -1 copies nothing.
        if (c.tab == 2) {
            ASSERT_EQ(g_Recorded.menus.size(), 1u) << c.name;
            EXPECT_EQ(g_Recorded.menus[0], Take(BuildDriveMenuText(Bit(0)))) << c.name;
        }
        delete window;
    }
}

TEST_F(DriveBarTest, EveryDriveTabHasAToolTipAndTheOverflowTabOneUnlessTipsArePlain) {
    g_Recorded.presentMask = Bit(0) | Bit(kC) | Bit(kW);
    g_NumericSettings[kBarDrivesWord] = int32_t(Bit(kC) | Bit(kW));
    // The order matters: the plain tips bit is set in the second round and not cleared here.
    // TearDown restores it.
    for (bool plain : {false, true}) {
        if (plain) g_NumericSettings[0] |= kPlainToolTips;
        Open(400, kC);
        const char letters[] = {'C', 'W'};
        for (int32_t tab = 0; tab < 2; ++tab) {
            // A drive's tip is found under the base plus its letter's character code, 67 for C,
            // and the overflow tab's under the base plus 26. The two cannot collide, as 'A' is
            // already 65.
            const ToolTipEntry* tip = window->ToolTips().FindById(kDriveToolTipBase + uintptr_t(letters[tab]));
            ASSERT_NE(tip, nullptr) << letters[tab] << " plain " << plain;
            EXPECT_TRUE(tip->text.IsEmpty()) << "asked for when shown";
        }
        EXPECT_EQ(window->ToolTips().FindById(kDriveToolTipBase + 'A'), nullptr) << "A: has no tab";
        // Plain tips remove the overflow tab's entry, while the drive tabs keep theirs.
        EXPECT_EQ(window->ToolTips().FindById(kDriveToolTipBase + 26) != nullptr, !plain) << "plain " << plain;
        delete window;
    }
}

TEST_F(DriveBarTest, SettingsHideTheBarUnlessTheOwnerInsists) {
    g_Recorded.presentMask = Bit(kC) | Bit(kW);
    const DriveBarInsets insets = GetDriveBarInsets();
    // Without this an inset of 0 would look the same for a shown and a hidden bar, and the checks
    // on topInset would prove nothing.
    EXPECT_GT(insets.top, 0);
    const struct Case {
        const char* name;
        bool hidden;
        bool never;
        bool always;
        bool shown;
    } cases[] = {
        {"shown by default", false, false, false, true},
        {"hidden by the settings", true, false, false, false},
        {"an owner that always shows it", true, false, true, true},
        {"an owner that never shows it", false, true, false, false},
        {"never wins over always", false, true, true, false},
    };
    for (const Case& c : cases) {
        // Set or cleared in each row, so a row does not inherit the choice of the one before.
        if (c.hidden) {
            g_NumericSettings[kDriveBarOptionsWord] |= kHideDriveBars;
        } else {
            g_NumericSettings[kDriveBarOptionsWord] &= ~kHideDriveBars;
        }
        // Made directly because Open has no way to pass the never and always flags, which must be
        // known at construction.
        window = new DriveBarOwner(400, kC, c.never, c.always);
        EXPECT_EQ(window->holder.showBar, c.shown) << c.name;
        EXPECT_EQ(Bar() != nullptr, c.shown) << c.name;
        // The drop area has to come and go with the bar, or drops would be aimed at a bar that is
        // not there.
        EXPECT_EQ(window->DropAreas().FindById(kDriveBarControlId) != nullptr, c.shown) << c.name;
        const DirectoryHolder& h = window->holder;
        EXPECT_EQ(h.leftInset, c.shown ? insets.left : 0) << c.name;
        EXPECT_EQ(h.topInset, c.shown ? insets.top : 0) << c.name;
        EXPECT_EQ(h.bottomInset, c.shown ? insets.bottom : 0) << c.name;
        // The drive keys work without a bar too.
        EXPECT_TRUE(window->holder.HandleDriveKey(AltKey('W'))) << c.name;
        delete window;
    }
    // A holder made while the settings hide the bars starts without insets.
    g_NumericSettings[kDriveBarOptionsWord] |= kHideDriveBars;
    // Only the constructor is under test. The null window and navigator will do because no bar is
    // created from this holder.
    DirectoryHolder hidden(nullptr, nullptr);
    EXPECT_EQ(hidden.topInset, 0);
    g_NumericSettings[kDriveBarOptionsWord] &= ~kHideDriveBars;
    // With the hide bit cleared, a new holder has the full insets before any layout has run.
    DirectoryHolder shown(nullptr, nullptr);
    EXPECT_EQ(shown.topInset, insets.top);
    EXPECT_EQ(shown.leftInset, insets.left);
    EXPECT_EQ(shown.bottomInset, insets.bottom);
}

}  // namespace
