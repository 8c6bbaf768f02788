// Menus built from menu-definition text on real windows: ids, texts and
// states read back from the system, menu-bar commands reaching the window as
// event -6, items whose id could run another item grayed, the fixed
// Settings/Mode/Network items, popup tracking and the main window's system
// menu.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/config/numeric_settings.h"
#include "ui/input/input_loop.h"
#include "ui/menus/menu_build.h"
#include "ui/menus/popup_menu.h"
#include "ui/menus/settings_menu.h"
#include "ui/menus/system_menu.h"

namespace {

// Each entry becomes one line ended by "\n", so an empty entry is an empty line, which closes the
// innermost item still open. {"root", "Only", "", ""} gives "root\nOnly\n\n\n": the first empty
// line closes Only, the second closes root.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// File holds Open and Save, Edit is a leaf. The codes are File 1, Open 101, Save 201 and Edit 2.
// Each \b stands just before the accelerator letter and shows up as '&' in the Windows text.
const std::string kFileEdit = Lines({"root", "File", "\bOpen", "", "Sa\bve", "", "", "E\bdit", "", ""});

RcString TextOf(const std::string& text) {
    RcString result;
    result.InitBuffer(text.data(), int32_t(text.size()));
    return result;
}

// One menu entry as the system reports it. When the entry is not found all fields stay zero and
// the text stays empty, so a test can compare the text with "" to state that an item is absent.
struct ReadItem {
    bool found;
    UINT id;
    UINT type;
    UINT state;
    HMENU submenu;
    std::string text;
};

// With byPosition false, item is a command id and Windows looks through the submenus too; with
// true it is a zero-based index into this menu alone, where separators count as entries.
ReadItem ReadMenuItem(HMENU menu, UINT item, bool byPosition) {
    char text[256] = {};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    // On input cch is the buffer size with its terminator; a longer item text would come back cut
    // to 255 characters.
    info.cch = sizeof text;
    ReadItem read = {};
    read.found = GetMenuItemInfoA(menu, item, byPosition, &info) != 0;
    read.id = info.wID;
    read.type = info.fType;
    read.state = info.fState;
    read.submenu = info.hSubMenu;
    read.text = text;
    return read;
}

// Records the menu commands a window is given.
class MenuProbeWindow : public ProbeWindow {
public:
    MenuProbeWindow() : ProbeWindow(60, 60, 320, 160, kStyleMenuBar) {}
    // Only menu commands are recorded, but the base class still gets each event, so the window
    // behaves like a plain ProbeWindow otherwise.
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventMenuCommand) commands.push_back(event.value);
        return ProbeWindow::OnEvent(event);
    }
    // Item codes in order of arrival, not Windows ids: id 613 arrives as 101. Tests clear the list
    // before they send a command.
    std::vector<int32_t> commands;
};

class MenusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InitInputLoop();
        g_StopAtInputTaskFault = false;
    }
    // Each round takes one input loop step and then yields five times, so that tasks started by
    // the step can run. It returns early only once a step did nothing, no input is pending and at
    // most one task is left. The limit of 40 rounds ends the wait without reporting anything, so
    // callers must check the outcome themselves.
    void RunLoop() {
        for (int round = 0; round < 40; ++round) {
            const int did = MainInputLoopStep();
            for (int turn = 0; turn < 5; ++turn) YieldTask();
            if (!did && g_PendingInput.kind == 0 && TaskCount() <= 1) return;
        }
    }
    // Makes a window, gives it the bar and settles before returning, so the caller can read the
    // system menu at once. The parse status goes to the optional pointer; tests of well-formed
    // texts can leave it out.
    MenuProbeWindow* WindowWithBar(const std::string& text, int32_t* status = nullptr) {
        auto* window = new MenuProbeWindow;
        AutoString definition(TextOf(text));
        const int32_t parsed = window->SetMenuBar(definition);
        if (status) *status = parsed;
        Settle();
        return window;
    }
};

