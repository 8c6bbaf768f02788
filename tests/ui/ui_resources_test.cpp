// The user interface's resources as a program linked with them loads them:
// the accelerator table read back key by key, the bitmap strip's format and
// sampled pixels of its glyphs and cells, the cursors and the program icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ui/resources/ui_resource_ids.h"

namespace {

// Checks the resources linked into the test program by loading them through the Win32 calls and
// comparing them with values written out here. The accelerator table is compared both ways with a
// list built from the key rules, the bitmap strip by its stored header and by single pixels, and
// the cursors and the icon by their hot spots and sizes. The resources come from the running
// program's own module, so they must be linked into this executable.
struct Accelerator {
    int code;
    int key;
    int modifiers;  // FSHIFT | FCONTROL | FALT
    // The code comes first, so a sorted table has equal codes side by side, which the count of
    // distinct codes relies on. Sorting and searching must both use this order.
    bool operator<(const Accelerator& other) const {
        return std::tie(code, key, modifiers) < std::tie(other.code, other.key, other.modifiers);
    }
    bool operator==(const Accelerator& other) const {
        return code == other.code && key == other.key && modifiers == other.modifiers;
    }
};

constexpr int kShift = FSHIFT, kCtrl = FCONTROL, kAlt = FALT;

// The key table, row by row: codes and the keys that give them.
std::vector<Accelerator> ExpectedKeyTable() {
    std::vector<Accelerator> table;
    auto keys = [&](int code, int key, int modifiers) { table.push_back({code, key, modifiers}); };
    // Consecutive codes for consecutive keys with the same modifiers.
    auto run = [&](int firstCode, int firstKey, int count, int modifiers) {
        // Works because the virtual key codes of digits, letters and function keys are
        // consecutive. With first code 386 and first key 'A', Ctrl+C is two steps on and gives
        // 388.
        for (int i = 0; i < count; ++i) keys(firstCode + i, firstKey + i, modifiers);
    };
    // Consecutive codes for one key under a series of modifiers.
    auto series = [&](int firstCode, int key, std::vector<int> modifiers) {
        for (size_t i = 0; i < modifiers.size(); ++i) keys(firstCode + int(i), key, modifiers[i]);
    };
    keys(8, VK_BACK, 0), keys(9, VK_TAB, 0), keys(13, VK_RETURN, 0), keys(27, VK_ESCAPE, 0);
    keys(260, VK_BACK, kAlt), keys(261, VK_BACK, kShift | kAlt);
    // The position in the list picks the code: Shift+Tab gives 265, Ctrl+Tab 266 and both together
    // 267.
    series(265, VK_TAB, {kShift, kCtrl, kShift | kCtrl});
    keys(273, VK_RETURN, kShift), keys(274, VK_RETURN, kCtrl), keys(276, VK_RETURN, kAlt);
    keys(277, VK_RETURN, kShift | kAlt);
    keys(280, VK_SPACE, kCtrl | kAlt), keys(281, VK_OEM_MINUS, kCtrl), keys(282, VK_F4, kCtrl | kAlt);
    keys(283, VK_APPS, 0);
    keys(284, VK_LEFT, kAlt), keys(285, VK_RIGHT, kAlt);
    series(312, VK_DELETE, {0, kShift, kCtrl});
    series(316, VK_INSERT, {0, kShift, kCtrl});
    series(320, VK_LEFT, {0, kShift, kCtrl, kShift | kCtrl});
    series(324, VK_RIGHT, {0, kShift, kCtrl, kShift | kCtrl});
    keys(328, VK_UP, 0), keys(329, VK_UP, kShift), keys(332, VK_DOWN, 0), keys(333, VK_DOWN, kShift);
    // Home and End put Ctrl before Shift, unlike the arrow and page keys: Ctrl+Home gives 337 and
    // Shift+Home 338, but Shift+Left gives 321 and Ctrl+Left 322. Reordering the list would change
    // the codes.
    series(336, VK_HOME, {0, kCtrl, kShift, kShift | kCtrl});
    series(340, VK_END, {0, kCtrl, kShift, kShift | kCtrl});
    series(344, VK_PRIOR, {0, kShift, kCtrl, kShift | kCtrl});
    series(348, VK_NEXT, {0, kShift, kCtrl, kShift | kCtrl});
    keys(362, VK_MULTIPLY, kShift);
    keys(364, VK_ADD, kCtrl), keys(365, VK_SUBTRACT, kCtrl), keys(366, VK_MULTIPLY, kCtrl);
    keys(368, VK_ADD, kAlt), keys(369, VK_SUBTRACT, kAlt), keys(370, VK_MULTIPLY, kAlt);
    keys(371, VK_DIVIDE, kAlt);
    run(376, '0', 10, kAlt);
    // The number pad repeats the codes of the digit row, so Alt+5 gives 381 from either key. These
    // ten are the only codes with two keys.
    run(376, VK_NUMPAD0, 10, kAlt);
    run(386, 'A', 26, kCtrl);
    run(412, 'A', 26, kAlt);
    run(438, 'A', 26, kShift | kAlt);
    run(464, VK_F1, 12, 0);
    run(476, VK_F1, 10, kShift);
    run(488, VK_F1, 10, kCtrl);
    // Codes 503 and 505 are left out, where Alt+F4 and Alt+F6 would fall, so one run over all
    // twelve keys would add entries the table must not have.
    keys(500, VK_F1, kAlt), keys(501, VK_F2, kAlt), keys(502, VK_F3, kAlt), keys(504, VK_F5, kAlt);
    run(506, VK_F7, 6, kAlt);
    return table;
}

std::vector<Accelerator> LoadedKeyTable() {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(VEL_ACCELERATOR_TABLE));
    // An expectation rather than an assertion, since the assertion macro cannot leave a function
    // that returns a value. The empty result then fails the size check in the caller.
    EXPECT_NE(table, nullptr);
    std::vector<Accelerator> loaded;
    if (!table) return loaded;
    // Without a buffer the call copies nothing and returns the number of entries, which sizes the
    // vector for the second call.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> entries(count);
    CopyAcceleratorTableA(table, entries.data(), count);
    for (const ACCEL& entry : entries) {
        EXPECT_TRUE(entry.fVirt & FVIRTKEY) << "code " << entry.cmd << " is no virtual key";
        // Keeps just the modifier bits. The virtual-key flag checked above would otherwise make
        // each entry differ from its expected one.
        loaded.push_back({entry.cmd, entry.key, entry.fVirt & (FSHIFT | FCONTROL | FALT)});
    }
    DestroyAcceleratorTable(table);
    return loaded;
}

