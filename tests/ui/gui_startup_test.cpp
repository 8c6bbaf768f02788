/*
 * Starts the user interface against a fresh configuration store, compares the resulting settings,
 * windows, fonts and colours with expected ones, and shuts it down again. The settings tests put
 * text values into the store, let start-up parse them into g_UiSettings and check that global;
 * shutdown then writes the settings back to the store. Upcalls link the code under test to the
 * tests: recording or failing functions are put there before start-up, and error boxes end up as
 * text ids in g_Messages. Smaller tests check font sizes, colour formatting and frame measurements
 * without a start-up of their own.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/config_values.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/startup_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/startup/frame_metrics.h"
#include "ui/startup/screen_metrics.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/end_sequence.h"
#include "ui/startup/gui_startup.h"
#include "ui/startup/program_resources.h"
#include "ui/window/window_classes.h"
#include "ui/startup/shell_services.h"
#include "ui/window/window_messages.h"
#include "ui/startup/ui_settings.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

std::vector<int> g_Messages;
void RecordMessage(int textId, int) { g_Messages.push_back(textId); }

// The number is not padded, which is why key 10 sorts before key 2 in the saved file.
std::string ColourKey(int index) { return Str(GetText(kTextColourKeyPrefix)) + std::to_string(index); }

void PutValue(int sectionText, const std::string& key, const std::string& value) {
    if (!ConfigSectionExists(GetText(sectionText))) CreateConfigSection(GetText(sectionText));
    Text keyText(key);
    Text valueText(value);
    WriteConfigString(GetText(sectionText), keyText, valueText);
}

std::string ColourText(const RgbColour& colour) {
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," + std::to_string(colour.blue);
}

// A fresh configuration store and task system per test; messages recorded.
class StartupTest : public TaskSystemTest {
protected:
    // The upcalls are reset before RecordMessage goes in, since a reset afterwards would drop it
    // again.
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetUiUpcalls();
        ResetConfigUpcalls();
        g_Upcalls.showErrorBox1 = RecordMessage;
        g_Messages.clear();
        ResetNumericSettings();
        g_StartWithoutConfig = 0;
        CreateConfigStore();
    }
    // Also the clean-up for tests that stop at a failed ASSERT. GuiShutdown comes first because it
    // writes the settings to the store, so both must still exist; after a test that called
    // ShutDown itself it runs a second time and has to cope with that.
    void TearDown() override {
        GuiShutdown();
        FreeUiSettings();
        FreeConfigStore();
        g_DisplayColourCount = MeasureDisplayColourCount;
        ResetNumericSettings();
        ResetUiUpcalls();
        TaskSystemTest::TearDown();
    }

    // The settings are checked between start-up and shutdown; shutdown
    // writes them back and frees them.
    static int32_t StartUp() { return GuiStartup(kTestNames, ""); }
    static void ShutDown() { GuiShutdown(); }
};

struct ColourCase {
    const char* name;
    std::vector<std::pair<int, std::string>> stored;  // colour number, value; others missing
    std::vector<std::pair<int, RgbColour>> expected;   // colours to check after start-up
    bool message;
};

// Gives every colour a different valid value: colour 4 is 4,5,2 and colour 19 is 19,20,2. A value
// that slips to a neighbouring number therefore shows.
void StoreAllColours() {
    for (int index = 0; index < kConfiguredColourCount; ++index)
        PutValue(kTextColourSection, ColourKey(index), std::to_string(index) + " " + std::to_string(index + 1) + " 2");
}

TEST_F(StartupTest, EachBadColourKeyTakesItsOwnDefaultAndTheRestKeepTheirValues) {
    // Components run from 0 to 255 and there have to be exactly three of them. In the cases with
    // one bad key other colours are checked too, as they have to keep their stored values.
    const ColourCase cases[] = {
        {"all missing", {}, {{0, {166, 202, 240}}, {1, {192, 220, 192}}, {2, {255, 255, 0}}, {3, {128, 0, 0}},
                            {19, {255, 255, 255}}}, true},
        {"bad text", {{5, "red"}}, {{5, {255, 255, 255}}, {4, {4, 5, 2}}, {6, {6, 7, 2}}}, true},
        {"out of range", {{0, "0 256 0"}}, {{0, {166, 202, 240}}, {1, {1, 2, 2}}}, true},
        {"negative", {{3, "-1 0 0"}}, {{3, {128, 0, 0}}, {2, {2, 3, 2}}}, true},
        {"too few components", {{1, "10 20"}}, {{1, {192, 220, 192}}, {0, {0, 1, 2}}}, true},
        {"too many components", {{2, "1 2 3 4"}}, {{2, {255, 255, 0}}, {19, {19, 20, 2}}}, true},
        {"one bad among good ones", {{10, "300 0 0"}}, {{10, {255, 255, 255}}, {9, {9, 10, 2}}, {11, {11, 12, 2}}}, true},
        {"padded fields as shutdown writes them", {{7, "0   0 128"}}, {{7, {0, 0, 128}}}, false},
    };
    for (const ColourCase& test : cases) {
        SCOPED_TRACE(test.name);
        CreateConfigStore();
        g_Messages.clear();
        if (!test.stored.empty()) StoreAllColours();
        for (const auto& [index, value] : test.stored) PutValue(kTextColourSection, ColourKey(index), value);
        StartUp();
        for (const auto& [index, colour] : test.expected)
            EXPECT_EQ(ColourText(colour), ColourText(g_UiSettings.colours[index])) << "colour " << index;
        // One message at most per start-up: twenty missing keys give it once, not twenty times.
        EXPECT_EQ(test.message ? 1 : 0, std::count(g_Messages.begin(), g_Messages.end(), kTextBadColourSettings));
        // Copied before ShutDown, which frees the settings; the second start-up then has to arrive
        // at the same colours from the written text.
        RgbColour seen[kConfiguredColourCount];
        std::copy(g_UiSettings.colours, g_UiSettings.colours + kConfiguredColourCount, seen);
        ShutDown();
        // What shutdown wrote is what the next start sees, without a message.
        g_Messages.clear();
        StartUp();
        for (int index = 0; index < kConfiguredColourCount; ++index)
            EXPECT_EQ(ColourText(seen[index]), ColourText(g_UiSettings.colours[index])) << "colour " << index;
        EXPECT_EQ(std::vector<int>{}, g_Messages);
        ShutDown();
    }
}

TEST_F(StartupTest, WithoutTheStoredConfigurationDefaultsComeWithoutMessages) {
    // With this set, missing keys are no error: the defaults are the same as in the "all missing"
    // case, but no message comes.
    g_StartWithoutConfig = 1;
    StartUp();
    EXPECT_EQ(std::vector<int>{}, g_Messages);
    EXPECT_EQ("166,202,240", ColourText(g_UiSettings.colours[0]));
    EXPECT_EQ(Str(GetText(kTextDefaultWindowFace)), Str(g_UiSettings.windowFont.face));
}

struct FontCase {
    const char* name;
    std::vector<std::pair<int, std::string>> windowKeys;  // key text id, value
    std::string face;
    int32_t height;  // 0: the screen's default
    int32_t weight;
    bool message;
};

// A bad or missing key costs just its own value: with the height "big" the font is still Arial at
// weight 700, at the screen's default height. The default weight is 0, FW_DONTCARE.
TEST_F(StartupTest, EachBadFontKeyTakesItsOwnDefault) {
    const ScreenFacts screen = MeasureScreenFacts();
    const std::string defaultFace = Str(GetText(kTextDefaultWindowFace));
    const FontCase cases[] = {
        {"all good", {{kTextFontFaceKey, "Arial"}, {kTextFontHeightKey, "-12"}, {kTextFontWeightKey, "700"}},
         "Arial", -12, 700, false},
        {"face missing", {{kTextFontHeightKey, "-12"}, {kTextFontWeightKey, "700"}}, defaultFace, -12, 700, true},
        {"height bad text", {{kTextFontFaceKey, "Arial"}, {kTextFontHeightKey, "big"}, {kTextFontWeightKey, "700"}},
         "Arial", 0, 700, true},
        {"height out of range", {{kTextFontFaceKey, "Arial"}, {kTextFontHeightKey, "-31"}, {kTextFontWeightKey, "400"}},
         "Arial", 0, 400, true},
        {"weight out of range", {{kTextFontFaceKey, "Arial"}, {kTextFontHeightKey, "12"}, {kTextFontWeightKey, "901"}},
         "Arial", 12, 0, true},
    };
    // The built-in settings ask for the default fonts whatever is stored.
    g_NumericSettings[0] &= ~kDefaultFontsBit;
    for (const FontCase& test : cases) {
        SCOPED_TRACE(test.name);
        CreateConfigStore();
        g_Messages.clear();
        for (int section : {kTextWindowFontSection, kTextFixedFontSection})
            for (const auto& [key, value] : test.windowKeys) PutValue(section, Str(GetText(key)), value);
        // Fixed font keys are all good in every case but the first's face.
        PutValue(kTextFixedFontSection, Str(GetText(kTextFontFaceKey)), "Courier New");
        StartUp();
        // The expected height goes through LimitFontHeight as well, because the limits depend on
        // the screen the test runs on.
        const int32_t height = test.height ? test.height : DefaultFontHeight(false, screen);
        EXPECT_EQ(test.face, Str(g_UiSettings.windowFont.face));
        EXPECT_EQ(LimitFontHeight(height, screen), g_UiSettings.windowFont.height);
        EXPECT_EQ(test.weight, g_UiSettings.windowFont.weight);
        EXPECT_EQ("Courier New", Str(g_UiSettings.fixedFont.face));
        EXPECT_EQ(test.message ? 1 : 0, std::count(g_Messages.begin(), g_Messages.end(), kTextBadFontSettings));
        ShutDown();
    }
}

// The special face name outranks everything else stored: the height -20 and the fixed font's
// Courier New are both ignored.
TEST_F(StartupTest, TheDefaultFontsFaceGivesEveryDefaultAndSetsItsBit) {
    // Cleared first, so the bit found set afterwards has to come from start-up.
    g_NumericSettings[0] &= ~kDefaultFontsBit;
    PutValue(kTextWindowFontSection, Str(GetText(kTextFontFaceKey)), Str(GetText(kTextDefaultFontsFace)));
    PutValue(kTextWindowFontSection, Str(GetText(kTextFontHeightKey)), "-20");
    PutValue(kTextFixedFontSection, Str(GetText(kTextFontFaceKey)), "Courier New");
    StartUp();
    const ScreenFacts screen = MeasureScreenFacts();
    EXPECT_NE(0, g_NumericSettings[0] & kDefaultFontsBit);
    EXPECT_EQ(Str(GetText(kTextDefaultWindowFace)), Str(g_UiSettings.windowFont.face));
    EXPECT_EQ(Str(GetText(kTextDefaultFixedFace)), Str(g_UiSettings.fixedFont.face));
    EXPECT_EQ(DefaultFontHeight(false, screen), g_UiSettings.windowFont.height);
    EXPECT_EQ(0, std::count(g_Messages.begin(), g_Messages.end(), kTextBadFontSettings));
}

TEST(FontSizes, DefaultsFollowTheScreenWidthAndResolution) {
    struct Case {
        ScreenFacts screen;
        int32_t window, fixed;
    };
    // The expected heights fit points * logPixelsY / 72, rounded and negated: 8 points at 96 give
    // -11 (from 10.67), 9 points at 120 give -15, 10 points at 144 give -20. The window font goes
    // from 8 to 9 points at width 1024, the fixed font from 8 to 9 at 800 and to 10 at 1024.
    const Case cases[] = {
        {{640, 96}, -11, -11},  {{799, 96}, -11, -11},   {{800, 96}, -11, -12},
        {{1023, 96}, -11, -12}, {{1024, 96}, -12, -13},  {{1280, 120}, -15, -17},
        {{1600, 144}, -18, -20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.screen.width) + " at " + std::to_string(test.screen.logPixelsY));
        EXPECT_EQ(test.window, DefaultFontHeight(false, test.screen));
        EXPECT_EQ(test.fixed, DefaultFontHeight(true, test.screen));
    }
}

TEST(FontSizes, HeightsStayWithinTheScreensLimits) {
    struct Case {
        ScreenFacts screen;
        int32_t height, limited;
    };
    // The expected limits fit a size in points turned into pixels, and half as much again, rounded
    // down, for a positive height. Width 799: 9 * 96 / 72 = 12 and 18. Width 800: 11 points give
    // 14.67, so 15 and 22. Width 1024 at 144: 14 points give 28 and 42. Heights within the limits,
    // and 0, pass unchanged.
    const Case cases[] = {
        {{799, 96}, -30, -12}, {{799, 96}, -12, -12}, {{799, 96}, -5, -5},  {{799, 96}, 45, 18},
        {{799, 96}, 18, 18},   {{800, 96}, -30, -15}, {{800, 96}, 45, 22},  {{1024, 96}, -30, -19},
        {{1024, 96}, 45, 28},  {{1024, 96}, 0, 0},    {{1024, 144}, -30, -28}, {{1024, 144}, 45, 42},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.screen.width) + " at " + std::to_string(test.screen.logPixelsY) + ": " +
                     std::to_string(test.height));
        EXPECT_EQ(test.limited, LimitFontHeight(test.height, test.screen));
    }
}

// Binary mode keeps the carriage return and line feed pairs that SectionOf searches for. A file
// that cannot be opened yields an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Padded(2) is three blanks and a 2. The number may have four characters at most, as the unsigned
// difference would wrap around beyond that.
std::string Padded(int number) {
    const std::string digits = std::to_string(number);
    return std::string(4 - digits.size(), ' ') + digits;
}

// Returns the header through the blank line that ends the section, blank line included, or up to
// the end of the file if there is none. A missing section yields a marker text, which then shows
// in the failed comparison.
std::string SectionOf(const std::string& file, const std::string& header) {
    const size_t start = file.find("[" + header + "]\r\n");
    if (start == std::string::npos) return "<no section " + header + ">";
    const size_t end = file.find("\r\n\r\n", start);
    return file.substr(start, end == std::string::npos ? std::string::npos : end + 4 - start);
}

TEST_F(StartupTest, ShutdownWritesTheFontAndColourSectionsByteForByte) {
    g_NumericSettings[0] &= ~kDefaultFontsBit;
    const std::string keyFace = Str(GetText(kTextFontFaceKey));
    const std::string keyHeight = Str(GetText(kTextFontHeightKey));
    const std::string keyWeight = Str(GetText(kTextFontWeightKey));
    PutValue(kTextWindowFontSection, keyFace, "Arial");
    PutValue(kTextWindowFontSection, keyHeight, "-12");
    PutValue(kTextWindowFontSection, keyWeight, "700");
    // The expected section below has no such key: shutdown replaces the section's content rather
    // than adding to it.
    PutValue(kTextWindowFontSection, "Stale", "gone at shutdown");
    PutValue(kTextFixedFontSection, keyFace, "Courier New");
    PutValue(kTextFixedFontSection, keyHeight, "15");
    PutValue(kTextFixedFontSection, keyWeight, "400");
    StoreAllColours();
    PutValue(kTextColourSection, ColourKey(0), "166 202 240");
    PutValue(kTextColourSection, ColourKey(1), "0 0 128");
    PutValue(kTextColourSection, ColourKey(12), "255 255 255");
    // Cleared after the PutValue calls, so that the check below sees just what start-up and
    // shutdown do to it.
    g_ConfigModified = 0;
    StartUp();
    ShutDown();
    EXPECT_EQ(0, g_ConfigModified) << "writing the settings back is no change of the user's";

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test programs running at the same time off each other's file.
    const std::string path = std::string(temp) + "velstartup" + std::to_string(GetCurrentProcessId()) + ".ini";
    g_ConfigPath.AssignCStr(path.c_str());
    SaveConfigChosen = 1;
    SaveConfig();
    SaveConfigChosen = 0;
    const std::string file = ReadWholeFile(path);
    DeleteFileA(path.c_str());
    CreateConfigStore();

    // Keys in byte order; the store drops the blanks before the first field.
    std::string colours = "[" + Str(GetText(kTextColourSection)) + "]\r\n";
    const int keyOrder[] = {0, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int index : keyOrder) {
        // Colour 5 reads "5   6   2": the later fields keep their four-character width, while the
        // first has lost its blanks.
        std::string value = index == 0    ? "166 202 240"
                            : index == 1  ? "0   0 128"
                            : index == 12 ? "255 255 255"
                                          : std::to_string(index) + Padded(index + 1) + "   2";
        colours += ColourKey(index) + "=" + value + "\r\n";
    }
    colours += "\r\n";
    EXPECT_EQ(colours, SectionOf(file, Str(GetText(kTextColourSection))));
    // Height comes before face although the face was put in first; the file's key order does not
    // follow the order of writing.
    EXPECT_EQ("[" + Str(GetText(kTextWindowFontSection)) + "]\r\n" + keyHeight + "=-12\r\n" + keyFace + "=Arial\r\n" +
                  keyWeight + "=700\r\n\r\n",
              SectionOf(file, Str(GetText(kTextWindowFontSection))));
    EXPECT_EQ("[" + Str(GetText(kTextFixedFontSection)) + "]\r\n" + keyHeight + "=15\r\n" + keyFace +
                  "=Courier New\r\n" + keyWeight + "=400\r\n\r\n",
              SectionOf(file, Str(GetText(kTextFixedFontSection))));
}

TEST(ColourValues, ComponentsAreRightAlignedInFourCharacters) {
    struct Case {
        RgbColour colour;
        const char* stored;
    };
    const Case cases[] = {{{166, 202, 240}, " 166 202 240"}, {{0, 0, 128}, "   0   0 128"}, {{7, 77, 255}, "   7  77 255"}};
    for (const Case& test : cases) {
        RcString value = FormatColourValue(test.colour);
        EXPECT_EQ(test.stored, Str(value));
        value.Release();
    }
}

int64_t g_InjectedColourCount;
int64_t InjectedColourCount(HDC) { return g_InjectedColourCount; }

TEST_F(StartupTest, OnSixteenColoursOnlyTheDefaultMarkColourBecomesCyan) {
    struct Case {
        const char* name;
        int64_t displayColours;
        int32_t index;
        RgbColour configured;
        COLORREF drawn;
    };
    // The swap to cyan needs three things at once: 16 display colours, colour 0, and its default
    // value 166,202,240. Each of the other cases lacks at least one of them.
    const Case cases[] = {
        {"default mark, 16 colours", 16, 0, {166, 202, 240}, RGB(0, 255, 255)},
        {"default mark, true colour", 1 << 24, 0, {166, 202, 240}, RGB(166, 202, 240)},
        {"default mark, 256 colours", 256, 0, {166, 202, 240}, RGB(166, 202, 240)},
        {"own mark, 16 colours", 16, 0, {0, 0, 255}, RGB(0, 0, 255)},
        {"other colour at its default, 16 colours", 16, 1, {192, 220, 192}, RGB(192, 220, 192)},
    };
    g_DisplayColourCount = InjectedColourCount;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        g_InjectedColourCount = test.displayColours;
        g_UiSettings.colours[test.index] = test.configured;
        // Start-up is not run in this test, so each case has its brush made by hand from the
        // setting just written.
        ASSERT_TRUE(RecreateColorBrush(test.index));
        COLORREF drawn = 0;
        ASSERT_TRUE(GetColourOfIndex(test.index, &drawn));
        EXPECT_EQ(test.drawn, drawn);
    }
    FreeSharedBrushes();
}

class FrameMeasureTest : public WindowTest {};

// Measured under Wine here: a caption of 19 pixels, frames of 4, a menu bar
// of 19 whose items take 6 pixels on each side of their text.
TEST_F(FrameMeasureTest, FramesAreMeasuredOnRealWindows) {
    // Zeroed so that the values checked below have to come from the measurement.
    g_FrameMetrics = FrameMetrics{0, 0, 0, 0};
    MeasureFrameMetrics();
    const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
    const int32_t frame = GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(19, caption);
    // A frame above and below plus the caption: 2 * 4 + 19 = 27. The menu bar adds 19 more, giving
    // 46.
    EXPECT_EQ(2 * frame + caption, g_FrameMetrics.frameHeight);
    EXPECT_EQ(caption - 1, g_FrameMetrics.captionButtonHeight);
    EXPECT_EQ(g_FrameMetrics.frameHeight + GetSystemMetrics(SM_CYMENU), g_FrameMetrics.frameHeightWithMenu);
    EXPECT_EQ(27, g_FrameMetrics.frameHeight);
    EXPECT_EQ(46, g_FrameMetrics.frameHeightWithMenu);
    EXPECT_EQ(6, g_FrameMetrics.menuBarItemSpacing);
    EXPECT_EQ(caption - 1, g_ScreenMetrics.captionButtonHeight);
    // No probe window stays.
    EXPECT_EQ(std::vector<std::string>{"VEL_MAIN_ui_test"}, OwnWindowsLeft());
}

// Eight narrow and eight wide letters must measure the same. The face is fetched for the failure
// message, since GDI may pick another font than the one asked for.
TEST_F(FrameMeasureTest, TheDefaultFixedFontHasOneWidthForEveryCharacter) {
    HDC dc = GetDC(g_MainWindow);
    HGDIOBJ old = SelectObject(dc, g_FixedFont);
    char face[64] = "";
    GetTextFaceA(dc, sizeof(face), face);
    SIZE narrow = {0, 0}, wide = {0, 0};
    GetTextExtentPoint32A(dc, "iiiiiiii", 8, &narrow);
    GetTextExtentPoint32A(dc, "WWWWWWWW", 8, &wide);
    // The old font goes back in before the DC is released, as a font must not be deleted while a
    // DC still has it selected.
    SelectObject(dc, old);
    ReleaseDC(g_MainWindow, dc);
    EXPECT_EQ(narrow.cx, wide.cx) << face;
    EXPECT_EQ(g_FontMetrics.fixedCharWidth * 8, wide.cx) << face;
}

std::vector<std::string> g_Hotkeys;
void RecordHotkeys() { g_Hotkeys.push_back("register"); }
void RecordHotkeysGone() { g_Hotkeys.push_back("unregister"); }
int32_t g_DropTargetStarts;
bool CountDropTargetStart() {
    ++g_DropTargetStarts;
    return true;
}
// Counts the attempt too, so a refused start can be told from one that was never tried.
bool RefuseDropTarget() {
    ++g_DropTargetStarts;
    return false;
}
int32_t FailingIconStore() { return kErrSystemResource; }

// The second run finds what the first left over: a window class still registered would make its
// registration fail.
TEST_F(StartupTest, StartupThenShutdownTwiceLeavesNoClassesOrWindowsBehind) {
    g_UiUpcalls.registerProgramHotkeys = RecordHotkeys;
    g_UiUpcalls.unregisterProgramHotkeys = RecordHotkeysGone;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        g_Hotkeys.clear();
        ASSERT_EQ(0, StartUp());
        EXPECT_TRUE(IsWindow(g_MainWindow));
        char text[64] = "";
        GetClassNameA(g_MainWindow, text, sizeof(text));
        EXPECT_STREQ(kTestNames.mainClass, text);
        GetWindowTextA(g_MainWindow, text, sizeof(text));
        EXPECT_STREQ(kTestNames.mainTitle, text);
        EXPECT_EQ(g_MainWindow, GetWindow(g_ToolTipControl, GW_OWNER));
        EXPECT_NE(nullptr, g_KeyAccelerators);
        for (HCURSOR cursor : g_Cursors) EXPECT_NE(nullptr, cursor);
        EXPECT_EQ(g_Cursors[4], g_Cursors[kCursorSharedWithFour]);
        for (HBRUSH brush : g_SharedBrushes) EXPECT_NE(nullptr, brush);
        EXPECT_NE(nullptr, g_ScreenDc);
        EXPECT_NE(nullptr, g_MemoryDc);
        EXPECT_TRUE(FontMetricsUsable());
        // Windows returns the same number for a name that is already registered, so asking again
        // gives the value to compare with.
        EXPECT_EQ(RegisterClipboardFormatA("VEL_File"), g_ClipboardFormats.file);
        EXPECT_EQ(RegisterClipboardFormatA("VEL_SomeCmds"), g_ClipboardFormats.someCommands);
        EXPECT_FALSE(g_DesktopDirectory.IsEmpty());
        EXPECT_EQ(std::vector<std::string>{"register"}, g_Hotkeys);
        ShutDown();
        // The list was not cleared since start-up, so this also shows that each call came once and
        // in this order.
        EXPECT_EQ((std::vector<std::string>{"register", "unregister"}), g_Hotkeys);
        EXPECT_EQ(std::vector<std::string>{}, OwnWindowsLeft());
        EXPECT_EQ(std::vector<std::string>{}, OwnClassesLeft());
        EXPECT_EQ(nullptr, g_MainWindow);
        EXPECT_EQ(nullptr, g_ToolTipControl);
        EXPECT_EQ(nullptr, g_MemoryDc);
        for (HCURSOR cursor : g_Cursors) EXPECT_EQ(nullptr, cursor);
        for (HBRUSH brush : g_SharedBrushes) EXPECT_EQ(nullptr, brush);
    }
}

TEST_F(StartupTest, ProgramWindowsCarryTheProgramsIconNotTheSystemsDefault) {
    ASSERT_EQ(0, StartUp());
    ASSERT_NE(nullptr, g_ProgramIcon);
    EXPECT_EQ(g_ProgramIcon, ProgramIconOfModule()) << "the icon of the program's resources";
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (const char* name : {kTestNames.mainClass, PopupWindowClassName(), ChildWindowClassName()}) {
        WNDCLASSA windowClass = {};
        // Looked up under the program's own module, since window classes belong to the module that
        // registered them.
        ASSERT_TRUE(GetClassInfoA(instance, name, &windowClass)) << name;
        EXPECT_EQ(g_ProgramIcon, windowClass.hIcon) << name;
    }
}

TEST_F(StartupTest, AFailingStepSkipsTheRestUpToTheEndSessionStep) {
    struct Case {
        const char* name;
        int32_t (*iconStore)();
        bool (*dropTarget)();
        bool mainWindowMade;
        size_t hotkeysRegistered;
        int32_t dropTargetStarts;
    };
    // The cases show the order of start-up. A failing icon store leaves no main window, no hotkeys
    // and no drop target attempt, so it comes before all three; a refused drop target leaves the
    // window and hotkeys in place, so it comes after them.
    const Case cases[] = {
        {"everything there", nullptr, CountDropTargetStart, true, 1, 1},
        {"icon store fails", FailingIconStore, CountDropTargetStart, false, 0, 0},
        {"taskbar drop target fails", nullptr, RefuseDropTarget, true, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears the previous case's functions; a case without an icon store function then runs
        // with whatever the reset put there.
        ResetUiUpcalls();
        g_UiUpcalls.registerProgramHotkeys = RecordHotkeys;
        if (test.iconStore) g_UiUpcalls.startIconStore = test.iconStore;
        g_UiUpcalls.startTaskbarDropTarget = test.dropTarget;
        g_Hotkeys.clear();
        g_DropTargetStarts = 0;
        g_UserInterfaceEnding = true;
        const bool succeeds = test.iconStore == nullptr && test.dropTarget == CountDropTargetStart;
        EXPECT_EQ(succeeds ? 0 : kErrSystemResource, StartUp());
        EXPECT_EQ(test.mainWindowMade, g_MainWindow != nullptr);
        EXPECT_EQ(test.hotkeysRegistered, g_Hotkeys.size());
        EXPECT_EQ(test.dropTargetStarts, g_DropTargetStarts);
        EXPECT_FALSE(g_UserInterfaceEnding) << "cleared also after a failure";
        // Has to undo a start-up that stopped halfway as well: the checks after it expect no
        // window or class in any of the cases.
        ShutDown();
        EXPECT_EQ(std::vector<std::string>{}, OwnWindowsLeft());
        EXPECT_EQ(std::vector<std::string>{}, OwnClassesLeft());
    }
}

TEST_F(StartupTest, StartupInstallsTheWakeAndQuitCallsOfTheMainWindow) {
    ASSERT_EQ(0, StartUp());
    EXPECT_EQ(WakeMainLoop, g_Upcalls.wakeMainLoop);
    EXPECT_FALSE(g_Upcalls.isQuitRequested());
    // The installed function reads the flag at each call, so setting it after start-up takes
    // effect. It is lowered again so that it does not stay set for later tests.
    g_QuitRequested = true;
    EXPECT_TRUE(g_Upcalls.isQuitRequested());
    g_QuitRequested = false;
    EXPECT_EQ(RecordMessage, g_Upcalls.showErrorBox1) << "a caller's own message handler stays";
    ShutDown();
}

}  // namespace
