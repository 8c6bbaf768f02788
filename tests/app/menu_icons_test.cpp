// Owner-drawn menu items with icons: the item records, the sizes asked for,
// the answers to typed characters, freeing and remeasuring menus, the
// framework's window procedures handing the messages over, the pixels an
// item is drawn with in a memory device context, and a text popup on the
// test display whose owner-drawn entries are drawn and chosen by a typed
// lower-case letter.
#include "tests/ui/ui_test_support.h"

#include <string>
#include <vector>

#include "app/icons/icon_store.h"
#include "app/menu_icons/icon_menu_items.h"
#include "app/menu_icons/menu_font.h"
#include "app/menu_icons/menu_icon_upcalls.h"
#include "app/menu_icons/menu_item_data.h"
#include "app/menu_icons/menu_item_drawing.h"
#include "app/menu_icons/owner_draw_messages.h"
#include "foundation/config/numeric_settings.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"

namespace {

constexpr int32_t kIconSettings = 9030;
constexpr int32_t kIconMenus = 9017;
constexpr int32_t kIconFolder = 9037;
constexpr int32_t kIconFileTypes = 9020;
// An id the icon store does not hold, so that drawing it has to take the icon of kFallbackIconId
// instead.
constexpr int32_t kAbsentIcon = 777777;
constexpr int32_t kCanvasWidth = 220;
// Every Canvas starts in this colour, so a pixel the drawing code never reached differs from the
// system colours the tests expect.
constexpr COLORREF kUnpainted = RGB(1, 2, 3);

// The position goes in the low word and MNC_EXECUTE, which is 2, in the high word: Executes(2) is
// 0x20002. Even Executes(0) therefore differs from the 0 that means no item matched.
LRESULT Executes(int32_t position) { return MAKELRESULT(position, MNC_EXECUTE); }

// What the window procedures handed over, passed on to the real handler.
struct SeenMessages {
    int measures = 0;
    std::vector<std::string> drawn;
};
SeenMessages g_Seen;

// A menu's WM_DRAWITEM has wParam 0, while a control passes its own identifier. Repaints are noted
// too, so one entry can stand in the list several times. The text is copied, because the list is
// still read after the popup has closed.
LRESULT CountingHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) ++g_Seen.measures;
    if (message == WM_DRAWITEM && wParam == 0) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (const MenuItemData* data = MenuItemDataOf(draw->itemData)) g_Seen.drawn.push_back(data->text.CStr());
    }
    return HandleOwnerDrawMenuMessage(message, wParam, lParam);
}

// The data member is compared as an address, so two equal states share the very same record and
// not merely records with equal contents.
struct ItemState {
    UINT type, state, id;
    HMENU submenu;
    ULONG_PTR data;
    bool operator==(const ItemState& o) const {
        return type == o.type && state == o.state && id == o.id && submenu == o.submenu && data == o.data;
    }
};

// Items are asked for by position, as ids need not be unique. dwTypeData stays null, so the item's
// text is not copied out.
ItemState ReadItem(HMENU menu, int position) {
    MENUITEMINFOA info = {};
    info.cbSize = kMenuItemInfoSize;
    info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    EXPECT_TRUE(GetMenuItemInfoA(menu, UINT(position), TRUE, &info)) << position;
    return {info.fType, info.fState, info.wID, info.hSubMenu, info.dwItemData};
}

// Every item of a menu and its submenus, depth first.
void ReadTree(HMENU menu, std::vector<ItemState>* items) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        items->push_back(ReadItem(menu, position));
        // The handle is passed by value, so it stays good when the recursion makes the vector
        // grow. A submenu's items follow their parent directly: for BuildMenu's menu, indexes 4
        // and 5 are the submenu's two items and index 6 is position 4 of the top menu.
        if (items->back().submenu) ReadTree(items->back().submenu, items);
    }
}

