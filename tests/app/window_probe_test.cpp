// The window probe's records of real windows: every window of the list,
// newest first, with serial id, title, the system's rectangle and whether
// it shows; every
// text record of the display list; and for a window the file-window entry
// claims, its list pane's texts as rows (left to right, a transparent text
// showing the fill under it) and the entry's fields.
#include "tests/app/window_probe.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/fields/edit_field.h"
#include "ui/lists/multi_select_list.h"

namespace {

// Serves both as sub window slot and as pane number of records, which the probe treats as the same
// thing.
constexpr int32_t kListPane = 1;
constexpr intptr_t kTransparentText = -1;
// Every added record has this size, so a text at 10, 4 is expected to end at 110, 16.
constexpr int32_t kRecordWidth = 100, kRecordHeight = 12;

// Appends a record as a window's drawing does (in drawing order).
void AddRecord(WindowBase* window, int32_t kind, int32_t pane, int32_t left, int32_t top, intptr_t colour,
               intptr_t background, const char* text) {
    // On the heap because the window's list links to the record itself and keeps it after this
    // function returns.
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
    // Only texts carry characters, so fills may pass a null text.
    if (kind == kDisplayText) {
        RcString characters;
        characters.InitCStr(text);
        // The record gets a string copy of its own, which lets the local one be released right
        // after.
        record->value4 = reinterpret_cast<intptr_t>(NewStringCopy(characters));
        characters.Release();
    }
    window->GetDisplayList().Append(record);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends and gives no empty last element, so the last line of a record is
    // its end line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one key, the key left off.
std::vector<std::string> LinesOf(const std::string& text, const std::string& key) {
    // The key is compared together with its tab, so a longer key starting with the same letters
    // does not match. A bare key without fields, such as "marks" with no marked rows, is not found
    // either.
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
        if (line.compare(0, key.size() + 1, key + "\t") == 0) found.push_back(line.substr(key.size() + 1));
    return found;
}

// A list derived twice from the framework's list, marks kept by the test.
class MarkedList : public MultiSelectListBox {
public:
    // The probe takes this for a list only while neither this class nor MultiSelectListBox
    // replaces ListBox's HitTest, which is what the double derivation tests.
    MarkedList(WindowBase* owner, int32_t id, std::vector<bool> marks)
        : MultiSelectListBox(10, 100, 109, 159, owner, id, kNoHelpContext), marks_(std::move(marks)) {}
    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text.InitCStr(("*.t" + std::to_string(item)).c_str());
        out->accelPosition = -1;
    }
    // at() throws for an item beyond the given marks, so marks needs one value for each item of
    // the list.
    bool IsMarked(int32_t item) override { return marks_.at(item); }
    // Marks stay as constructed, whatever the list asks for, so the expected states cannot shift.
    void SetMarks(int32_t, int32_t, bool) override {}
    void OnMarksChanged(int32_t, int32_t, bool) override {}

private:
    std::vector<bool> marks_;
};

// What DescribeTheFileWindow hands out. It keeps its values between tests, so a test that uses it
// assigns a fresh FileWindowFacts first.
FileWindowFacts g_Facts;
WindowBase* g_FileWindow = nullptr;

// Claims a single window by address and leaves every other one to be described as an ordinary
// window.
bool DescribeTheFileWindow(WindowBase& window, FileWindowFacts* facts) {
    if (&window != g_FileWindow) return false;
    *facts = g_Facts;
    return true;
}

class WindowProbeTest : public WindowTest {
protected:
    void TearDown() override {
        // The entry and the pointer are globals: left set, they would let a later window at the
        // same address be claimed as a file window.
        ResetFileWindowProbe();
        g_FileWindow = nullptr;
        WindowTest::TearDown();
    }

