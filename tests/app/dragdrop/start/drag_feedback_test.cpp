// What the user sees and does during a drag: the drop source's answers
// (Esc, the dragging button, the cycle button), its cursors, the cursor of
// the program's own tracking over drop areas and foreign edit boxes, and
// the file names read back from listing lines, short ones included.
#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/dragdrop/start/drag_cursors.h"
#include "app/dragdrop/start/drop_source.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls/drop_areas.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/window/window_at_point.h"

namespace {

// Index in the text table of the string that stands between name and extension; the expected file
// names below are built with it.
constexpr int kTextExtensionSeparator = 95;

// Loads the cursor table before each test, because the tests compare the current cursor with the
// handles in that table.
class DragFeedbackTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        LoadDragCursors();
    }
};

// The flag given to NewDropSource decides which mouse button has to stay down. Ctrl alone does not
// count as a held button, so that row drops, and Esc cancels even while the dragging button is
// still held.
TEST_F(DragFeedbackTest, TheDropSourceCancelsOnEscAndDropsWhenTheDraggingButtonIsUp) {
    struct Case {
        const char* name;
        bool rightButtonDrag;
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    const Case cases[] = {
        {"left drag, button held", false, FALSE, MK_LBUTTON, S_OK},
        {"left drag, button released", false, FALSE, 0, DRAGDROP_S_DROP},
        {"left drag, Esc", false, TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {"left drag, Ctrl held, button released", false, FALSE, MK_CONTROL, DRAGDROP_S_DROP},
        {"right drag, button held", true, FALSE, MK_RBUTTON, S_OK},
        {"right drag, button released", true, FALSE, 0, DRAGDROP_S_DROP},
        {"right drag, Esc", true, TRUE, MK_RBUTTON, DRAGDROP_S_CANCEL},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        IDropSource* source = NewDropSource(kDragFile, kPathIsFile, row.rightButtonDrag);
        EXPECT_EQ(source->QueryContinueDrag(row.escape, row.keys), row.answer);
        // A result of 0 shows that the source began with a single reference and that
        // QueryContinueDrag left none behind.
        EXPECT_EQ(source->Release(), 0u);
    }
}

TEST_F(DragFeedbackTest, TheDropSourceAnswersOnlyForItsOwnInterfaces) {
    IDropSource* source = NewDropSource(kDragFile, kPathIsFile, false);
    void* out = nullptr;
    EXPECT_EQ(source->QueryInterface(IID_IDropSource, &out), S_OK);
    EXPECT_EQ(out, source);
    EXPECT_EQ(source->QueryInterface(IID_IUnknown, &out), S_OK);
    // out still holds the source from the query before, so the null check shows that a refused
    // query clears it.
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // One reference from the creation and one from each of the two successful queries make three;
    // the refused query added none. The releases therefore count 2, 1, 0.
    EXPECT_EQ(source->Release(), 2u);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
}

// The effect is looked at first: without one, the no-drop cursor is shown whatever is dragged.
// Among the rows with an effect, the mode picks between three cursors for directories: the drive
// root has its own, the other negative modes give the plain directory, and 12 gives the cursor for
// a window's directory. File lists and foreign commands have no cursor of their own and leave the
// choice to the system.
TEST_F(DragFeedbackTest, FeedbackShowsTheCursorOfTheDraggedKind) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t mode;
        DWORD effect;
        int32_t cursor;  // -1: the system's cursors
    };
    const Case cases[] = {
        {"no effect", kDragFile, kPathIsFile, DROPEFFECT_NONE, kDragCursorNoDrop},
        {"no effect on commands", kDragCommands, -1, DROPEFFECT_NONE, kDragCursorNoDrop},
        {"file", kDragFile, kPathIsFile, DROPEFFECT_COPY, kDragCursorFile},
        {"drive root", kDragDirectory, kPathIsDriveRoot, DROPEFFECT_MOVE, kDragCursorDriveRoot},
        {"directory", kDragDirectory, kPathIsDirectory, DROPEFFECT_COPY, kDragCursorDirectory},
        {"directory of another negative mode", kDragDirectory, kPathIsFileList, DROPEFFECT_LINK,
         kDragCursorDirectory},
        {"directory of a window", kDragDirectory, 12, DROPEFFECT_COPY, kDragCursorWindowDirectory},
        {"text", kDragTextLines, -1, DROPEFFECT_MOVE, kDragCursorText},
        {"commands", kDragCommands, 4, DROPEFFECT_COPY, kDragCursorCommands},
        {"several files", kDragFileList, kPathIsFileList, DROPEFFECT_COPY, -1},
        {"foreign commands", kDragForeignCommands, -1, DROPEFFECT_COPY, -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DropSourceCursorIndex(row.kind, row.mode, row.effect), row.cursor);
        IDropSource* source = NewDropSource(row.kind, row.mode, false);
        // Clears what the previous row left, so that GetCursor below reports what this
        // GiveFeedback set.
        SetCursor(nullptr);
        if (row.cursor < 0) {
            EXPECT_EQ(source->GiveFeedback(row.effect), DRAGDROP_S_USEDEFAULTCURSORS);
        } else {
            EXPECT_EQ(source->GiveFeedback(row.effect), S_OK);
            // Without this check a cursor that failed to load would pass: the cleared cursor and
            // the empty table entry would both be null.
            ASSERT_NE(DragCursorTable()[row.cursor], nullptr);
            EXPECT_EQ(GetCursor(), DragCursorTable()[row.cursor]);
        }
        source->Release();
    }
}