TEST(UiResources, AcceleratorTableGivesEveryKeyCodeOfTheKeyTable) {
    std::vector<Accelerator> expected = ExpectedKeyTable();
    std::vector<Accelerator> loaded = LoadedKeyTable();
    // Guards the list written in this test before it is used as the measure. The loaded size is
    // only expected, so the loops below still run and name what is missing or extra.
    ASSERT_EQ(expected.size(), 201u);
    EXPECT_EQ(loaded.size(), 201u);
    std::sort(expected.begin(), expected.end());
    std::sort(loaded.begin(), loaded.end());
    for (const Accelerator& entry : expected)
        EXPECT_TRUE(std::binary_search(loaded.begin(), loaded.end(), entry))
            << "missing: code " << entry.code << " key " << entry.key << " modifiers " << entry.modifiers;
    // The second direction finds entries that should not be there. An entry loaded twice would
    // pass both searches; the size check catches that one.
    for (const Accelerator& entry : loaded)
        EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), entry))
            << "extra: code " << entry.code << " key " << entry.key << " modifiers " << entry.modifiers;
    std::vector<int> codes;
    for (const Accelerator& entry : loaded) codes.push_back(entry.code);
    // Removes neighbouring repeats only, which is enough because the table was sorted by code. The
    // 201 entries less the ten number pad repeats leave 191 codes.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(codes.size(), 191u);
}

TEST(UiResources, BitmapStripIs240By21In16Colours) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Type 2 is the Win32 number of bitmap resources. Their data begins with the info header,
    // without the file header of a .bmp file, so the pointer can be read as one directly.
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(VEL_BITMAP_STRIP), MAKEINTRESOURCEA(2));
    ASSERT_NE(found, nullptr);
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(instance, found)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 240);
    EXPECT_EQ(header->biHeight, 21);
    // Four bits for each pixel make the 16 colours. This is read from the stored header because a
    // bitmap loaded in the ordinary way may be converted to the display's format.
    EXPECT_EQ(header->biBitCount, 4);
    EXPECT_EQ(header->biCompression, DWORD(BI_RGB));

    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(VEL_BITMAP_STRIP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 240);
    EXPECT_EQ(size.bmHeight, 21);
    DeleteObject(bitmap);
}

constexpr COLORREF kInk = RGB(0, 0, 0), kPaper = RGB(255, 255, 255), kDimmed = RGB(128, 128, 128);

// One pixel to check, counted from the strip's top left corner as GetPixel does; the text names
// the feature when the check fails.
struct Sample {
    int x, y;
    COLORREF colour;
    const char* what;
};