// The code takes two decimal digits per level with the top level lowest: Save is item 2 of top
// item 1, so 2 * 100 + 1 = 201, and its id is 201 + 512 = 713.
TEST_F(MenusTest, MenuBarIdsAreTheItemCodesPlus512) {
    MenuProbeWindow* window = WindowWithBar(kFileEdit);
    HMENU bar = GetMenu(window->GetHandle());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    const ReadItem file = ReadMenuItem(bar, 0, true);
    EXPECT_EQ(file.text, "File");
    ASSERT_NE(file.submenu, nullptr);
    const struct {
        HMENU menu;
        UINT position;
        UINT id;
        const char* text;
    } cases[] = {
        {file.submenu, 0, 613, "&Open"},
        {file.submenu, 1, 713, "Sa&ve"},
        {bar, 1, 514, "E&dit"},
    };
    for (const auto& c : cases) {
        const ReadItem item = ReadMenuItem(c.menu, c.position, true);
        EXPECT_EQ(item.id, c.id) << c.text;
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.state & MFS_GRAYED, 0u) << c.text;
    }
    EXPECT_GT(window->GetMenuBarWidth(), 0);
}

// The separator flag adds an entry of its own before the item, so three items give four entries
// and After moves to position 3. The literals are split after \x0c and \x0b because C and A are
// hex digits and would otherwise be read as part of the escape.
TEST_F(MenusTest, FlagsBecomeGrayedCheckedAndSeparatorItems) {
    MenuProbeWindow* window =
        WindowWithBar(Lines({"root", "Menu", "\x07Gray", "", "\x0c" "Check", "", "\x0b" "After", "", "", ""}));
    HMENU menu = GetSubMenu(GetMenu(window->GetHandle()), 0);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    const struct {
        UINT position;
        bool separator, grayed, checked;
        const char* text;
    } cases[] = {
        {0, false, true, false, "Gray"},
        {1, false, false, true, "Check"},
        {2, true, false, false, ""},
        {3, false, false, false, "After"},
    };
    for (const auto& c : cases) {
        const ReadItem item = ReadMenuItem(menu, c.position, true);
        EXPECT_EQ((item.type & MFT_SEPARATOR) != 0, c.separator) << c.position;
        // For a separator only its type counts; state and text are not compared.
        if (c.separator) continue;
        EXPECT_EQ((item.state & MFS_GRAYED) != 0, c.grayed) << c.position;
        EXPECT_EQ((item.state & MFS_CHECKED) != 0, c.checked) << c.position;
        EXPECT_EQ(item.text, c.text);
    }
}

// Item 100 of a level would answer with the code of item 1 one level down,
// and an id past 16 bits with a wrapped one: both are grayed instead.
TEST_F(MenusTest, ItemsWhoseIdCouldRunAnotherItemAreGrayed) {
    // The text builds two branches. Long gets 101 leaves; the empty line before Deep closes Long.
    // Deep holds Level, which holds seven leaves on the third level, and the last three empty
    // lines close Level, Deep and root.
    std::string text = "root\nLong\n";
    for (int i = 1; i <= 101; ++i) text += "Item " + std::to_string(i) + "\n\n";
    text += "\nDeep\nLevel\n";
    for (int i = 1; i <= 7; ++i) text += "Third " + std::to_string(i) + "\n\n";
    text += "\n\n\n";
    int32_t status = -1;
    MenuProbeWindow* window = WindowWithBar(text, &status);
    EXPECT_EQ(status, kMenuTextWellFormed);
    HMENU bar = GetMenu(window->GetHandle());
    HMENU longMenu = GetSubMenu(bar, 0);
    HMENU third = GetSubMenu(GetSubMenu(bar, 1), 0);
    ASSERT_EQ(GetMenuItemCount(longMenu), 101);
    ASSERT_EQ(GetMenuItemCount(third), 7);
    // Item 99 of Long has code 9901 and so id 10413, the last usable one on its level. On the
    // third level, item 6 has code 60102 and id 60614, which still fits 16 bits; item 7 would need
    // 70614, which does not and would wrap to 5078.
    const struct {
        HMENU menu;
        UINT position;
        bool grayed;
        UINT id;  // 0: not compared
    } cases[] = {
        {longMenu, 0, false, 613},
        {longMenu, 98, false, 513 + 9900},
        {longMenu, 99, true, 0},
        {longMenu, 100, true, 0},
        {third, 5, false, 514 + 100 + 60000},
        {third, 6, true, 0},
    };
    for (const auto& c : cases) {
        const ReadItem item = ReadMenuItem(c.menu, c.position, true);
        EXPECT_EQ((item.state & MFS_GRAYED) != 0, c.grayed) << c.position;
        if (c.id) EXPECT_EQ(item.id, c.id) << c.position;
    }
}