TEST_F(DragFeedbackTest, TheCursorTableHoldsTheArrowAndTheProgramsCursors) {
    const HCURSOR* table = DragCursorTable();
    // Windows shares its predefined cursors, so loading the arrow again gives the same handle and
    // the two can be compared directly.
    EXPECT_EQ(table[kDragCursorArrow], LoadCursorA(nullptr, IDC_ARROW));
    for (int32_t i = 1; i < kDragCursorCount; ++i) EXPECT_NE(table[i], nullptr) << i;
    EXPECT_EQ(table[kDragCursorOneCommand], table[kDragCursorCommands]) << "one image for both";
}

// Two overlapping top-level windows under the cursor.
class CycleTest : public DragFeedbackTest {
protected:
    // The windows span x 200 to 400 and 240 to 440, both from y 200 to 400, so the point (300,
    // 300) lies inside both. The test may start only once the front window heads the list of top
    // windows, since the cycling tests judge by that order.
    void SetUp() override {
        DragFeedbackTest::SetUp();
        back_ = MakeWindow("back", 200);
        front_ = MakeWindow("front", 240);
        SetForegroundWindow(front_);
        ASSERT_TRUE(SettleUntil([&] { return TopWindow() == front_; }));
        ASSERT_TRUE(SetCursorPos(300, 300));
    }
    void TearDown() override {
        DestroyWindow(front_);
        DestroyWindow(back_);
        DragFeedbackTest::TearDown();
    }
    static HWND MakeWindow(const char* title, int32_t x) {
        // LISTBOX is a class the system provides, so no window class has to be registered for the
        // test.
        HWND window = CreateWindowExA(0, "LISTBOX", title, WS_POPUP | WS_VISIBLE | WS_BORDER, x, 200, 200, 200,
                                      nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
    static HWND TopWindow() {
        // Room for one entry is enough, as only the first window of the list matters; null means
        // that none was found.
        HWND top[1] = {nullptr};
        return ListTopWindowsInWorkArea(top, 1) == 1 ? top[0] : nullptr;
    }
    HWND back_ = nullptr;
    HWND front_ = nullptr;
};

// The drag runs with the right button, which makes the left one the cycle button. Only the change
// from up to down counts as a press, so the call with MK_RBUTTON alone is needed before the left
// button can cycle again. With two windows, the second press brings the first order back.
TEST_F(CycleTest, EachPressOfTheCycleButtonBringsTheNextWindowForward) {
    IDropSource* source = NewDropSource(kDragDirectory, kPathIsDriveRoot, true);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON), S_OK);
    ASSERT_TRUE(SettleUntil([&] { return TopWindow() == back_; })) << "the first press sends the front one back";
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON), S_OK);
    // Gives a wrong reordering time to take effect; checking at once could pass before the windows
    // had moved.
    Settle();
    EXPECT_EQ(TopWindow(), back_) << "holding the button is still the same press";
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_LBUTTON), S_OK);
    ASSERT_TRUE(SettleUntil([&] { return TopWindow() == front_; })) << "the next press cycles on";
    source->Release();
}