// The Configuration menu's shape: plain and owner-drawn items, a separator,
// a submenu with items of its own, two items with the same accelerator.
struct BuiltMenu {
    HMENU menu, submenu;
};
BuiltMenu BuildMenu() {
    // The submenu is made first because its handle is passed as the id of the MF_POPUP item below.
    HMENU submenu = CreatePopupMenu();
    AppendIconMenuItem(submenu, 0, 301, "&Automatic", kIconSettings, 0);
    AppendIconMenuItem(submenu, MF_CHECKED, 302, "&Left Button", kIconMenus, 0);
    HMENU menu = CreatePopupMenu();
    // The numbers at the line ends are positions, which the tests use to name items. An icon id of
    // -1, as here, or a last argument of 1, as at position 7, leaves an item plain.
    AppendIconMenuItem(menu, 0, 101, "&Plain", -1, 0);                          // 0
    AppendIconMenuItem(menu, MF_SEPARATOR, 0, nullptr, kIconSettings, 0);       // 1
    AppendIconMenuItem(menu, 0, 102, "&Settings", kIconSettings, 0);            // 2
    AppendIconMenuItem(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), "M&ode", kIconFolder, 0);  // 3
    AppendIconMenuItem(menu, MF_GRAYED, 103, "Registered File Types", kIconFileTypes, 0);  // 4
    AppendIconMenuItem(menu, 0, 104, "&Menus", kIconMenus, 0);                  // 5
    AppendIconMenuItem(menu, 0, 105, "&Second S", kIconMenus, 0);               // 6
    AppendIconMenuItem(menu, 0, 106, "&Companion", kIconMenus, 1);              // 7
    return {menu, submenu};
}

// The records are freed while the menu still exists, since they are found through its items. Both
// calls reach the submenu as well, so it must not be destroyed separately.
void DestroyBuilt(const BuiltMenu& built) {
    FreeMenuItemData(built.menu);
    DestroyMenu(built.menu);
}

// Each test starts with a loaded icon store, a menu font and icons shown. The store is loaded
// before the standard icons are added to it, and the connected upcall is one that single tests
// replace with CountingHandler.
class MenuIconsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps two test runs at the same time from sharing one cache file.
        cachePath_ = std::string(folder) + "velwin-menu-icons-" + std::to_string(GetCurrentProcessId()) + ".ICS";
        ASSERT_TRUE(LoadIconStore(cachePath_.c_str()));
        ASSERT_TRUE(AddStandardIcons());
        ConnectMenuIconUpcalls();
        CreateMenuFont();
        g_Seen = SeenMessages{};
        // The whole word is kept, so TearDown also undoes the hidden bit when a test sets it
        // itself.
        savedWord0_ = g_NumericSettings[0];
        g_NumericSettings[0] &= ~kMenuIconsHiddenBit;
    }
    void TearDown() override {
        g_NumericSettings[0] = savedWord0_;
        FreeMenuFont();
        DeleteFileA(cachePath_.c_str());
        WindowTest::TearDown();
    }

    std::string cachePath_;
    int32_t savedWord0_ = 0;
};

TEST_F(MenuIconsTest, RecordsTakeTheFirstAcceleratorMarkOut) {
    // Once the mark is out, the character after it stands at the mark's old index: "M&ode" has its
    // mark at 1, and 'o' ends up at 1. Only the first mark counts, so "Tom & &Jerry" gets the
    // blank at 4 as its accelerator and keeps the second mark as text. A mark at the very end is
    // removed but gives no accelerator, which is position -1 and character 0.
    const struct {
        const char* text;
        const char* drawn;
        int32_t accelPos;
        char accelerator;
    } cases[] = {
        {"&Settings", "Settings", 0, 'S'},
        {"M&ode", "Mode", 1, 'o'},
        {"Registered File Types", "Registered File Types", -1, 0},
        {"Tom & &Jerry", "Tom  &Jerry", 4, ' '},
        {"End&", "End", -1, 0},
        {"&", "", -1, 0},
        {"", "", -1, 0},
    };
    for (const auto& c : cases) {
        MenuItemData* data = NewMenuItemData(c.text, kIconSettings);
        EXPECT_STREQ(c.drawn, data->text.CStr()) << c.text;
        EXPECT_EQ(c.accelPos, data->accelPos) << c.text;
        EXPECT_EQ(uint8_t(c.accelerator), data->AccelChar()) << c.text;
        EXPECT_EQ(kIconSettings, data->iconId);
        DeleteMenuItemData(data);
    }
}