// A command passes two stages: WM_COMMAND only stores a pending menu event with the code, id -
// 512, and the input loop later looks the code up in the bar's tree. The first stage accepts ids
// that name no leaf, so 513 is pending as code 1 and is dropped only in the loop, because File has
// sub-items.
TEST_F(MenusTest, MenuBarCommandsReachTheWindowAsEventMinus6ForLeavesOnly) {
    MenuProbeWindow* window = WindowWithBar(kFileEdit);
    const struct {
        WPARAM id;
        int32_t code;
        bool delivered;
    } cases[] = {
        {613, 101, true},
        {713, 201, true},
        {514, 2, true},
        {513, 1, false},   // File has sub-items
        {515, 3, false},   // no such item
        {813, 301, false},
    };
    for (const auto& c : cases) {
        window->commands.clear();
        SendMessageA(window->GetHandle(), WM_COMMAND, c.id, 0);
        // The pending event has to be looked at before RunLoop, which consumes it.
        EXPECT_EQ(g_PendingInput.kind, uint32_t(kInputMenu)) << c.id;
        EXPECT_EQ(g_PendingInput.x, c.code) << c.id;
        RunLoop();
        // Dropped commands must give the lock back just as delivered ones do.
        EXPECT_EQ(g_InputLoopLock.count, 0) << "the loop is free again after " << c.id;
        if (c.delivered) {
            EXPECT_EQ(window->commands, std::vector<int32_t>{c.code}) << c.id;
        } else {
            EXPECT_TRUE(window->commands.empty()) << c.id;
        }
    }
}

// Id 513 now means Only. Id 613 still turns into code 101, but Only has no children, so the lookup
// in the new tree finds nothing and no event is sent.
TEST_F(MenusTest, ANewMenuBarReplacesTheOldOne) {
    MenuProbeWindow* window = WindowWithBar(kFileEdit);
    AutoString other(TextOf(Lines({"root", "Only", "", ""})));
    EXPECT_EQ(window->SetMenuBar(other), kMenuTextWellFormed);
    HMENU bar = GetMenu(window->GetHandle());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(ReadMenuItem(bar, 0, true).id, 513u);
    window->commands.clear();
    SendMessageA(window->GetHandle(), WM_COMMAND, 613, 0);
    RunLoop();
    EXPECT_TRUE(window->commands.empty()) << "Open of the old bar is gone";
}

// Two digits are too few for an icon id, so the short-icon bit is set and "00" stays as the item's
// text. The text then ends with items still open, which adds the truncated bit. The bar is built
// from the partial tree all the same.
TEST_F(MenusTest, ADamagedMenuTextIsReportedAndKeepsWhatWasRead) {
    int32_t status = 0;
    MenuProbeWindow* window = WindowWithBar("root\nFile\n\r00\n", &status);
    EXPECT_EQ(status, kMenuTextTruncated | kMenuTextShortIcon);
    HMENU bar = GetMenu(window->GetHandle());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(ReadMenuItem(GetSubMenu(bar, 0), 0, true).text, "00");
}

