// The window probe's records of real windows: every window of the list,
// newest first, with serial id, title, the system's rectangle and whether
// it shows; every
// text record of the display list; and for a window the file-window entry
// claims, its list pane's texts as rows (left to right, a transparent text
// showing the fill under it) and the entry's fields.
#include "tests/app/window_probe.h"

#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"

namespace {

constexpr int32_t kListPane = 1;
constexpr intptr_t kTransparentText = -1;
constexpr int32_t kRecordWidth = 100, kRecordHeight = 12;

// Appends a record as a window's drawing does (in drawing order).
void AddRecord(WindowBase* window, int32_t kind, int32_t pane, int32_t left, int32_t top, intptr_t colour,
               intptr_t background, const char* text) {
    auto* record = new DisplayRecord{};
    record->kind = kind;
    record->pane = pane;
    record->left = left;
    record->top = top;
    record->right = left + kRecordWidth;
    record->bottom = top + kRecordHeight;
    record->value1 = colour;
    record->value2 = background;
    record->value3 = 0;
    if (kind == kDisplayText) {
        RcString characters;
        characters.InitCStr(text);
        record->value4 = reinterpret_cast<intptr_t>(NewStringCopy(characters));
        characters.Release();
    }
    window->GetDisplayList().Append(record);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one key, the key left off.
std::vector<std::string> LinesOf(const std::string& text, const std::string& key) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
        if (line.compare(0, key.size() + 1, key + "\t") == 0) found.push_back(line.substr(key.size() + 1));
    return found;
}

FileWindowFacts g_Facts;
WindowBase* g_FileWindow = nullptr;

bool DescribeTheFileWindow(WindowBase& window, FileWindowFacts* facts) {
    if (&window != g_FileWindow) return false;
    *facts = g_Facts;
    return true;
}

class WindowProbeTest : public WindowTest {
protected:
    void TearDown() override {
        ResetFileWindowProbe();
        g_FileWindow = nullptr;
        WindowTest::TearDown();
    }