TEST_F(MenuIconsTest, OnlyItemsWithAnIconAndNotPlainAreOwnerDrawn) {
    const BuiltMenu built = BuildMenu();
    // Position 0 is plain because its icon id is -1, position 1 because it is a separator, and
    // position 7 because of its last argument; the latter two were given real icon ids.
    const struct {
        int position;
        bool ownerDrawn;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}};
    for (const auto& c : cases) {
        const ItemState item = ReadItem(built.menu, c.position);
        EXPECT_EQ(c.ownerDrawn, (item.type & MFT_OWNERDRAW) != 0) << c.position;
        // Owner drawing and a record go together: a plain item carries no record, which is how the
        // other tests tell the two kinds apart.
        EXPECT_EQ(c.ownerDrawn, MenuItemDataOf(item.data) != nullptr) << c.position;
    }
    // Flags and ids stay as given.
    EXPECT_TRUE(ReadItem(built.menu, 4).state & MFS_GRAYED);
    EXPECT_EQ(built.submenu, ReadItem(built.menu, 3).submenu);
    EXPECT_TRUE(ReadItem(built.submenu, 1).state & MFS_CHECKED);
    EXPECT_EQ(302u, ReadItem(built.submenu, 1).id);
    DestroyBuilt(built);
}

TEST_F(MenuIconsTest, TheMenuFontIsTheSystemsMenuFontAndTheLineItsMenuHeight) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = kNonClientMetricsSize;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0));
    LOGFONTA font = {};
    // GetObjectA returns the number of bytes it stored, and 0 for a handle that is no GDI object,
    // so a missing font stops the test here.
    ASSERT_EQ(int(sizeof font), GetObjectA(MenuFont(), sizeof font, &font));
    EXPECT_STREQ(metrics.lfMenuFont.lfFaceName, font.lfFaceName);
    EXPECT_EQ(metrics.lfMenuFont.lfHeight, font.lfHeight);
    EXPECT_EQ(metrics.lfMenuFont.lfWeight, font.lfWeight);
    EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), MenuFont());
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), MenuItemHeight());
    // Made again, it is a new font of the same kind.
    CreateMenuFont();
    LOGFONTA again = {};
    ASSERT_EQ(int(sizeof again), GetObjectA(MenuFont(), sizeof again, &again));
    EXPECT_STREQ(font.lfFaceName, again.lfFaceName);
}

TEST_F(MenuIconsTest, SizesFollowTheIconTheMenuLineAndTheText) {
    // The width is text plus icon plus 6. The height is the largest of menu line plus 2, icon plus
    // 2 and the bare text height. In the first row 50 + 16 + 6 = 72, and 19 + 2 = 21 beats 18 and
    // 13.
    const struct {
        MenuItemMetrics metrics;
        MenuItemSize size;
    } cases[] = {
        // text width, text height, icon width, icon height, menu line
        {{50, 13, 16, 16, 19}, {72, 21}},  // the menu line is the tallest
        {{50, 13, 16, 16, 12}, {72, 18}},  // the icon is
        {{0, 30, 16, 16, 19}, {22, 30}},   // the text is, and nothing is added to it
        {{80, 21, 20, 20, 19}, {106, 22}}, // the text just under the icon and 2
        {{7, 22, 32, 32, 18}, {45, 34}},
    };
    for (const auto& c : cases) {
        const MenuItemSize size = OwnerDrawItemSize(c.metrics);
        EXPECT_EQ(c.size.width, size.width) << c.metrics.textWidth << " " << c.metrics.textHeight;
        EXPECT_EQ(c.size.height, size.height) << c.metrics.textWidth << " " << c.metrics.textHeight;
    }
}

TEST_F(MenuIconsTest, MeasureAsksTheMenuFontForTheTextWithoutTheMark) {
    MenuItemData* data = NewMenuItemData("&Settings and more", kIconSettings);
    HDC dc = GetDC(nullptr);
    // The expected size is worked out independently: the 17 characters without the mark are
    // measured in the menu font on a screen device context. The old font goes back in before the
    // context is released.
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SIZE text = {};
    GetTextExtentPoint32A(dc, "Settings and more", 17, &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const MenuItemSize wanted = OwnerDrawItemSize({int32_t(text.cx), int32_t(text.cy), GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), GetSystemMetrics(SM_CYMENU)});

    // Width and height go in as 0, so what comes out was written by the handler. The two
    // structures further down start at 55 by 66 instead, which shows whether their size was
    // overwritten or left.
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 102, 0, 0, reinterpret_cast<ULONG_PTR>(data)};
    EXPECT_EQ(1, HandleOwnerDrawMenuMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
    EXPECT_EQ(UINT(wanted.width), measure.itemWidth);
    EXPECT_EQ(UINT(wanted.height), measure.itemHeight);

    // An item without a record is 0 by 0; a control's message is left alone.
    MEASUREITEMSTRUCT empty = {ODT_MENU, 0, 103, 55, 66, 0};
    EXPECT_EQ(1, HandleOwnerDrawMenuMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&empty)));
    EXPECT_EQ(0u, empty.itemWidth);
    EXPECT_EQ(0u, empty.itemHeight);
    // This structure carries a valid record, so it is not a missing record that leaves the size at
    // 55 by 66. The answer is 1 here as well.
    MEASUREITEMSTRUCT control = {ODT_LISTBOX, 7, 0, 55, 66, reinterpret_cast<ULONG_PTR>(data)};
    EXPECT_EQ(1, HandleOwnerDrawMenuMessage(WM_MEASUREITEM, 7, reinterpret_cast<LPARAM>(&control)));
    EXPECT_EQ(55u, control.itemWidth);
    EXPECT_EQ(66u, control.itemHeight);
    DeleteMenuItemData(data);
}