// The width the window asks for holds the system's own menu bar.
TEST_F(MenusTest, MenuBarWidthHoldsEveryTopItem) {
    MenuProbeWindow* window = WindowWithBar(
        Lines({"root", "\bFile", "", "\bEdit", "", "\bView", "", "\bWindows and more", "", "\bHelp", "", ""}));
    HMENU bar = GetMenu(window->GetHandle());
    RECT frame, last;
    GetWindowRect(window->GetHandle(), &frame);
    // Position 4 is Help, the last top item. Both rectangles are in screen coordinates, so
    // last.right - frame.left is the width needed from the window's outer left edge.
    ASSERT_TRUE(GetMenuItemRect(window->GetHandle(), bar, 4, &last));
    EXPECT_GE(window->GetMenuBarWidth(), last.right - frame.left);
    AutoString same(TextOf(Lines({"root", "\bFile", "", "\bEdit", "", "\bView", "", "\bWindows and more", "", "\bHelp",
                                  "", ""})));
    // Measuring the same definition without a window must give the width that the window reports.
    EXPECT_EQ(MeasureMenuBarWidth(same), window->GetMenuBarWidth());
}

// The eight digits are the icon number in hexadecimal: 9001 is 0x2329 and is padded to 00002329.
// -1 has all 32 bits set, gives eight F digits and must read back as -1.
TEST_F(MenusTest, IconPrefixIsTheFlagAndEightUpperCaseDigits) {
    const struct {
        int32_t icon;
        const char* prefix;
    } cases[] = {{9001, "\r00002329"}, {0xABCDEF, "\r00ABCDEF"}, {-1, "\rFFFFFFFF"}};
    for (const auto& c : cases) {
        AutoString prefix(MakeMenuIconPrefix(c.icon));
        EXPECT_STREQ(prefix->CStr(), c.prefix);
        // And it parses back to the same icon.
        AutoString line(ConcatStrCStr(prefix, "x\n\n"));
        // The prefix stands on the first line of the text, so the icon lands on the root item
        // itself and no child is needed.
        MenuTextItem item;
        item.Parse(line->CStr(), line->GetLength(), MenuTextEnv{nullptr, nullptr, nullptr});
        EXPECT_EQ(item.iconId, c.icon);
        item.Free();
    }
}

// Icon items go through the owner-drawn seam; plain ones keep -1.
std::vector<int32_t> g_AppendedIcons;
// Notes the icon and then appends an ordinary string item, so the menu is still really built and
// the caller gets the true result of AppendMenuA.
BOOL RecordIconItem(HMENU menu, UINT flags, UINT_PTR id, const char* text, int32_t iconId, int) {
    g_AppendedIcons.push_back(iconId);
    return AppendMenuA(menu, flags | MF_STRING, id, text);
}

// Plain items pass through the same function, so the list holds one entry per item in menu order.
// It is global and compared as a whole, hence the clearing first.
TEST_F(MenusTest, IconItemsGoThroughTheIconMenuItemSeam) {
    g_AppendedIcons.clear();
    g_UiUpcalls.appendIconMenuItem = RecordIconItem;
    WindowWithBar(Lines({"root", "\r00002329Icon", "", "Plain", "", ""}));
    EXPECT_EQ(g_AppendedIcons, (std::vector<int32_t>{9001, -1}));
}

// Gives MF_CHECKED or 0. GetMenuState answers -1 for a position that does not exist, which the
// mask turns into checked, so the position must be known to exist.
UINT CheckState(HMENU menu, UINT position) { return GetMenuState(menu, position, MF_BYPOSITION) & MF_CHECKED; }