    ProbeWindow* Open(const char* title, int32_t x) {
        auto* window = new ProbeWindow(x, 60, 200, 120, 0, title);
        Settle();
        window->GetDisplayList().FreeAll();
        return window;
    }
};

TEST_F(WindowProbeTest, EachWindowIsListedNewestFirstWithTitleRectangleAndWhetherItShows) {
    ProbeWindow* first = Open("First", 40);
    ProbeWindow* second = Open("Second", 300);
    const std::string records = DescribeProgramWindows();
    const std::vector<std::string> serials = LinesOf(records, "window");
    EXPECT_EQ(serials, (std::vector<std::string>{std::to_string(second->GetId()), std::to_string(first->GetId())}));
    EXPECT_EQ(LinesOf(records, "end"), serials);
    EXPECT_EQ(LinesOf(records, "title"), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(LinesOf(records, "type"), (std::vector<std::string>{"-", "-"}));
    std::vector<std::string> rects;
    for (WindowBase* window : {static_cast<WindowBase*>(second), static_cast<WindowBase*>(first)}) {
        RECT rect = {};
        ASSERT_TRUE(GetWindowRect(window->GetHandle(), &rect));
        rects.push_back(std::to_string(rect.left) + "\t" + std::to_string(rect.top) + "\t" +
                        std::to_string(rect.right) + "\t" + std::to_string(rect.bottom));
    }
    EXPECT_EQ(LinesOf(records, "rect"), rects);
    EXPECT_EQ(LinesOf(records, "shown"), (std::vector<std::string>{"1", "1"}));
    first->Minimize(1);
    Settle();
    EXPECT_EQ(LinesOf(DescribeProgramWindows(), "shown"), (std::vector<std::string>{"1", "0"}));
    // Other windows give no file-window fields.
    EXPECT_TRUE(LinesOf(records, "instance").empty());
    EXPECT_TRUE(LinesOf(records, "row").empty());
}

TEST_F(WindowProbeTest, PanesAreGivenWhereTheyLieOnTheScreen) {
    ProbeWindow* window = Open("Panes", 40);
    constexpr int32_t kPaneX = 7, kPaneY = 9, kPaneWidth = 50, kPaneHeight = 30;
    ASSERT_NE(window->CreateSubWindow(kListPane, kPaneX, kPaneY, kPaneWidth, kPaneHeight, 0), nullptr);
    POINT origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(window->GetHandle(), &origin));
    RECT client = {};
    ASSERT_TRUE(GetClientRect(window->GetHandle(), &client));
    auto rect = [](int32_t left, int32_t top, int32_t width, int32_t height) {
        return std::to_string(left) + "\t" + std::to_string(top) + "\t" + std::to_string(left + width) + "\t" +
               std::to_string(top + height);
    };
    EXPECT_EQ(LinesOf(DescribeWindow(*window), "pane"),
              (std::vector<std::string>{"-1\t" + rect(origin.x, origin.y, client.right, client.bottom),
                                        "1\t" + rect(origin.x + kPaneX, origin.y + kPaneY, kPaneWidth, kPaneHeight)}));
}

TEST_F(WindowProbeTest, TextRecordsOfEveryPaneComeInDrawingOrderWithTheirColours) {
    ProbeWindow* window = Open("Texts", 40);
    AddRecord(window, kDisplayText, kPaneWindow, 10, 4, 7, 8, "Header");
    AddRecord(window, kDisplayFill, kListPane, 0, 0, 3, 0, nullptr);
    AddRecord(window, kDisplayText, kListPane, 2, 20, 0, kTransparentText, "Row");
    const std::vector<std::string> texts = LinesOf(DescribeWindow(*window), "text");
    EXPECT_EQ(texts, (std::vector<std::string>{"-1\t10\t4\t110\t16\t7\t8\t0\tHeader", "1\t2\t20\t102\t32\t0\t-1\t0\tRow"}));
}

TEST_F(WindowProbeTest, ControlCharactersCannotBreakARecordsLine) {
    ProbeWindow* window = Open("Tab\there", 40);
    AddRecord(window, kDisplayText, kPaneWindow, 0, 0, 0, 0, "two\nlines");
    const std::string record = DescribeWindow(*window);
    EXPECT_EQ(LinesOf(record, "title"), (std::vector<std::string>{"Tab?here"}));
    EXPECT_EQ(LinesOf(record, "text"), (std::vector<std::string>{"-1\t0\t0\t100\t12\t0\t0\t0\ttwo?lines"}));
}

TEST_F(WindowProbeTest, AFileWindowGivesItsRowsAsDrawnAndItsFields) {
    ProbeWindow* window = Open("T:", 40);
    // A marked row's fill, then the rows drawn out of order; a text of
    // another pane at a row's height is no part of the rows.
    AddRecord(window, kDisplayFill, kListPane, 0, 16, 0, 0, nullptr);
    AddRecord(window, kDisplayText, kListPane, 80, 16, 5, kTransparentText, "123");
    AddRecord(window, kDisplayText, kListPane, 2, 16, 5, kTransparentText, "README.TXT");
    AddRecord(window, kDisplayText, kListPane, 2, 0, 1, 2, "SUB");
    AddRecord(window, kDisplayText, kPaneWindow, 2, 16, 1, 2, "Status");
    AddRecord(window, kDisplayFill, kListPane, 0, 32, 6, 0, nullptr);
    g_FileWindow = window;
    g_Facts = FileWindowFacts{};
    g_Facts.type = 1;
    g_Facts.instance = 2;
    g_Facts.listPane = kListPane;
    g_Facts.currentRow = 1;
    g_Facts.markedRows = {1, 4};
    for (int i = 0; i < kFileWindowCounterCount; ++i) g_Facts.counters[i] = int64_t{3} << (30 + i);
    g_Facts.hiddenCount = 7;
    g_Facts.statusTexts = {"2 files", "1 marked"};
    g_FileWindowProbe.describe = DescribeTheFileWindow;

    const std::string record = DescribeWindow(*window);
    EXPECT_EQ(LinesOf(record, "type"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(LinesOf(record, "instance"), (std::vector<std::string>{"2"}));
    // The fill drawn later, under no text, shows in no row.
    EXPECT_EQ(LinesOf(record, "row"),
              (std::vector<std::string>{"0\t2\t1\t2\tSUB", "16\t2\t5\t0\tREADME.TXT\t80\t5\t0\t123"}));
    EXPECT_EQ(LinesOf(record, "current"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(LinesOf(record, "marks"), (std::vector<std::string>{"1\t4"}));
    EXPECT_EQ(LinesOf(record, "counters"),
              (std::vector<std::string>{"3221225472\t6442450944\t12884901888\t25769803776\t51539607552\t"
                                        "103079215104\t206158430208\t412316860416"}));
    EXPECT_EQ(LinesOf(record, "hidden"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(LinesOf(record, "status"), (std::vector<std::string>{"1\t2 files", "2\t1 marked"}));
    // The record still ends after the file-window fields.
    EXPECT_EQ(Lines(record).back(), "end\t" + std::to_string(window->GetId()));
}

}  // namespace