TEST_F(MenuIconsTest, ATypedLetterChoosesTheFirstOwnerDrawnItemWithThatAccelerator) {
    const BuiltMenu built = BuildMenu();
    // Letters match in either case, and the lowest position wins: 's' belongs to positions 2 and
    // 6, and the answer names 2. An answer of 0 leaves the letter to the system's default
    // handling.
    const struct {
        char typed;
        LRESULT answer;
    } cases[] = {
        {'s', Executes(2)}, {'S', Executes(2)},  // the first of two
        {'o', Executes(3)}, {'O', Executes(3)},  // a submenu opens
        {'m', Executes(5)},
        {'p', 0},  // a plain item: the system's own
        {'c', 0},  // appended plain by request
        {'r', 0},  // an item without accelerator
        {'x', 0},
    };
    for (const auto& c : cases) {
        // The high word carries the menu's flags.
        const WPARAM wParam = MAKEWPARAM(uint8_t(c.typed), MF_POPUP);
        EXPECT_EQ(c.answer, HandleOwnerDrawMenuMessage(WM_MENUCHAR, wParam, reinterpret_cast<LPARAM>(built.menu)))
            << c.typed;
    }
    // Positions count within the menu that is asked: 'l' is "&Left Button", position 1 of the
    // submenu. A null menu gives the same 0 as a letter without a match.
    EXPECT_EQ(Executes(1), AnswerMenuChar(built.submenu, 'l'));
    EXPECT_EQ(0, AnswerMenuChar(nullptr, 's'));
    DestroyBuilt(built);
}