// The left button, which cycles during a right-button drag, is here the one that drags, so holding
// it must leave the window order alone.
TEST_F(CycleTest, TheDraggingButtonDoesNotCycle) {
    IDropSource* source = NewDropSource(kDragFile, kPathIsFile, false);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    Settle();
    EXPECT_EQ(TopWindow(), front_);
    source->Release();
}

// The array is indexed by kind, from 0 to 10. Kind 10 and the negative kind fall back to the
// arrow, which is also the cursor of kind 0.
TEST_F(DragFeedbackTest, TrackedKindsStartWithTheirCursor) {
    const int32_t expected[] = {kDragCursorArrow,        kDragCursorFile,       kDragCursorDirectory,
                                kDragCursorText,         kDragCursorCommands,   kDragCursorOneCommand,
                                kDragCursorWindowDirectory, kDragCursorAreaFlagA, kDragCursorAreaFlagB,
                                kDragCursorDriveRoot,    kDragCursorArrow};
    for (int32_t kind = 0; kind <= 10; ++kind) EXPECT_EQ(DragCursorIndexOfKind(kind), expected[kind]) << kind;
    EXPECT_EQ(DragCursorIndexOfKind(-1), kDragCursorArrow);
}

// The first column is a cursor index, not a drag kind. The two area-flag cursors stay as they are,
// with or without an area. The arrow changes only where the area carries 0x100 or 0x200. The other
// cursors survive only over a target that takes what they stand for and otherwise become the
// no-drop cursor. A single command fits areas for commands and for bare commands, several commands
// only the former; the foreign target takes files and directories but neither text nor commands.
TEST_F(DragFeedbackTest, TheTrackedCursorFollowsWhatTheAreaTakes) {
    struct Case {
        int32_t cursor;
        bool area;
        bool foreign;
        uint32_t kinds;
        int32_t shown;
    };
    const Case cases[] = {
        {kDragCursorAreaFlagA, false, false, 0, kDragCursorAreaFlagA},
        {kDragCursorAreaFlagB, true, false, kDropFile, kDragCursorAreaFlagB},
        {kDragCursorArrow, false, false, 0, kDragCursorArrow},
        {kDragCursorFile, false, false, 0, kDragCursorNoDrop},
        {kDragCursorArrow, true, false, 0x100, kDragCursorAreaFlagA},
        {kDragCursorArrow, true, false, 0x200, kDragCursorAreaFlagB},
        {kDragCursorArrow, true, false, kDropFile, kDragCursorArrow},
        {kDragCursorArrow, false, true, 0, kDragCursorArrow},
        {kDragCursorFile, true, false, kDropFile, kDragCursorFile},
        {kDragCursorFile, true, false, kDropDirectory, kDragCursorNoDrop},
        {kDragCursorDirectory, true, false, kDropDirectory, kDragCursorDirectory},
        {kDragCursorText, true, false, kDropTextLines, kDragCursorText},
        {kDragCursorText, true, false, kDropFile | kDropDirectory, kDragCursorNoDrop},
        {kDragCursorCommands, true, false, kDropCommands, kDragCursorCommands},
        {kDragCursorCommands, true, false, kDropBareCommand, kDragCursorNoDrop},
        {kDragCursorOneCommand, true, false, kDropCommands, kDragCursorOneCommand},
        {kDragCursorOneCommand, true, false, kDropBareCommand, kDragCursorOneCommand},
        {kDragCursorOneCommand, true, false, kDropFile, kDragCursorNoDrop},
        {kDragCursorWindowDirectory, true, false, kDropDirectory, kDragCursorWindowDirectory},
        {kDragCursorDriveRoot, true, false, kDropDirectory, kDragCursorDriveRoot},
        {kDragCursorDriveRoot, true, false, kDropFile, kDragCursorNoDrop},
        {kDragCursorFile, false, true, 0, kDragCursorFile},
        {kDragCursorDirectory, false, true, 0, kDragCursorDirectory},
        {kDragCursorText, false, true, 0, kDragCursorNoDrop},
        {kDragCursorCommands, false, true, 0, kDragCursorNoDrop},
    };
    for (const Case& row : cases) {
        HitArea area;
        area.Init(1, row.kinds, 0, 0, 10, 10);
        // The foreign marker is passed in place of a real area and wins over the area flag; with
        // neither set, the pointer is null, meaning that the cursor is over no area.
        const HitArea* given = row.foreign ? kForeignDropTarget : row.area ? &area : nullptr;
        EXPECT_EQ(DragCursorOverArea(row.cursor, given), row.shown)
            << "cursor " << row.cursor << " kinds 0x" << std::hex << row.kinds << (row.foreign ? " foreign" : "");
    }
}