TEST_F(MenusTest, ModePopupChecksFollowTheSettings) {
    HMENU menu = CreatePopupMenu();
    AppendSettingsMenuItems(menu, kModeMenuSlotProgramWindows, 0);
    HMENU mode = ModeMenuOfSlot(kModeMenuSlotProgramWindows);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(ReadMenuItem(menu, kSysCommandSettings, false).text, "&Settings");
    EXPECT_EQ(ReadMenuItem(menu, kSysCommandMenus, false).text, "&Menus");
    EXPECT_EQ(ReadMenuItem(menu, kSysCommandFileTypes, false).text, "Registered File Types");
    EXPECT_EQ(ReadMenuItem(mode, 0, true).id, UINT(kSysCommandAutomaticPlacement));
    EXPECT_EQ(ReadMenuItem(mode, 1, true).id, UINT(kSysCommandCompatiblePlacement));
    EXPECT_EQ(ReadMenuItem(mode, 2, true).type & MFT_SEPARATOR, UINT(MFT_SEPARATOR));
    EXPECT_EQ(ReadMenuItem(mode, 3, true).id, UINT(kSysCommandExplorerLeftButton));
    // The lowest bit of SM_NETWORK says whether a network is present. Without one the printer item
    // is left out, and ReadMenuItem then gives an empty text.
    const bool network = (GetSystemMetrics(SM_NETWORK) & 1) != 0;
    EXPECT_EQ(ReadMenuItem(menu, kSysCommandDisconnectPrinter, false).text,
              network ? "D&isconnect Net Printer..." : "");

    // The settings are global, so both values are kept and put back at the end; the cases change
    // only the bits under test.
    const int32_t saved0 = g_NumericSettings[0], saved8 = g_NumericSettings[8];
    const struct {
        uint32_t placement;
        bool explorer;
        UINT automatic, compatible, left;
    } cases[] = {
        {0, false, MF_CHECKED, 0, 0},
        {10, true, 0, MF_CHECKED, MF_CHECKED},
        {3, false, 0, 0, 0},
        {15, true, 0, 0, MF_CHECKED},
    };
    for (const auto& c : cases) {
        // The placement is the four-bit field in bits 22 to 25, so 10 is stored as 0x2800000. 0
        // checks the automatic item and 10 the compatible one; 3 and 15 check neither.
        g_NumericSettings[0] = int32_t((uint32_t(saved0) & ~0x3C00000u) | (c.placement << 22));
        // Bit 0x800 alone decides the check of the left-button item, independent of the placement.
        g_NumericSettings[8] = c.explorer ? (saved8 | 0x800) : (saved8 & ~0x800);
        // The checks do not follow the settings by themselves; they are brought up to date by this
        // call, so it must come after both writes.
        UpdateAllModeMenuChecks();
        EXPECT_EQ(CheckState(mode, 0), c.automatic) << c.placement;
        EXPECT_EQ(CheckState(mode, 1), c.compatible) << c.placement;
        EXPECT_EQ(CheckState(mode, 3), c.left) << c.placement;
    }
    g_NumericSettings[0] = saved0;
    g_NumericSettings[8] = saved8;
    DestroyMenu(menu);
}

