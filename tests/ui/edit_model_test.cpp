// The edit field's text model with a font of fixed pitch: every key's text,
// caret, selection, undo copy and outcome; the swapping undo; word moves;
// the typing limit; the view that keeps the caret visible; the icons of
// path kinds. Windows-free:
// runs natively under the sanitizers and under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui/edit_key_cases.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/edit_model.h"
#include "ui/input/key_routing.h"

namespace {

// Drives the edit field's text model with keys, clicks and drags, using characters of one width so
// that each expected scroll and caret can be worked out by hand. The key table takes a fresh model
// per row: the state is placed, one key is applied, and then the outcome and the resulting state
// are compared. The view and drag tests instead send many steps to one model, so each expected
// number rests on the scroll and caret left by the step before. The last test needs no model and
// checks how path kinds map to icons.
constexpr int32_t kPitch = 10;
// Ten characters fill the text area; nine leave the blank free.
constexpr int32_t kInner = 100;

class FixedPitch : public TextMeasure {
public:
    // The characters themselves don't matter, so three take 30 whether they are letters or blanks.
    // The expected scroll values below depend on this being strictly proportional.
    int32_t Width(const char*, int32_t count) const override { return count * kPitch; }
};

// The separators that the word tests rely on. With the dot among them, "a.b" is two words, and
// Ctrl+Right from 0 lands on 2.
bool BlankOrDot(uint8_t c) { return c == ' ' || c == '.'; }

const FixedPitch kMeasure;

class Model : public EditModel {
public:
    Model() : EditModel(kMeasure, BlankOrDot, kInner, kPitch) {}
    // The selection is set last, so the caret move before it cannot disturb it. Caret and
    // selection are given separately, because a caret may stand outside the selection.
    void Start(const std::string& text, int32_t caret, int32_t start, int32_t end) {
        Setup(text.c_str(), static_cast<int32_t>(text.size()), true);
        MoveCaret(caret, false, true);
        SetSelection(start, end);
    }
};

struct KeyCase {
    EditKeyStep step;
    // Tells apart keys that leave the same state behind. Backspace at the start and Enter both
    // change nothing, but the first is the field's own key without effect and the second is not
    // the field's at all.
    EditKeyOutcome outcome;
};

// In each row the numbers after the text are caret, selection start and selection end; the end is
// exclusive, and equal ends mean no selection. In the second row 1 to 4 covers "bcd": the letter
// takes their place, and the caret goes from 5 to 5 - 3 + 1 = 3. With the caret inside the
// selection, as in the fourth row, it lands right after the new letter, at 2 + 1 = 3.
const KeyCase kKeyCases[] = {
    {{"a letter at the caret", "abc", 1, 0, 0, 'x', "axbc", 2, 0, 0, "abc"}, kEditKeyChanged},
    {{"a letter replaces the selection", "abcdef", 5, 1, 4, 'x', "axef", 3, 0, 0, "abcdef"}, kEditKeyChanged},
    {{"a caret before the selection stays", "abcdef", 0, 2, 4, 'x', "abxef", 0, 0, 0, "abcdef"}, kEditKeyChanged},
    {{"a caret inside goes after the new text", "abcdef", 3, 2, 5, 'x', "abxf", 3, 0, 0, "abcdef"},
     kEditKeyChanged},
    {{"character 255 is typed", "ab", 2, 0, 0, 255, "ab\xff", 3, 0, 0, "ab"}, kEditKeyChanged},
    {{"a control code is not the field's", "ab", 2, 0, 0, 7, "ab", 2, 0, 0, kNoUndo}, kEditKeyNotEditing},
    {{"Enter is not the field's", "ab", 2, 0, 0, kKeyEnter, "ab", 2, 0, 0, kNoUndo}, kEditKeyNotEditing},
    {{"Backspace removes the character before", "abc", 2, 0, 0, kKeyBackspace, "ac", 1, 0, 0, "abc"},
     kEditKeyChanged},
    {{"Backspace at the start", "abc", 0, 0, 0, kKeyBackspace, "abc", 0, 0, 0, kNoUndo}, kEditKeyIgnored},
    {{"Backspace deletes a selection", "abcdef", 4, 1, 4, kKeyBackspace, "aef", 1, 0, 0, "abcdef"},
     kEditKeyChanged},
    {{"Del removes the character at the caret", "abc", 1, 0, 0, kKeyDelete, "ac", 1, 0, 0, "abc"}, kEditKeyChanged},
    {{"Del at the end", "abc", 3, 0, 0, kKeyDelete, "abc", 3, 0, 0, kNoUndo}, kEditKeyIgnored},
    {{"Del deletes a selection", "abcdef", 1, 1, 3, kKeyDelete, "adef", 1, 0, 0, "abcdef"}, kEditKeyChanged},
    {{"Ctrl+Del cuts to the end", "abcdef", 2, 0, 0, kKeyCtrlDelete, "ab", 2, 0, 0, "abcdef"}, kEditKeyChanged},
    {{"Ctrl+Del deletes a selection only", "abcdef", 2, 1, 3, kKeyCtrlDelete, "adef", 1, 0, 0, "abcdef"},
     kEditKeyChanged},
    {{"Ctrl+Y empties", "abc", 1, 0, 2, kKeyCtrlY, "", 0, 0, 0, "abc"}, kEditKeyChanged},
    {{"Ctrl+Z without a copy", "abc", 1, 0, 0, kKeyCtrlZ, "abc", 1, 0, 0, kNoUndo}, kEditKeyIgnored},
    {{"Left", "abc", 2, 0, 0, kKeyLeft, "abc", 1, 0, 0, kNoUndo}, kEditKeyMoved},
    {{"Left at the start", "abc", 0, 0, 0, kKeyLeft, "abc", 0, 0, 0, kNoUndo}, kEditKeyIgnored},
    {{"Left clears a selection", "abc", 2, 0, 3, kKeyLeft, "abc", 1, 0, 0, kNoUndo}, kEditKeyMoved},
    {{"Shift+Left starts a selection", "abc", 2, 0, 0, kKeyShiftLeft, "abc", 1, 1, 2, kNoUndo}, kEditKeyMoved},
    {{"Shift+Left moves the caret's end", "abcdef", 4, 2, 4, kKeyShiftLeft, "abcdef", 3, 2, 3, kNoUndo},
     kEditKeyMoved},
    {{"Shift+Left past the anchor", "abcdef", 2, 2, 3, kKeyShiftLeft, "abcdef", 1, 1, 3, kNoUndo}, kEditKeyMoved},
    {{"Right", "abc", 1, 0, 0, kKeyRight, "abc", 2, 0, 0, kNoUndo}, kEditKeyMoved},
    {{"Right at the end", "abc", 3, 0, 0, kKeyRight, "abc", 3, 0, 0, kNoUndo}, kEditKeyIgnored},
    {{"Shift+Right", "abc", 1, 0, 0, kKeyShiftRight, "abc", 2, 1, 2, kNoUndo}, kEditKeyMoved},
    {{"Home", "abc", 2, 0, 0, kKeyHome, "abc", 0, 0, 0, kNoUndo}, kEditKeyMoved},
    {{"Shift+Home", "abc", 2, 0, 0, kKeyShiftHome, "abc", 0, 0, 2, kNoUndo}, kEditKeyMoved},
    {{"End", "abc", 1, 0, 0, kKeyEnd, "abc", 3, 0, 0, kNoUndo}, kEditKeyMoved},
    {{"Shift+End", "abc", 1, 0, 0, kKeyShiftEnd, "abc", 3, 1, 3, kNoUndo}, kEditKeyMoved},
    {{"Shift+Ctrl+Right selects a word", "ab cd", 0, 0, 0, kKeyShiftCtrlRight, "ab cd", 3, 0, 3, kNoUndo},
     kEditKeyMoved},
    {{"Shift+Ctrl+Left", "ab cd", 5, 0, 0, kKeyShiftCtrlLeft, "ab cd", 3, 3, 5, kNoUndo}, kEditKeyMoved},
};

TEST(EditModel, EachKeyChangesTextCaretSelectionAndUndoCopy) {
    for (const KeyCase& c : kKeyCases) {
        // A new model per row, so an undo copy from an earlier row cannot make HasUndo true where
        // the row expects none.
        Model model;
        model.Setup(c.step.text, static_cast<int32_t>(strlen(c.step.text)), true);
        PlaceBefore(model, c.step);
        EditRedraw redraw = kRedrawNone;
        EXPECT_EQ(model.ApplyKey(c.step.key, &redraw), c.outcome) << c.step.name;
        ExpectStepResult(model, c.step);
    }
}

// Typing 'q' over the selected "abc" saves the old state. Each Ctrl+Z then exchanges the current
// state with the saved one, caret and selection included, so three in a row give "abc", "q" and
// "abc" again.
TEST(EditModel, UndoSwapsSoASecondUndoRedoes) {
    Model model;
    model.Setup("", 0, true);
    model.SetText("abc", 3, false);
    EXPECT_EQ(model.SelectionStart(), 0);
    EXPECT_EQ(model.SelectionEnd(), 3) << "the whole text is selected";
    EditRedraw redraw;
    model.ApplyKey('q', &redraw);
    EXPECT_EQ(TextOf(model), "q");
    const struct {
        const char* text;
        int32_t caret, start, end;
    } steps[] = {{"abc", 3, 0, 3}, {"q", 1, 0, 0}, {"abc", 3, 0, 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(model.ApplyKey(kKeyCtrlZ, &redraw), kEditKeyChanged) << "an undo changes the text like a key";
        EXPECT_EQ(TextOf(model), s.text);
        EXPECT_EQ(model.Caret(), s.caret) << s.text;
        EXPECT_EQ(model.SelectionStart(), s.start) << s.text;
        EXPECT_EQ(model.SelectionEnd(), s.end) << s.text;
    }
}

// A run is a stretch of separators or of other characters. In "alpha  beta" the blanks are 5 and
// 6, so a position on either selects 5 to 7. Position 11 is past the last character and still
// takes the last word, 7 to 11. The caret ends at the end of the run.
TEST(EditModel, SelectingAWordKeepsTheTextAndSelectsTheRunUnderTheCharacter) {
    const struct Case {
        const char* text;
        int32_t at;
        int32_t start, end;
    } cases[] = {
        {"alpha  beta", 2, 0, 5},   {"alpha  beta", 0, 0, 5},  {"alpha  beta", 4, 0, 5},
        {"alpha  beta", 5, 5, 7},   {"alpha  beta", 6, 5, 7},  {"alpha  beta", 8, 7, 11},
        {"alpha  beta", 11, 7, 11}, {"a.b", 1, 1, 2},          {"one", 1, 0, 3},
    };
    for (const Case& c : cases) {
        Model model;
        model.Start(c.text, 0, 0, 0);
        model.SelectWordAt(c.at);
        EXPECT_EQ(TextOf(model), c.text) << "the text stays";
        EXPECT_EQ(model.SelectionStart(), c.start) << c.text << " at " << c.at;
        EXPECT_EQ(model.SelectionEnd(), c.end) << c.text << " at " << c.at;
        EXPECT_EQ(model.Caret(), c.end) << c.text << " at " << c.at;
        EXPECT_FALSE(model.HasUndo()) << "a selection is nothing to undo";
    }
    Model empty;
    empty.Start("", 0, 0, 0);
    // An empty text has no character at 0, so there is no run to select and the call must leave
    // the selection empty.
    empty.SelectWordAt(0);
    EXPECT_FALSE(empty.HasSelection());
}

// With the caret at 2 the key cuts characters 2 to 6 although the user selected nothing. A model
// that cut by first selecting the tail would put 2 to 6 into the undo copy and fail here.
TEST(EditModel, CtrlDelKeepsAnUndoCopyWithoutSelection) {
    Model model;
    model.Start("abcdef", 2, 0, 0);
    EditRedraw redraw;
    model.ApplyKey(kKeyCtrlDelete, &redraw);
    EXPECT_EQ(model.UndoCopy().selectionStart, 0);
    EXPECT_EQ(model.UndoCopy().selectionEnd, 0);
    model.ApplyKey(kKeyCtrlZ, &redraw);
    EXPECT_EQ(TextOf(model), "abcdef");
    EXPECT_FALSE(model.HasSelection()) << "undo brings back no selection the user never made";
}

// A move to the right skips the rest of the word and the separators after it: from 2 it passes
// "pha" and both blanks to reach 7. With no further word it stops at the end, 11. A move to the
// left goes to the start of a word, so 6, between the blanks, leads to 0 and 9 leads to 7.
TEST(EditModel, WordMovesCrossTwoBlanks) {
    const struct Case {
        const char* text;
        int32_t caret;
        int32_t key;
        int32_t to;
    } cases[] = {
        {"alpha  beta", 2, kKeyCtrlRight, 7},  {"alpha  beta", 7, kKeyCtrlLeft, 0},
        {"alpha  beta", 6, kKeyCtrlLeft, 0},   {"alpha  beta", 9, kKeyCtrlLeft, 7},
        {"alpha  beta", 7, kKeyCtrlRight, 11}, {"alpha  beta", 0, kKeyCtrlLeft, 0},
        {"a.b", 0, kKeyCtrlRight, 2},          {"  lead", 0, kKeyCtrlRight, 2},
    };
    for (const Case& c : cases) {
        Model model;
        model.Start(c.text, c.caret, 0, 0);
        EditRedraw redraw;
        model.ApplyKey(c.key, &redraw);
        EXPECT_EQ(model.Caret(), c.to) << c.text << " from " << c.caret << " key " << c.key;
    }
}

// At the limit a letter is dropped unless a selection makes room for it. With two characters
// selected the length becomes limit - 2 + 1, one below the limit.
TEST(EditModel, TypingStopsAtTheLimitUnlessSomethingIsSelected) {
    const std::string full(kMaxTypedLength, 'a');
    const struct Case {
        int32_t length;
        bool selected;
        int32_t after;
    } cases[] = {{kMaxTypedLength - 1, false, kMaxTypedLength},
                 {kMaxTypedLength, false, kMaxTypedLength},
                 {kMaxTypedLength, true, kMaxTypedLength - 1}};
    for (const Case& c : cases) {
        Model model;
        model.Start(full.substr(0, c.length), c.length, c.selected ? 0 : 0, c.selected ? 2 : 0);
        EditRedraw redraw;
        model.ApplyKey('b', &redraw);
        EXPECT_EQ(model.Length(), c.after) << c.length << (c.selected ? " selected" : "");
    }
}

TEST(EditModel, TheViewShowsTheEndAndKeepsTheCaretInside) {
    Model model;
    const std::string text = "0123456789abcdefghij";  // 20 characters; 9 show beside the blank
    model.Setup(text.c_str(), 20, true);
    // 20 characters less the 9 that show beside the blank give a scroll of 11.
    EXPECT_EQ(model.Scroll(), 11) << "the end of the text is in view";
    EditRedraw redraw;
    model.ApplyKey(kKeyHome, &redraw);
    EXPECT_EQ(model.Scroll(), 0);
    EXPECT_EQ(redraw, kRedrawFull) << "a scrolled view is drawn in full";
    model.ApplyKey(kKeyRight, &redraw);
    EXPECT_EQ(redraw, kRedrawCaret) << "a move inside the view redraws the caret only";
    // Right past the view: it ends a quarter of the width (2 characters)
    // after the caret.
    for (int i = 0; i < 9; ++i) model.ApplyKey(kKeyRight, &redraw);
    EXPECT_EQ(model.Caret(), 10);
    // Caret 10 plus 2 puts the end of the view at 12, and the 9 visible characters before that end
    // start at 3.
    EXPECT_EQ(model.Scroll(), 12 - 9);
    // Left onto the first visible character: the view starts a quarter of
    // the width (2 characters) before it.
    for (int i = 0; i < 7; ++i) model.ApplyKey(kKeyLeft, &redraw);
    EXPECT_EQ(model.Caret(), 3);
    // Seven steps left from 10 put the caret on 3, which is the first visible character, so the
    // view starts at 3 - 2 = 1.
    EXPECT_EQ(model.Scroll(), 1);
    // Typing at the end keeps the caret in the first three quarters.
    model.ApplyKey(kKeyEnd, &redraw);
    for (int i = 0; i < 6; ++i) model.ApplyKey('x', &redraw);
    // Counted from the current scroll, so the check holds wherever the typing has left the view.
    // The exact scroll is not fixed here, just that it has gone beyond 11.
    const int32_t visible = model.CharsFitting(kInner, model.Scroll());
    EXPECT_LE(model.Caret() - model.Scroll(), visible) << "the caret stays in view";
    EXPECT_GT(model.Scroll(), 11);
    // Typing in the middle of a long text scrolls by quarters of the view
    // until the caret is in its first three quarters.
    const std::string longer(40, 'm');
    model.Setup(longer.c_str(), 40, true);
    model.ApplyKey(kKeyHome, &redraw);
    for (int i = 0; i < 9; ++i) model.ApplyKey(kKeyRight, &redraw);
    EXPECT_EQ(model.Scroll(), 0);
    model.ApplyKey('x', &redraw);
    EXPECT_EQ(model.Caret(), 10);
    // A quarter of ten is 2. After one step the caret would stand 8 characters into the view,
    // still beyond three quarters; after the second it stands at 10 - 4 = 6, and the scrolling
    // stops.
    EXPECT_EQ(model.Scroll(), 4) << "two steps of a quarter of ten visible characters";
    // A short text shows from its start.
    model.SetText("abc", 3, true);
    // The scroll of 4 from the long text must not outlive it, since a few characters fit into the
    // view from its start.
    model.ApplyKey('d', &redraw);
    EXPECT_EQ(model.Scroll(), 0);
}

// A start of -1 counts back from the end of the text. A width of 35 holds three whole characters,
// but from 6 just two are left, and from 8, the end, none. A width of zero or less gives 0, and a
// very large one stops at the length of 8.
TEST(EditModel, CharsFittingCountsFromTheStartOrTheEnd) {
    Model model;
    model.Setup("abcdefgh", 8, true);
    const struct {
        int32_t width, start, count;
    } cases[] = {{35, 0, 3}, {35, -1, 3}, {35, 6, 2}, {0, 0, 0}, {-5, -1, 0}, {500, 0, 8}, {10, 8, 0}};
    for (const auto& c : cases) EXPECT_EQ(model.CharsFitting(c.width, c.start), c.count) << c.width << " " << c.start;
}

TEST(EditModel, ADragScrollsAtTheEdgesAndClicksFindTheCharacter) {
    Model model;
    const std::string text = "0123456789abcdefghij";
    model.Setup(text.c_str(), 20, true);
    // Setup shows the end of the text, so the caret goes to 0 to bring the view back to its start.
    // After that x divided by the pitch is the character's index: 34 gives 3.
    model.MoveCaret(0, false, true);
    EXPECT_EQ(model.PositionAt(34), 3) << "a press inside the fourth character";
    EXPECT_EQ(model.PositionAt(500), 9) << "right of the view: its last character";
    EXPECT_TRUE(model.DragTo(kInner + 5));
    EXPECT_EQ(model.Scroll(), 2) << "a quarter of the nine visible characters";
    EXPECT_EQ(model.Caret(), 2 + 9);
    // More drags than the text needs: from 11 in steps of 2 the end is reached early, and the rest
    // prove that the caret stays at 20.
    for (int i = 0; i < 10; ++i) model.DragTo(kInner + 5);
    EXPECT_EQ(model.Caret(), 20) << "the drag reaches the end";
    EXPECT_TRUE(model.DragTo(-3));
    // Compared with the scroll after the drag, so the check holds whether or not the drag has
    // moved the view.
    EXPECT_EQ(model.Caret(), model.Scroll()) << "left of the text: the first visible character";
    model.Setup("abc", 3, true);
    model.MoveCaret(0, false, true);
    EXPECT_TRUE(model.DragTo(kInner + 5));
    EXPECT_EQ(model.Scroll(), 0) << "a text that fits never scrolls";
    EXPECT_EQ(model.Caret(), 3);
}

TEST(BrowseKinds, EachKindShowsItsIcon) {
    // From -9000 downwards the icon is the kind with its sign turned, so -9037 gives 9037, while
    // -8999 still gets the directory icon. Zero and the positive 7 fall to the file list icon.
    const struct {
        int32_t kind, icon;
    } cases[] = {{-1, kIconBrowseDirectory}, {-2, kIconBrowseDirectory}, {-3, kIconBrowseFile},
                 {-4, kIconBrowseFileList},  {-5, kIconBrowseDirectory}, {-8999, kIconBrowseDirectory},
                 {-9000, 9000},              {-9037, 9037},             {0, kIconBrowseFileList},
                 {7, kIconBrowseFileList},   {BrowseKindMaskList, 9065}, {BrowseKindDrives, 9051}};
    for (const auto& c : cases) EXPECT_EQ(BrowseIconOf(c.kind), c.icon) << c.kind;
    int32_t own = -3;
    EXPECT_TRUE(IsBrowseKind(&BrowseKindMask));
    EXPECT_FALSE(IsBrowseKind(&own)) << "chosen by address, not by value";
}

}  // namespace