// Glyphs touch: the font's columns start at A 0, H 45, I 52, J 53, W 139,
// ':' 171, '.' 172, '1' 173, '0' 218, blank 223, '#' 225, ',' 232. Cells
// start in row 9.
const Sample kStripSamples[] = {
    {0, 0, kPaper, "A: no ink in the top left corner"},
    {3, 0, kInk, "A: its apex in the middle column"},
    {0, 4, kInk, "A: the bar reaches the left edge"},
    {6, 4, kInk, "A: and the right edge"},
    {51, 3, kInk, "H: the bar reaches its last column"},
    {52, 0, kInk, "I: one full column"},
    {52, 7, kInk, "I: down to the base line"},
    {52, 8, kPaper, "I: the descender row stays empty"},
    {53, 0, kPaper, "J: starts right after I, open at the top left"},
    {57, 0, kInk, "J: its stem in the last column"},
    {139, 0, kInk, "W: first column"},
    {149, 0, kInk, "W: eleventh column"},
    {171, 2, kInk, "colon: upper dot"},
    {171, 3, kPaper, "colon: gap"},
    {172, 7, kInk, "full stop on the base line"},
    {172, 6, kPaper, "full stop: nothing above"},
    {175, 0, kInk, "1: its top in the middle"},
    {218, 0, kPaper, "0: round top left corner"},
    {219, 0, kInk, "0: top"},
    {223, 4, kPaper, "blank: two empty columns"},
    {224, 4, kPaper, "blank"},
    {225, 2, kInk, "#: its bar"},
    {232, 8, kInk, ",: reaches into the descender row"},
    {233, 7, kPaper, "nothing after the last glyph"},
    {3, 12, kInk, "small left arrow: its middle"},
    {1, 12, kInk, "small left arrow: tip on the left"},
    {5, 12, kPaper, "small left arrow: nothing right of its base"},
    {8, 12, kPaper, "small right arrow: nothing left of its base"},
    {12, 12, kInk, "small right arrow: tip on the right"},
    {17, 10, kInk, "small up arrow: tip at the top"},
    {24, 14, kInk, "small down arrow: tip at the bottom"},
    {34, 9, kInk, "check mark: top right"},
    {28, 9, kPaper, "check mark: open top left"},
    {30, 13, kInk, "check mark: its low point"},
    {37, 13, kInk, "large left arrow: tip"},
    {50, 13, kInk, "large right arrow: tip"},
    {57, 11, kInk, "large up arrow: tip"},
    {67, 15, kInk, "large down arrow: tip"},
    {83, 14, kInk, "scroll-back mask: black under the arrow's tip"},
    {83, 9, kPaper, "scroll-back mask: white around it"},
    {88, 9, kInk, "scroll-back mask: the arrow's base"},
    {95, 14, kDimmed, "dimmed scroll-back arrow: grey tip"},
    {95, 9, kInk, "dimmed scroll-back arrow: black around it"},
    {107, 14, kInk, "scroll-back arrow: black on black"},
    {89, 9, kInk, "scroll-forward mask: the arrow's base"},
    {94, 14, kInk, "scroll-forward mask: the tip on the right"},
    {94, 9, kPaper, "scroll-forward mask: white around it"},
    {106, 14, kDimmed, "dimmed scroll-forward arrow: grey tip"},
    {119, 11, kDimmed, "header symbol: grey top edge"},
    {124, 12, kPaper, "header symbol: white inside"},
    {119, 9, kInk, "header symbol: black around it"},
    {130, 11, kInk, "header mask: black under the symbol"},
    {130, 9, kPaper, "header mask: white around it"},
};

TEST(UiResources, BitmapStripHoldsTheGlyphsAndCellsWhereTheyBelong) {
    // Loading as a DIB section keeps the stored colours instead of converting them to the
    // display's, so the pixels can be compared exactly. Zero for width and height, without the
    // default-size flag, means the strip's own size.
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(VEL_BITMAP_STRIP), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(strip, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    for (const Sample& sample : kStripSamples) {
        COLORREF colour = GetPixel(dc, sample.x, sample.y);
        EXPECT_EQ(colour, sample.colour) << sample.what << " at " << sample.x << ", " << sample.y;
    }
    // The strip must leave the device context before it is deleted, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(strip);
}

TEST(UiResources, EveryCursorAndTheProgramIconLoad) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Both ends of the id range are included, so each number between them must be a cursor.
    for (int id = VEL_FIRST_CURSOR; id <= VEL_LAST_CURSOR; ++id) {
        HCURSOR cursor = LoadCursorA(instance, MAKEINTRESOURCEA(id));
        ASSERT_NE(cursor, nullptr) << "cursor " << id;
        ICONINFO info = {};
        // GetIconInfo hands out new copies of the bitmaps, which the caller must delete on each
        // round. The cursor itself is shared by LoadCursor and must not be destroyed.
        ASSERT_TRUE(GetIconInfo(cursor, &info)) << "cursor " << id;
        EXPECT_FALSE(info.fIcon) << "cursor " << id;
        // The no-drop sign and the cross hairs point with their centre, the
        // arrows with their tip.
        bool centred = id == 24 || id == 29;
        EXPECT_EQ(info.xHotspot, centred ? 15u : 0u) << "cursor " << id;
        EXPECT_EQ(info.yHotspot, centred ? 15u : 0u) << "cursor " << id;
        // A black-and-white cursor has no colour bitmap; its mask holds both halves.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    // Asks for the large and the small size in turn, as a window shows the one in its caption and
    // the other when switching tasks.
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(VEL_PROGRAM_ICON), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << "icon at " << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_TRUE(info.fIcon);
        // Starts at zero, so if the icon had no colour bitmap, GetObject would fill in nothing and
        // the width check would fail.
        BITMAP picture = {};
        GetObjectA(info.hbmColor, sizeof picture, &picture);
        EXPECT_EQ(picture.bmWidth, size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        // Unlike the cursors, this icon was loaded without the shared flag and so belongs to the
        // caller.
        DestroyIcon(icon);
    }
}

}  // namespace