TEST_F(MenusTest, MainSystemMenuLosesMoveSizeMaximizeAndGainsConfiguration) {
    auto* window = new ProbeWindow(80, 80, 200, 100, kStyleResizable);
    Settle();
    HWND handle = window->GetHandle();
    HMENU menu = GetSystemMenu(handle, FALSE);
    // Two entries for the text clean-up: the first must lose its '&' and everything from \x1f on,
    // leaving "Keep"; in the second the doubled '&' stands for a real one and becomes "A&B".
    AppendMenuA(menu, MF_STRING, 0x7770, "&Keep\x1fthe rest");
    AppendMenuA(menu, MF_STRING, 0x7780, "A&&B");
    // Caption, default item and the presence of item 61761 depend on the system, so they are read
    // before the change and serve as the expected values after it.
    const ReadItem close = ReadMenuItem(menu, SC_CLOSE, false);
    ASSERT_TRUE(close.found);
    const UINT defaultItem = GetMenuDefaultItem(menu, FALSE, 0);
    const bool wineItem = ReadMenuItem(menu, 61761, false).found;

    PrepareMainSystemMenu(handle);

    for (UINT gone : {UINT(SC_MOVE), UINT(SC_SIZE), UINT(SC_MAXIMIZE)})
        EXPECT_FALSE(ReadMenuItem(menu, gone, false).found) << gone;
    std::string closeText = close.text;
    // Takes out the accelerator mark, so a caption like "&Close\tAlt+F4" is expected as
    // "Close\tAlt+F4". The caption must contain an '&': without one, erase would throw.
    closeText.erase(closeText.find('&'), 1);
    const struct {
        UINT id;
        std::string text;
    } cases[] = {{SC_CLOSE, closeText}, {0x7770, "Keep"}, {0x7780, "A&B"}};
    for (const auto& c : cases) EXPECT_EQ(ReadMenuItem(menu, c.id, false).text, c.text) << c.id;
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), defaultItem);
    EXPECT_EQ(ReadMenuItem(menu, 61761, false).found, wineItem);

    // Counted after the change, so the last two positions are the added separator and
    // Configuration, and the stored global count must include both.
    const int count = GetMenuItemCount(menu);
    EXPECT_EQ(g_MainSystemMenuItemCount, count);
    EXPECT_EQ(ReadMenuItem(menu, UINT(count - 2), true).type & MFT_SEPARATOR, UINT(MFT_SEPARATOR));
    const ReadItem configuration = ReadMenuItem(menu, UINT(count - 1), true);
    EXPECT_EQ(configuration.text, "Configuration");
    ASSERT_NE(configuration.submenu, nullptr);
    EXPECT_EQ(ReadMenuItem(configuration.submenu, 0, true).id, UINT(kSysCommandSettings));
    EXPECT_EQ(ReadMenuItem(configuration.submenu, 3, true).text, "M&ode");
    EXPECT_EQ(ModeMenuOfSlot(kModeMenuSlotMainWindow), ReadMenuItem(configuration.submenu, 3, true).submenu);
    const bool network = (GetSystemMetrics(SM_NETWORK) & 1) != 0;
    // Mode sits at position 3 either way; a network adds a fifth entry.
    EXPECT_EQ(GetMenuItemCount(configuration.submenu), network ? 5 : 4);
}

// A press still waiting is dropped together with its button, so the two cancel out. If the press
// is no longer waiting, a release takes the place of whatever is pending, such as a held move.
// With no button held, the pending event, here a key, stays as it is.
TEST_F(MenusTest, ReleasingAHeldButtonDropsItsPressOrMakesItsRelease) {
    const struct {
        int32_t held;
        uint32_t pending;
        uint32_t after;
    } cases[] = {
        {kHeldLeft, kInputLeft | kInputPress, 0},
        {kHeldLeft, 0, kInputLeft | kInputRelease},
        {kHeldLeft, kInputLeft | kInputHeldMove, kInputLeft | kInputRelease},
        {kHeldRight, kInputRight | kInputPress, 0},
        {kHeldRight, 0, kInputRight | kInputRelease},
        {kHeldNone, kInputKey, kInputKey},
    };
    for (const auto& c : cases) {
        g_HeldButton = c.held;
        g_PendingInput = InputEvent{1, c.pending, 5, 5, 7};
        ReleaseHeldButton();
        EXPECT_EQ(g_PendingInput.kind, c.after) << c.held << " " << c.pending;
        EXPECT_EQ(g_HeldButton, int32_t(kHeldNone));
        // A release made here belongs to no window, although the pending event started out with
        // other values.
        if (c.held != kHeldNone && c.after) EXPECT_EQ(g_PendingInput.window, kNoWindow);
    }
    g_PendingInput = InputEvent{};
}

// The keys are posted before the menu opens, because tracking blocks until the menu closes; the
// menu's own loop then takes them from the queue. In the key-up value bits 30 and 31 mark a key
// that was down and is being released.
void PostKeys(std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        PostMessageA(g_MainWindow, WM_KEYDOWN, key, 1);
        PostMessageA(g_MainWindow, WM_KEYUP, key, 0xC0000001);
    }
}