    ProbeWindow* Open(const char* title, int32_t x) {
        auto* window = new ProbeWindow(x, 60, 200, 120, 0, title);
        Settle();
        // Settle lets the window draw itself first; its records are then thrown away, so the
        // display list holds just what a test adds. Freeing before Settle would let the window's
        // own drawing slip in.
        window->GetDisplayList().FreeAll();
        return window;
    }
};

TEST_F(WindowProbeTest, EachWindowIsListedNewestFirstWithTitleRectangleAndWhetherItShows) {
    ProbeWindow* first = Open("First", 40);
    ProbeWindow* second = Open("Second", 300);
    const std::string records = DescribeProgramWindows();
    const std::vector<std::string> serials = LinesOf(records, "window");
    // The second window was opened last and so comes first; this order carries through all the
    // lists below.
    EXPECT_EQ(serials, (std::vector<std::string>{std::to_string(second->GetId()), std::to_string(first->GetId())}));
    // Equal serials at both ends show that no record is cut short or nested in another.
    EXPECT_EQ(LinesOf(records, "end"), serials);
    EXPECT_EQ(LinesOf(records, "title"), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(LinesOf(records, "type"), (std::vector<std::string>{"-", "-"}));
    std::vector<std::string> rects;
    for (WindowBase* window : {static_cast<WindowBase*>(second), static_cast<WindowBase*>(first)}) {
        RECT rect = {};
        ASSERT_TRUE(GetWindowRect(window->GetHandle(), &rect));
        // Taken from the system instead of the constructor's numbers, since the probe reports what
        // GetWindowRect says.
        rects.push_back(std::to_string(rect.left) + "\t" + std::to_string(rect.top) + "\t" +
                        std::to_string(rect.right) + "\t" + std::to_string(rect.bottom));
    }
    EXPECT_EQ(LinesOf(records, "rect"), rects);
    EXPECT_EQ(LinesOf(records, "shown"), (std::vector<std::string>{"1", "1"}));
    first->Minimize(1);
    Settle();
    // The system counts a minimized window as visible, so the 0 means that Minimize also hid it.
    // This needs a new description, as records still holds the earlier state.
    EXPECT_EQ(LinesOf(DescribeProgramWindows(), "shown"), (std::vector<std::string>{"1", "0"}));
    // Other windows give no file-window fields.
    EXPECT_TRUE(LinesOf(records, "instance").empty());
    EXPECT_TRUE(LinesOf(records, "row").empty());
}

TEST_F(WindowProbeTest, PanesAreGivenWhereTheyLieOnTheScreen) {
    ProbeWindow* window = Open("Panes", 40);
    // Four different numbers, so that swapped coordinates or a swapped width and height would
    // show.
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
    // The client area comes first as pane -1, then the sub window at the client origin plus 7 and
    // 9, with its right edge 50 further on. Slots without a sub window give no line.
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
    // The fill between the two texts gives no line, and the second text keeps its raw -1 even
    // though that fill lies under it. Its edges are 2 + 100 = 102 and 20 + 12 = 32.
    EXPECT_EQ(texts, (std::vector<std::string>{"-1\t10\t4\t110\t16\t7\t8\t0\tHeader", "1\t2\t20\t102\t32\t0\t-1\t0\tRow"}));
}

TEST_F(WindowProbeTest, ControlCharactersCannotBreakARecordsLine) {
    ProbeWindow* window = Open("Tab\there", 40);
    // Together with the tab in the title this covers both separators: a raw tab would add a field,
    // a raw line break a whole line.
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
    // Drawn before its left neighbour at the same top, so the expected row proves the sorting by
    // left edge. Both are transparent and their corners lie in the fill from 0, 16 to 100, 28, so
    // both show its colour 0.
    AddRecord(window, kDisplayText, kListPane, 80, 16, 5, kTransparentText, "123");
    AddRecord(window, kDisplayText, kListPane, 2, 16, 5, kTransparentText, "README.TXT");
    // Drawn after the others but with top 0, so it must become the first row; it brings its own
    // background, 2.
    AddRecord(window, kDisplayText, kListPane, 2, 0, 1, 2, "SUB");
    AddRecord(window, kDisplayText, kPaneWindow, 2, 16, 1, 2, "Status");
    // Covers tops 32 to 44, where no text lies.
    AddRecord(window, kDisplayFill, kListPane, 0, 32, 6, 0, nullptr);
    g_FileWindow = window;
    g_Facts = FileWindowFacts{};
    g_Facts.type = 1;
    g_Facts.instance = 2;
    g_Facts.listPane = kListPane;
    g_Facts.currentRow = 1;
    g_Facts.markedRows = {1, 4};
    // The smallest value, 3 << 30 = 3221225472, is already too big for a signed 32-bit number, so
    // narrowing any counter would show. Each one doubles the one before, which also reveals a
    // wrong order.
    for (int i = 0; i < kFileWindowCounterCount; ++i) g_Facts.counters[i] = int64_t{3} << (30 + i);
    g_Facts.hiddenCount = 7;
    g_Facts.statusTexts = {"2 files", "1 marked"};
    // Undone by TearDown, also when an expectation fails.
    g_FileWindowProbe.describe = DescribeTheFileWindow;

    const std::string record = DescribeWindow(*window);
    EXPECT_EQ(LinesOf(record, "type"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(LinesOf(record, "instance"), (std::vector<std::string>{"2"}));
    // The fill drawn later, under no text, shows in no row.
    EXPECT_EQ(LinesOf(record, "row"),
              (std::vector<std::string>{"0\t2\t1\t2\tSUB", "16\t2\t5\t0\tREADME.TXT\t80\t5\t0\t123"}));
    EXPECT_EQ(LinesOf(record, "current"), (std::vector<std::string>{"1"}));
    // Rows 1 and 4 are passed on as given, though the window drew just two rows.
    EXPECT_EQ(LinesOf(record, "marks"), (std::vector<std::string>{"1\t4"}));
    EXPECT_EQ(LinesOf(record, "counters"),
              (std::vector<std::string>{"3221225472\t6442450944\t12884901888\t25769803776\t51539607552\t"
                                        "103079215104\t206158430208\t412316860416"}));
    EXPECT_EQ(LinesOf(record, "hidden"), (std::vector<std::string>{"7"}));
    // Lines are numbered from 1, while the vector starts at 0.
    EXPECT_EQ(LinesOf(record, "status"), (std::vector<std::string>{"1\t2 files", "2\t1 marked"}));
    // The record still ends after the file-window fields.
    EXPECT_EQ(Lines(record).back(), "end\t" + std::to_string(window->GetId()));
}

TEST_F(WindowProbeTest, EachControlGivesItsScreenRectangleStateAndText) {
    ProbeWindow* window = Open("Controls", 40);
    constexpr int32_t kOk = 1, kOff = 2, kBox = 3, kField = 4, kList = 5, kSecret = 6;
    auto text = [](const char* characters) {
        RcString made;
        made.InitCStr(characters);
        return made;
    };
    // The \b is the accelerator mark, at the start of one label and inside another; neither may
    // appear in the record.
    AutoString okLabel(text("\bOK")), offLabel(text("Off")), boxLabel(text("Case \bsensitive"));
    // Used by both edit fields. Its tab tests the replacement in the open field, and its 5 + 1 + 5
    // = 11 characters give the 11 stars expected for the masked one.
    AutoString fieldText(text("*.txt\t*.doc"));
    (new PushButton(10, 10, 60, 20, window, kOk, okLabel, kButtonTakesFocus, kNoHelpContext))->Activate();
    (new PushButton(80, 10, 60, 20, window, kOff, offLabel, kButtonTakesFocus, kNoHelpContext))->SetLabel(offLabel, 0);
    new CheckBox(CheckBoxSetup{10, 40, window, kBox, true, &boxLabel.Get(), kNoHelpContext});
    new EditField(10, 70, 120, 22, window, kField, fieldText, kNoHelpContext, kEnterToWindow, nullptr, nullptr, true);
    auto* secret = new EditField(140, 70, 60, 22, window, kSecret, fieldText, kNoHelpContext, kEnterToWindow, nullptr,
                                 nullptr, true);
    // Masked with '#' on purpose: the record must show the probe's '*', not the field's own
    // character.
    secret->SetMasked('#');
    // Items 1 and 2 are marked and item 1 is expected to be current, so the item lines cover no
    // state, both states and one alone.
    auto* list = new MarkedList(window, kList, {false, true, true});
    list->Configure(ListSetup{16, 0, 3, true, 0, 1, 0, 0});
    // Puts the focus on the open edit field, so "focused" is expected there and on no other
    // control.
    window->FocusControlById(kField);
    Settle();

    POINT origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(window->GetHandle(), &origin));
    std::vector<std::string> controls = LinesOf(DescribeWindow(*window), "control");
    std::vector<std::string> expected;
    // Built in the window's own control order, so the comparison below checks the order of the
    // records as well.
    for (int32_t index = 0; index < window->ControlCount(); ++index) {
        const Control& control = *window->ControlAt(index);
        const char* facts = nullptr;
        switch (control.GetId()) {
        case kOk: facts = "default\tOK"; break;
        case kOff: facts = "greyed\tOff"; break;
        case kBox: facts = "checked\tCase sensitive"; break;
        case kField: facts = "focused\t*.txt?*.doc"; break;
        case kList: facts = "current=1\t*.t1"; break;
        case kSecret: facts = "masked\t***********"; break;
        default: continue;  // the list's own scroll bars, if any
        }
        // The edges come from the control itself, moved by the client origin, so the test does not
        // depend on how each kind sizes itself.
        expected.push_back(std::to_string(control.GetId()) + "\t" + std::to_string(origin.x + control.GetLeft()) +
                           "\t" + std::to_string(origin.y + control.GetTop()) + "\t" +
                           std::to_string(origin.x + control.GetRight()) + "\t" +
                           std::to_string(origin.y + control.GetBottom()) + "\t" + facts);
    }
    // Makes sure that all six were found; the filter below would otherwise drop a missing
    // control's line from both sides unnoticed.
    ASSERT_EQ(expected.size(), 6u);
    // Removes the lines of controls the switch skipped, by looking for their id among the expected
    // lines.
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [&](const std::string& line) {
                                      return std::find_if(expected.begin(), expected.end(), [&](const std::string& e) {
                                                 // Compares the id up to and including its tab, so
                                                 // that id 1 does not match a line of id 10.
                                                 return e.compare(0, e.find('\t') + 1, line, 0,
                                                                  line.find('\t') + 1) == 0;
                                             }) == expected.end();
                                  }),
                   controls.end());
    EXPECT_EQ(controls, expected);
    // Each line starts with the list's id, 5, then the item index. When both words apply, current
    // comes before marked.
    EXPECT_EQ(LinesOf(DescribeWindow(*window), "item"),
              (std::vector<std::string>{"5\t0\t-\t*.t0", "5\t1\tcurrent,marked\t*.t1", "5\t2\tmarked\t*.t2"}));
}

}  // namespace