TEST_F(MenuIconsTest, TheFrameworksWindowProceduresHandTheMessagesOver) {
    // CountingHandler forwards what it sees, so the answers below are still the real handler's,
    // while the count proves that the message travelled through the upcall.
    g_UiUpcalls.ownerDrawMenuMessage = CountingHandler;
    HWND popup = CreateWindowExA(0, PopupWindowClassName(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    HWND child = CreateWindowExA(0, ChildWindowClassName(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    HWND sub = CreateWindowExA(0, SubWindowClassName(), "", WS_CHILD, 0, 0, 5, 5, child, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    const BuiltMenu built = BuildMenu();
    const MenuItemData* settings = MenuItemDataOf(ReadItem(built.menu, 2).data);
    ASSERT_TRUE(settings);
    const struct {
        const char* name;
        HWND window;
    } windows[] = {{"main", g_MainWindow}, {"popup", popup}, {"child", child}, {"sub", sub}};
    for (const auto& w : windows) {
        ASSERT_TRUE(w.window) << w.name;
        // Cleared for each window, so the count of 1 below belongs to this window alone and would
        // also reveal a message handed over twice.
        g_Seen = SeenMessages{};
        EXPECT_EQ(Executes(5), SendMessageA(w.window, WM_MENUCHAR, MAKEWPARAM('m', MF_POPUP),
                                             reinterpret_cast<LPARAM>(built.menu)))
            << w.name;
        MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 102, 0, 0, reinterpret_cast<ULONG_PTR>(settings)};
        EXPECT_EQ(1, SendMessageA(w.window, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure))) << w.name;
        // Being wider than the icon alone shows that the text was measured too.
        EXPECT_GT(measure.itemWidth, UINT(GetSystemMetrics(SM_CXSMICON))) << w.name;
        EXPECT_EQ(1, g_Seen.measures) << w.name;
    }
    DestroyBuilt(built);
    // The sub window goes before its parent, since destroying the parent would destroy it as well
    // and leave a dead handle for this call.
    DestroyWindow(sub);
    DestroyWindow(child);
    DestroyWindow(popup);
}

TEST_F(MenuIconsTest, FreeingClearsEveryRecordSoThatASecondPassFindsNone) {
    const BuiltMenu built = BuildMenu();
    // One item alone first: the others keep theirs.
    FreeMenuItemDataAt(built.menu, 2);
    EXPECT_EQ(0u, ReadItem(built.menu, 2).data);
    EXPECT_TRUE(MenuItemDataOf(ReadItem(built.menu, 5).data));
    EXPECT_TRUE(MenuItemDataOf(ReadItem(built.submenu, 0).data));
    // The second pass meets items whose data is already 0. A pointer left behind by the first pass
    // would be freed twice here.
    for (int pass = 0; pass < 2; ++pass) {
        FreeMenuItemData(built.menu);
        std::vector<ItemState> items;
        ReadTree(built.menu, &items);
        // Eight items of the top menu and two of the submenu.
        ASSERT_EQ(10u, items.size());
        for (const ItemState& item : items) EXPECT_EQ(0u, item.data) << pass << " " << item.id;
        // Freed items stay in the menu with their type.
        EXPECT_TRUE(ReadItem(built.menu, 5).type & MFT_OWNERDRAW);
    }
    // A freed item measures and draws as nothing, and answers no letter.
    EXPECT_EQ(0, AnswerMenuChar(built.menu, 'm'));
    // A null menu has to be accepted. After it DestroyMenu alone is enough, because the records
    // are already gone.
    FreeMenuItemData(nullptr);
    DestroyMenu(built.menu);
}

TEST_F(MenuIconsTest, RemeasuringKeepsEveryItemWithItsRecordAndState) {
    const BuiltMenu built = BuildMenu();
    std::vector<ItemState> before, after;
    ReadTree(built.menu, &before);
    RemeasureOwnerDrawItems(built.menu);
    ReadTree(built.menu, &after);
    // The comparison covers order, ids, flags, submenu handles and record addresses, so
    // remeasuring may neither lose an item nor replace its record by a copy.
    EXPECT_EQ(before, after);
    EXPECT_EQ(Executes(3), AnswerMenuChar(built.menu, 'o'));
    DestroyBuilt(built);
}

// A 32-bit top-down bitmap in a memory device context.
class Canvas {
public:
    Canvas(int32_t width, int32_t height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // The negative height puts the top row first in memory. With 32 bits a pixel the rows need
        // no padding, so pixel (x, y) is at y * width + x, which is what At relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        // The previous bitmap is kept because the destructor must select it back: a bitmap cannot
        // be deleted properly while it is selected into a device context. The pixels in bits_
        // belong to the bitmap and go with it.
        old_ = SelectObject(dc_, bitmap_);
        const RECT all = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(kUnpainted);
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would delete the same GDI handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    COLORREF At(int32_t x, int32_t y) const {
        // GDI may still hold drawing calls in a batch, so they are flushed before the bitmap's
        // memory is read directly.
        GdiFlush();
        const uint32_t pixel = bits_[size_t(y) * width_ + x];
        // The bitmap stores 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so the channels are taken
        // apart and put together again: pixel 0x00010203 becomes RGB(1, 2, 3), which is
        // 0x00030201.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    // Pixels come row by row from the top. The rectangle has to lie inside the canvas, because At
    // indexes the bitmap's memory directly.
    std::vector<COLORREF> Area(int32_t left, int32_t top, int32_t width, int32_t height) const {
        std::vector<COLORREF> pixels;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x) pixels.push_back(At(x, y));
        return pixels;
    }

private:
    int32_t width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

// Where an item's text and its underline land, from the menu font.
struct TextPlace {
    int32_t itemHeight, left, top, underlineY;
    int32_t accelLeft, accelWidth;  // of the accelerator character
    int32_t laterLeft, laterWidth;  // of the three characters after it
};

// Predicts the layout from the font's own metrics, apart from the item's height, which comes from
// MeasureMenuItem. The drawing tests then look for pixels at these places.
TextPlace PlaceOf(const MenuItemData& data) {
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>(&data)};
    MeasureMenuItem(&measure);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    const char* text = data.text.CStr();
    // Without an accelerator the first character stands in. For "Registered File Types" accelLeft
    // is the left edge of the text and laterLeft the end of its R.
    const int32_t accel = data.accelPos < 0 ? 0 : data.accelPos;
    SIZE before = {}, through = {}, later = {};
    GetTextExtentPoint32A(dc, text, accel, &before);
    GetTextExtentPoint32A(dc, text, accel + 1, &through);
    // The text needs at least three characters after the accelerator, as accel + 4 characters are
    // measured: "Sett" for "Settings".
    GetTextExtentPoint32A(dc, text, accel + 4, &later);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    TextPlace place;
    place.itemHeight = int32_t(measure.itemHeight);
    place.left = GetSystemMetrics(SM_CXSMICON) + kMenuTextAfterIcon;
    place.top = (place.itemHeight - metrics.tmHeight) / 2;
    // Top plus height minus descent is the baseline, and the underline lies one pixel below it.
    // With an item height of 21, a font height of 13 and a descent of 3, top is 4, the baseline is
    // 14 and the underline is at 15.
    place.underlineY = place.top + metrics.tmHeight - metrics.tmDescent + 1;
    // Kerning aside, a character's width is what it adds to the text.
    place.accelLeft = place.left + before.cx;
    place.accelWidth = through.cx - before.cx;
    place.laterLeft = place.left + through.cx;
    place.laterWidth = later.cx - through.cx;
    return place;
}

// Goes through the same handler that the window procedures reach, on a rectangle starting at the
// canvas's origin. The height must not exceed the canvas's own, which the callers ensure by taking
// both from PlaceOf.
void DrawInto(const Canvas& canvas, const MenuItemData& data, UINT state, int32_t height) {
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = 1;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hDC = canvas.Dc();
    draw.rcItem = {0, 0, kCanvasWidth, height};
    draw.itemData = reinterpret_cast<ULONG_PTR>(&data);
    EXPECT_EQ(1, HandleOwnerDrawMenuMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)));
}

// The icon's square, 2 pixels in, centred in the item.
std::vector<COLORREF> IconArea(const Canvas& canvas, int32_t itemHeight) {
    // A 16 pixel icon in an item 21 high starts at row (21 - 16) / 2 = 2.
    const int32_t width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
    return canvas.Area(kMenuIconLeft, (itemHeight - height) / 2, width, height);
}

// A result of 0 means that the whole area has this colour; a result below the number of pixels
// means that at least one pixel has it.
int CountOtherThan(const std::vector<COLORREF>& pixels, COLORREF colour) {
    int count = 0;
    for (COLORREF pixel : pixels) count += pixel != colour;
    return count;
}

// The first x of the underline row in the text colour, -1 for none.
int32_t UnderlineStart(const Canvas& canvas, const TextPlace& place, COLORREF colour) {
    // The search starts at the text's left edge, so an icon pixel that happens to have the text
    // colour is not taken for the underline.
    for (int32_t x = place.left; x < kCanvasWidth; ++x)
        if (canvas.At(x, place.underlineY) == colour) return x;
    return -1;
}

TEST_F(MenuIconsTest, AnItemIsDrawnInTheColoursOfItsStateWithItsAcceleratorUnderlined) {
    MenuItemData* data = NewMenuItemData("&Settings", kIconSettings);
    const TextPlace place = PlaceOf(*data);
    ASSERT_GT(place.accelWidth, 0);
    // Selection or focus alone decides the background. Greyed decides the text colour and wins
    // over the highlight text, as the last case shows with both flags set.
    const struct {
        const char* name;
        UINT state;
        int background, text;
    } cases[] = {
        {"normal", 0, COLOR_MENU, COLOR_MENUTEXT},
        {"selected", ODS_SELECTED, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {"focused", ODS_FOCUS, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {"greyed", ODS_GRAYED, COLOR_MENU, COLOR_GRAYTEXT},
        {"greyed and selected", ODS_GRAYED | ODS_SELECTED, COLOR_HIGHLIGHT, COLOR_GRAYTEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas for each state, so nothing painted for the case before can satisfy the
        // checks.
        Canvas canvas(kCanvasWidth, place.itemHeight);
        DrawInto(canvas, *data, c.state, place.itemHeight);
        const COLORREF background = GetSysColor(c.background), text = GetSysColor(c.text);
        // If the system's colours for this state were equal, text and background could not be told
        // apart and the pixel checks would prove nothing.
        ASSERT_NE(background, text);
        // The whole rectangle is filled, right edge and corners too.
        for (int32_t y : {0, place.itemHeight - 1})
            for (int32_t x : {0, kCanvasWidth / 2, kCanvasWidth - 1}) EXPECT_EQ(background, canvas.At(x, y)) << x << "," << y;
        // The underline row: the accelerator's width in the text colour, and
        // nothing under the characters after it.
        for (int32_t x = place.accelLeft; x < place.accelLeft + place.accelWidth; ++x)
            EXPECT_EQ(text, canvas.At(x, place.underlineY)) << x;
        EXPECT_EQ(place.accelLeft, UnderlineStart(canvas, place, text));
        for (int32_t x = place.laterLeft; x < place.laterLeft + place.laterWidth; ++x)
            EXPECT_EQ(background, canvas.At(x, place.underlineY)) << x;
        // The text itself is in the text colour somewhere above its underline.
        EXPECT_LT(CountOtherThan(canvas.Area(place.left, place.top, place.laterLeft - place.left + place.laterWidth,
                                             place.underlineY - place.top),
                                 text),
                  (place.laterLeft - place.left + place.laterWidth) * (place.underlineY - place.top));
    }
    DeleteMenuItemData(data);
}

TEST_F(MenuIconsTest, TextWithoutAcceleratorHasNoUnderline) {
    MenuItemData* data = NewMenuItemData("Registered File Types", kIconFileTypes);
    const TextPlace place = PlaceOf(*data);
    Canvas canvas(kCanvasWidth, place.itemHeight);
    DrawInto(canvas, *data, 0, place.itemHeight);
    // "Registered" has no descender: its whole row below the text stays empty.
    const std::vector<COLORREF> row = canvas.Area(place.left, place.underlineY, place.laterLeft - place.left, 1);
    // A pixel still in kUnpainted would count too, so this also shows that the background was
    // filled along that row.
    EXPECT_EQ(0, CountOtherThan(row, GetSysColor(COLOR_MENU)));
    DeleteMenuItemData(data);
}

TEST_F(MenuIconsTest, TheIconIsDrawnBeforeTheTextAndAnAbsentOneIsTheFallbackIcon) {
    const struct {
        const char* name;
        int32_t iconId;
    } cases[] = {{"settings", kIconSettings}, {"fallback", kFallbackIconId}, {"absent", kAbsentIcon}};
    std::vector<std::vector<COLORREF>> icons;
    for (const auto& c : cases) {
        MenuItemData* data = NewMenuItemData("&Settings", c.iconId);
        const TextPlace place = PlaceOf(*data);
        Canvas canvas(kCanvasWidth, place.itemHeight);
        DrawInto(canvas, *data, 0, place.itemHeight);
        icons.push_back(IconArea(canvas, place.itemHeight));
        // A low bar, for instance 16 of the 256 pixels of a 16 by 16 icon: enough to show that a
        // picture was drawn without depending on how much of it is transparent.
        EXPECT_GT(CountOtherThan(icons.back(), GetSysColor(COLOR_MENU)), 16) << c.name;
        DeleteMenuItemData(data);
    }
    // Needed beside the next check: if every id were drawn as the fallback icon, the absent one
    // would match it just the same.
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_EQ(icons[1], icons[2]);
}

TEST_F(MenuIconsTest, WithIconsHiddenTheRoomStaysAndTheTextDoesNotMove) {
    MenuItemData* data = NewMenuItemData("&Settings", kIconSettings);
    const TextPlace place = PlaceOf(*data);
    const COLORREF background = GetSysColor(COLOR_MENU), text = GetSysColor(COLOR_MENUTEXT);
    Canvas shown(kCanvasWidth, place.itemHeight);
    DrawInto(shown, *data, 0, place.itemHeight);
    // Set only after the first picture is drawn, with the same record used for both. The item is
    // then placed again, since its measured height could have changed with the bit.
    g_NumericSettings[0] |= kMenuIconsHiddenBit;
    const TextPlace hiddenPlace = PlaceOf(*data);
    Canvas hidden(kCanvasWidth, place.itemHeight);
    DrawInto(hidden, *data, 0, place.itemHeight);

    EXPECT_EQ(place.itemHeight, hiddenPlace.itemHeight);
    EXPECT_GT(CountOtherThan(IconArea(shown, place.itemHeight), background), 16);
    // All of the icon's room has to be in the menu colour, which means filled and not just
    // skipped.
    EXPECT_EQ(0, CountOtherThan(IconArea(hidden, place.itemHeight), background));
    EXPECT_EQ(place.accelLeft, UnderlineStart(shown, place, text));
    EXPECT_EQ(place.accelLeft, UnderlineStart(hidden, place, text));
    // Everything right of the icon's room is the same picture.
    const int32_t textRoom = kCanvasWidth - place.left;
    EXPECT_EQ(shown.Area(place.left, 0, textRoom, place.itemHeight),
              hidden.Area(place.left, 0, textRoom, place.itemHeight));
    DeleteMenuItemData(data);
}

// While a popup is open the system dispatches this timer: once every entry
// was drawn, a lower-case letter is typed; with nothing drawn the popup is
// left with Esc.
int g_TimerTurns;
// Set once a key has been posted, be it the letter or Esc, so the later ticks of the timer add no
// second key to the same popup.
bool g_LetterTyped;
// Must be a lower-case letter. The virtual-key code of a letter key is its upper-case character,
// so 'm' (0x6D) is posted as 0x4D.
char g_Letter;
constexpr UINT_PTR kPopupTimer = 0x4D49;
// At 25 milliseconds a turn this is about five seconds of waiting before Esc closes the popup.
// Without it a popup that never draws would block the test for good.
constexpr int kTimerTurnsAtMost = 200;
constexpr size_t kPopupEntries = 3;

// The keys are posted, not sent, so they wait in the thread's queue until the open popup's message
// loop fetches and translates them. In the key-up's lParam the two top bits say that the key was
// down and is now being released.
void PostKey(WPARAM key) {
    PostMessageA(g_MainWindow, WM_KEYDOWN, key, 1);
    PostMessageA(g_MainWindow, WM_KEYUP, key, 0xC0000001);
}

void CALLBACK TypeOnceDrawn(HWND, UINT, UINT_PTR, DWORD) {
    if (g_LetterTyped) return;
    if (g_Seen.drawn.size() >= kPopupEntries) {
        g_LetterTyped = true;
        // The key's own letter: WM_CHAR then carries the lower case.
        PostKey(WPARAM(g_Letter - 'a' + 'A'));
    } else if (++g_TimerTurns > kTimerTurnsAtMost) {
        g_LetterTyped = true;
        PostKey(VK_ESCAPE);
    }
}

TEST_F(MenuIconsTest, ATextPopupDrawsItsIconEntriesAndATypedLetterChoosesOne) {
    g_UiUpcalls.ownerDrawMenuMessage = CountingHandler;
    // A \b stands before the accelerator, which may be inside the text: "Tree \bwith Directory"
    // answers to 'w'. The mark is absent from the drawn texts compared below.
    const struct {
        int32_t iconId;
        const char* text;
    } entries[] = {{9035, "Tree \bwith Directory"}, {9036, "\bMulti-Directory"}, {9034, "\bDirectory"}};
    // The code is the entry's index from 0, so 'm' for "Multi-Directory" gives 1. Taking the
    // entries out of order shows that the letter decides and not the first entry.
    const struct {
        char letter;
        int32_t code;
    } cases[] = {{'m', 1}, {'d', 2}, {'w', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        AutoString lines;
        for (const auto& entry : entries) {
            // The icon travels inside the line as a prefix, so it has to be appended before the
            // entry's own text.
            AppendOwned(lines.Get(), MakeMenuIconPrefix(entry.iconId));
            AppendCStr(lines.Get(), entry.text);
            AppendCStr(lines.Get(), "\n\n");
        }
        g_Seen = SeenMessages{};
        g_TimerTurns = 0;
        g_LetterTyped = false;
        g_Letter = c.letter;
        // The timer must run before the popup opens, because TrackTextPopupMenu returns only after
        // it has closed. With no window given, SetTimer chooses its own id, so the returned value
        // is the one to kill.
        const UINT_PTR timer = SetTimer(nullptr, kPopupTimer, 25, TypeOnceDrawn);
        ASSERT_NE(0u, timer);
        const int32_t chosen = TrackTextPopupMenu(lines, true);
        KillTimer(nullptr, timer);
        Settle();
        // Fewer entries mean that the timer gave up and posted Esc. Stopping here also keeps
        // begin() + kPopupEntries below within the vector.
        ASSERT_GE(g_Seen.drawn.size(), kPopupEntries) << "the popup's entries were never drawn";
        // Only the first three drawings are compared, in the order of the entries, since repaints
        // such as a moving highlight may add more behind them.
        EXPECT_EQ(std::vector<std::string>({"Tree with Directory", "Multi-Directory", "Directory"}),
                  std::vector<std::string>(g_Seen.drawn.begin(), g_Seen.drawn.begin() + kPopupEntries));
        EXPECT_EQ(c.code, chosen);
    }
}

}  // namespace