TEST_F(MenusTest, PopupMenusAnswerTheChosenIdOrIndex) {
    MenuTextItem tree;
    const std::string text = Lines({"root", "First", "", "Sub", "Inner", "", "", "Third", "", ""});
    tree.Parse(text.data(), int32_t(text.size()), MenuTextEnv{nullptr, nullptr, nullptr});
    HMENU menu = CreatePopupMenu();
    // Ids run on: First 20001, Inner 20002, Sub 20003, Third 20004.
    EXPECT_EQ(BuildMenuFromDefinition(menu, tree, kIndexMenuFirstId, 0), 20005);
    // The finished menu does not need the tree any more; the tracking below runs after it is
    // freed.
    tree.Free();
    // The index is the id's distance from the first id, not the position: Third is 20004 - 20001 =
    // 3, although it is the third entry shown. Cancelling gives 0 for an id but -1 for an index,
    // since index 0 is the first item.
    const struct {
        std::initializer_list<WPARAM> keys;
        bool byIndex;
        int32_t answer;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, false, 20001},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, true, 3},
        {{VK_ESCAPE}, false, 0},
        {{VK_ESCAPE}, true, -1},
    };
    for (const auto& c : cases) {
        PostKeys(c.keys);
        const int32_t answer = c.byIndex ? TrackIndexPopupMenu(menu, true) : TrackProgramPopupMenu(menu, true);
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(g_PopupMenuActive);
        Settle();
    }
    DestroyMenu(menu);
}

}  // namespace

namespace {

// Stays all zero until the timer has seen an open popup; the test clears it before each case and
// checks right against 0.
RECT g_PopupFrame;

// Runs inside the menu's own loop: notes where the popup opened, then
// closes it.
void CALLBACK NotePopupAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowA("#32768", nullptr);
    // The timer may fire before the menu is visible; it then keeps running and tries again at the
    // next tick.
    if (!popup || !IsWindowVisible(popup)) return;
    GetWindowRect(popup, &g_PopupFrame);
    // Stopped before the menu is ended, so that no later tick closes the menu of the next case.
    KillTimer(nullptr, timer);
    EndMenu();
}

// The same menu is opened twice and only the kind of the last input differs: after the keyboard it
// is centred on the active window, otherwise its upper left corner is at the cursor.
TEST_F(MenusTest, AfterKeyboardInputThePopupOpensCentredOnTheActiveWindow) {
    auto* window = new ProbeWindow(100, 100, 400, 300, 0);
    Settle();
    SetForegroundWindow(window->GetHandle());
    SetActiveWindow(window->GetHandle());
    HMENU menu = CreatePopupMenu();
    for (UINT id = 20001; id <= 20003; ++id) AppendMenuA(menu, MF_STRING, id, "Item");
    RECT frame;
    GetWindowRect(window->GetHandle(), &frame);
    // Puts the cursor near the screen's corner, away from the window's centre, so the two
    // placements cannot be mistaken for each other.
    SetCursorPos(5, 5);
    const struct {
        bool keyboard;
        bool centred;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        LastInputWasKeyboard = c.keyboard;
        g_PopupFrame = RECT{};
        // A timer without a window calls its function from whichever message loop is running, here
        // the one inside the menu. That is the only way to act while the tracking call below
        // blocks.
        SetTimer(nullptr, 0, 20, NotePopupAndClose);
        // The callback closes the menu without a choice, so the answer is 0, as for Escape.
        EXPECT_EQ(TrackProgramPopupMenu(menu, false), 0);
        ASSERT_NE(g_PopupFrame.right, 0) << "the popup was seen open";
        const LONG popupCentreX = (g_PopupFrame.left + g_PopupFrame.right) / 2;
        const LONG popupCentreY = (g_PopupFrame.top + g_PopupFrame.bottom) / 2;
        if (c.centred) {
            EXPECT_NEAR(popupCentreX, (frame.left + frame.right) / 2, 2);
            // The vertical centre may be off by up to one item height, while horizontally only two
            // pixels are allowed.
            EXPECT_NEAR(popupCentreY, (frame.top + frame.bottom) / 2, g_UiUpcalls.menuItemHeight());
        } else {
            EXPECT_EQ(g_PopupFrame.left, 5);
            EXPECT_EQ(g_PopupFrame.top, 5);
        }
    }
    LastInputWasKeyboard = false;
    DestroyMenu(menu);
}

}  // namespace