// The box covers x 300 to 500 and y 300 to 340, so the point (400, 320) used below is its centre.
// The rows hold drag kinds, which are turned into cursor indices as in the test of the tracked
// kinds: 1 is a file, 2 a directory, 3 text and 4 commands.
TEST_F(DragFeedbackTest, AForeignEditBoxTakesFilesAndDirectories) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 300, 200, 40, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    Settle();
    struct Case {
        int32_t kind;
        int32_t shown;
    };
    const Case cases[] = {{1, kDragCursorFile}, {2, kDragCursorDirectory}, {3, kDragCursorNoDrop},
                          {4, kDragCursorNoDrop}, {0, kDragCursorArrow}};
    for (const Case& row : cases) {
        // The kind is kept between calls: it is set once here, and both the index query and the
        // cursor update below work from it.
        SetDragCursorKind(row.kind);
        EXPECT_EQ(DragCursorIndexAt(400, 320), row.shown) << "kind " << row.kind;
        // Cleared so that the comparison below sees the cursor set by UpdateDragCursor and not one
        // left by the row before.
        SetCursor(nullptr);
        UpdateDragCursor(400, 320);
        EXPECT_EQ(GetCursor(), DragCursorTable()[row.shown]) << "kind " << row.kind;
    }
    // Puts the kept kind back to 0, the arrow, so that later tests do not inherit the last row's.
    SetDragCursorKind(0);
    DestroyWindow(edit);
}

// Listing lines: name in columns 0-7, extension in 9-11, marker column 13,
// so a directory's marker sits at column 20.
TEST_F(DragFeedbackTest, ListingLinesGiveFileNamesAndShortLinesHaveNoMarker) {
    struct Case {
        const char* name;
        const char* line;
        bool plain;
        bool extension;  // expected: the name with the extension
        const char* fileName;
        const char* extensionPart;
    };
    // "README   TXT" has 12 characters, so it ends well before column 20, and the padded row has
    // 20, the last in column 19: both must be read as files without looking past their end. With a
    // character in column 20, '>' and 'e' suppress the name, while 'x' leaves "NOTES" and "DOC" as
    // an ordinary file. The plain row repeats the first line, so its empty name comes from
    // InitPlain alone.
    const Case cases[] = {
        {"name and extension, short of the marker", "README   TXT", false, true, "README", "TXT"},
        {"name only, shorter than the extension field", "README", false, false, "README", ""},
        {"one character", "A", false, false, "A", ""},
        {"empty line", "", false, false, "", ""},
        {"reaching just before the marker", "README   TXT        ", false, true, "README", "TXT"},
        {"directory marker", "DOCS                >", false, false, "", ""},
        {"special entry marker", "DOCS                e", false, false, "", ""},
        {"other character at the marker", "NOTES    DOC        x", false, true, "NOTES", "DOC"},
        {"plain text", "README   TXT", true, false, "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CountedList* lines = NewCountedList();
        // A copy of exactly the line's length: nothing lies behind its end.
        lines->InsertAt(NewStringFromCStr(row.line), 0);
        ListingText text;
        if (row.plain)
            text.InitPlain(lines);
        else
            text.Init(lines, 0, 9, 13, 8, 3);
        // The separator comes from the text table, so the test does not depend on which string
        // stands there. It is added only together with an extension, so "README" alone is expected
        // without a trailing separator.
        std::string expected = row.fileName;
        if (row.extension) expected += std::string(GetText(kTextExtensionSeparator).CStr()) + row.extensionPart;
        AutoString name(text.GetFileName(0));
        EXPECT_EQ(std::string(name.CStr()), expected);
        // Each row builds its own list, so the lines are taken back from the listing text and
        // deleted before the next row starts.
        DeleteStringList(text.TakeLines());
    }
}

}  // namespace
