// Edit fields on a real window, driven through the main input loop: each
// key's text, caret, selection, undo copy and posted event; Enter modes;
// the clipboard keys against the system clipboard; the context menu's
// greying and choices; a double click that selects a word, a quick drag
// that selects, the caret's width; path kinds and their icons; the browse button and its choosers (stand-ins); one release of the
// input loop on every key and action path.
#include "tests/ui/scripted_input.h"
#include "tests/ui/edit_key_cases.h"

#include <string>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/system/clipboard.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"

namespace {

// One event as FieldWindow received it. loopHeld is sampled on arrival, because by the time a test
// looks at the record the loop has been released.
struct Posted {
    int32_t id, value, code;
    bool loopHeld;
};

// Records what the controls post, and can play two awkward windows: one whose handler releases the
// input loop itself, and one that was closed while a chooser ran.
class FieldWindow : public WindowBase {
public:
    FieldWindow() : WindowBase(60, 60, 360, 200, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    // Events with a negative id are dropped before recording, so tests that count posted events
    // see just those of controls with ordinary ids.
    int OnEvent(const ControlEvent& event) override {
        if (event.id < 0) return 0;
        posted.push_back({event.id, event.value, event.code, g_InputLoopLock.count > 0});
        // The lock count is checked first because a text change arrives after the field has let go
        // of the loop, while a kept Enter arrives with it still held. Releasing without the check
        // would release twice in the first case.
        if (releasesItself && g_InputLoopLock.count > 0) {
            ReleaseInputLoop();
            SetTaskError(kErrHandled);
        }
        return 0;
    }
    // A nonzero answer tells the field that the window closed during the chooser. The field then
    // leaves its text alone and posts no choice.
    int AfterNestedDialog(intptr_t) override { return closedDuringChooser; }

    std::vector<Posted> posted;
    bool releasesItself = false;
    int closedDuringChooser = 0;
};

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

std::string TextOf(const EditField& field) { return TextOf(field.Model()); }

// Stand-in context menu: records the text it was shown and answers.
std::string g_MenuShown;
// Index of the menu line to choose, counted from 0 in the order undo, cut, copy, paste, delete,
// select all; -1 chooses nothing.
int32_t g_MenuAnswer = -1;
int32_t AnswerMenu(const RcString& lines, bool) {
    g_MenuShown.assign(lines.CStr(), lines.GetLength());
    return g_MenuAnswer;
}

// Stand-in choosers.
int g_ChooserCalls;
std::string g_ChooserStart;
const char* g_ChooserAnswer;  // null: cancelled
int32_t g_ChooserKind;        // the kind the chooser leaves, 0: unchanged

// Serves as both the path and the directory browser, so a test tells the two apart by the starting
// text. That text is recorded before path is overwritten. A cancelled call returns 0 and leaves
// path and kind as they were.
int ChoosePath(WindowBase*, RcString* path, int32_t* kind, const RcString&, const RcString&) {
    ++g_ChooserCalls;
    g_ChooserStart.assign(path->CStr(), path->GetLength());
    if (!g_ChooserAnswer) return 0;
    path->AssignCStr(g_ChooserAnswer);
    if (g_ChooserKind) *kind = g_ChooserKind;
    return 1;
}

// Hands back a new list of two masks, so that the field has something to join. When cancelled,
// masks is not written at all.
int ChooseMasks(WindowBase*, const RcString& start, bool, CountedList** masks) {
    ++g_ChooserCalls;
    g_ChooserStart.assign(start.CStr(), start.GetLength());
    if (!g_ChooserAnswer) return 0;
    *masks = NewCountedList();
    (*masks)->InsertAt(NewStringFromCStr(g_ChooserAnswer), 0);
    (*masks)->InsertAt(NewStringFromCStr("*.TXT"), 1);
    return 1;
}

struct SeenQuestions {
    std::vector<int> textIds;
};
// Notes the question's text id and answers 1 at once, so no question waits for a user. The context
// is the fixture's questions member, registered in SetUp.
int RecordQuestion(const UserQuestion& question, void* context) {
    static_cast<SeenQuestions*>(context)->textIds.push_back(question.textId);
    return 1;
}

// Writes a single line. The list still belongs to this helper after the write and is deleted here.
// A failed ASSERT_TRUE ends the helper, not the test that called it.
void PutTextOnClipboard(const char* text) {
    CountedList* lines = NewCountedList();
    lines->InsertAt(NewStringFromCStr(text), 0);
    ASSERT_TRUE(WriteClipboardLines(lines, false, nullptr));
    DeleteStringList(lines);
}

// The clipboard has to be closed again here, or the field could not open it for the paste that
// follows.
void EmptyTheClipboard(HWND owner) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    CloseClipboard();
}

std::string ClipboardText() {
    CountedList* lines = ReadClipboardLines(false, 0, kMaxTypedLength, 8);
    if (!lines) return "<none>";
    std::string text = lines->Count() ? static_cast<RcString*>(lines->GetAt(0))->CStr() : "";
    DeleteStringList(lines);
    return text;
}

constexpr int32_t kFieldId = 3;

// Gives each test a fresh FieldWindow under the real input loop, with the context menu, choosers
// and user questions answered by the functions above. A test builds a field with Field, sets caret
// and selection with Place, sends input with PressKey or Play, then looks at the model,
// window->posted and g_InputTaskFaults.
class EditFieldTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        g_InputTaskFaults = 0;
        // Fixes the icon size so that the field widths in the path kind test can be worked out by
        // hand.
        g_SmallIconWidth = g_SmallIconHeight = 16;
        SetEditMenuFunctionForTesting(AnswerMenu);
        g_MenuShown.clear();
        g_MenuAnswer = -1;
        g_ChooserCalls = 0;
        g_ChooserStart.clear();
        g_ChooserAnswer = nullptr;
        g_ChooserKind = 0;
        g_UiUpcalls.browseForPath = ChoosePath;
        g_UiUpcalls.browseForDirectory = ChoosePath;
        g_UiUpcalls.chooseFileMasks = ChooseMasks;
        SetUserQuestionHandler(RecordQuestion, &questions);
        // UseWindow passes the window to the base fixture; the pointer is kept here for the tests,
        // and TearDown below does not delete it.
        window = new FieldWindow();
        UseWindow(window);
    }
    void TearDown() override {
        // The handler holds a pointer to the questions member, so it is taken away before the
        // fixture object goes.
        SetUserQuestionHandler(nullptr, nullptr);
        SetEditMenuFunctionForTesting(nullptr);
        LoopTest::TearDown();
    }

    // Builds a field at (10, 10), 200 wide and 22 high, and gives it the focus. The field writes
    // through kind later, for instance when a key is typed, so the caller's variable must live as
    // long as the field is used. With a null kind the field has no icon and cannot browse, even
    // though browse texts are passed.
    EditField* Field(const char* text, int32_t enterMode = kEnterToWindow, int32_t* kind = nullptr,
                     const char* filter = "*.*", int32_t id = kFieldId) {
        AutoString value(Text(text));
        AutoString title(Text("Choose"));
        AutoString mask(Text(filter));
        const EditBrowseTexts browse = {BrowseTitle{&title.Get()}, BrowseFilter{&mask.Get()}};
        auto* field = new EditField(10, 10, 200, 22, window, id, value, kNoHelpContext, enterMode, kind, &browse, true);
        // PressKey addresses the window, not a control, so the field needs the focus to receive
        // the key.
        window->FocusControlById(id);
        return field;
    }

    // Puts one key event straight into g_PendingInput and runs the loop until nothing is left to
    // do. The posted list is emptied first, so afterwards it holds what this key caused and
    // nothing older.
    void PressKey(int32_t key) {
        window->posted.clear();
        // Event times count in units of kInputTimeUnitMs, while g_TestTicks counts milliseconds,
        // hence the division.
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }

    // Plays mouse events from a second task while this one runs the input loop. The list must not
    // be empty, as its first and last entries are read. Coordinates are relative to the origin
    // that is added here for the screen position.
    void Play(const std::vector<Placed>& events) {
        SetCursorPos(originX + events[0].x, originY + events[0].y);
        window->posted.clear();
        // The second value lies three steps past the last event: a drag released on step 8 gives
        // 11.
        Script script = {events, events.back().step + 3, window->GetId(), originX, originY, false, true};
        CreateTask(DriveScript, &script, kTaskOrdinary);
        // The script is a local that DriveScript uses through a pointer, so this function must not
        // return before done is set. Each turn runs one loop step and then yields, which lets the
        // script's task go on.
        while (!script.done) {
            MainInputLoopStep();
            YieldTask();
        }
        RunUntilQuiet();
    }

    // Caret and selection as the user would leave them.
    static void Place(EditField* field, int32_t caret, int32_t start, int32_t end) {
        // Model() gives a const view, so the cast is needed to change it. Only caret, start and
        // end count in this step; its empty strings do not replace the field's text, as the
        // clipboard test shows by copying "hello" right after a Place.
        PlaceBefore(const_cast<EditModel&>(field->Model()), EditKeyStep{"", "", caret, start, end, 0, "", 0, 0, 0,
                                                                         kNoUndo});
    }

    FieldWindow* window = nullptr;
    SeenQuestions questions;
};

// Marks rows that expect no event. It works as long as no event value used in the table is 0.
constexpr int32_t kNoEvent = 0;

struct KeyCase {
    EditKeyStep step;
    int32_t postedValue;  // kNoEvent, or the value of the one event {value, 0, id, 0x1000}
};

// A step reads: name, text, caret, selection start and end, key, then the text, caret and
// selection expected afterwards, and last the undo copy. Equal start and end mean no selection. In
// "typing over a selection", 1 to 4 of "abcdef" is "bcd"; x takes its place, giving "axef" with
// the caret at 2 and the old text as undo copy. Keys that change no text leave no undo copy and
// post nothing.
const KeyCase kKeyCases[] = {
    {{"typing", "abc", 3, 0, 0, 'd', "abcd", 4, 0, 0, "abc"}, kEditTextChanged},
    {{"typing over a selection", "abcdef", 4, 1, 4, 'x', "axef", 2, 0, 0, "abcdef"}, kEditTextChanged},
    {{"Backspace", "abc", 3, 0, 0, kKeyBackspace, "ab", 2, 0, 0, "abc"}, kEditTextChanged},
    {{"Backspace at the start", "abc", 0, 0, 0, kKeyBackspace, "abc", 0, 0, 0, kNoUndo}, kNoEvent},
    {{"Del", "abc", 0, 0, 0, kKeyDelete, "bc", 0, 0, 0, "abc"}, kEditTextChanged},
    {{"Ctrl+Del", "abcdef", 2, 0, 0, kKeyCtrlDelete, "ab", 2, 0, 0, "abcdef"}, kEditTextChanged},
    {{"Ctrl+Y", "abc", 1, 0, 0, kKeyCtrlY, "", 0, 0, 0, "abc"}, kEditTextChanged},
    {{"Ctrl+Z without a copy", "abc", 1, 0, 0, kKeyCtrlZ, "abc", 1, 0, 0, kNoUndo}, kNoEvent},
    {{"Alt+Backspace without a copy", "abc", 1, 0, 0, kKeyAltBackspace, "abc", 1, 0, 0, kNoUndo}, kNoEvent},
    {{"Left", "abc", 2, 0, 0, kKeyLeft, "abc", 1, 0, 0, kNoUndo}, kNoEvent},
    {{"Shift+Left", "abc", 2, 0, 0, kKeyShiftLeft, "abc", 1, 1, 2, kNoUndo}, kNoEvent},
    {{"Shift+Right", "abc", 1, 0, 0, kKeyShiftRight, "abc", 2, 1, 2, kNoUndo}, kNoEvent},
    {{"Shift+Home", "abc", 2, 0, 0, kKeyShiftHome, "abc", 0, 0, 2, kNoUndo}, kNoEvent},
    {{"Shift+End", "abc", 1, 0, 0, kKeyShiftEnd, "abc", 3, 1, 3, kNoUndo}, kNoEvent},
    {{"Ctrl+Right over two blanks", "one  two", 1, 0, 0, kKeyCtrlRight, "one  two", 5, 0, 0, kNoUndo}, kNoEvent},
    {{"Ctrl+Left over two blanks", "one  two", 5, 0, 0, kKeyCtrlLeft, "one  two", 0, 0, 0, kNoUndo}, kNoEvent},
    {{"Shift+Ctrl+Right", "one  two", 0, 0, 0, kKeyShiftCtrlRight, "one  two", 5, 0, 5, kNoUndo}, kNoEvent},
    {{"an unknown key", "abc", 1, 0, 0, kKeyF1 + 5, "abc", 1, 0, 0, kNoUndo}, kNoEvent},
};

// Runs each table row on a new field, so that no undo copy or selection carries over from the row
// before.
TEST_F(EditFieldTest, EachKeyChangesTheFieldAndPostsWhatChanged) {
    for (const KeyCase& c : kKeyCases) {
        const EditKeyStep& step = c.step;
        EditField* field = Field(step.text);
        PlaceBefore(const_cast<EditModel&>(field->Model()), step);
        // Cleared after the field is built, so that a count above 0 belongs to the key.
        g_InputTaskFaults = 0;
        PressKey(step.key);
        ExpectStepResult(field->Model(), step);
        if (c.postedValue == kNoEvent) {
            EXPECT_TRUE(window->posted.empty()) << step.name;
        } else {
            ASSERT_EQ(window->posted.size(), 1u) << step.name;
            EXPECT_EQ(window->posted[0].id, kFieldId) << step.name;
            EXPECT_EQ(window->posted[0].value, c.postedValue) << step.name;
            EXPECT_EQ(window->posted[0].code, kEditEventCode) << step.name;
            EXPECT_FALSE(window->posted[0].loopHeld) << step.name << ": the loop is released first";
        }
        EXPECT_EQ(g_InputTaskFaults, 0) << step.name;
        EXPECT_EQ(g_InputLoopLock.count, 0) << step.name;
        // Reads the text a second time through the window, the way a dialog gets it, to check that
        // the lookup by id reaches the same field.
        AutoString shown(window->GetEditTextById(kFieldId));
        EXPECT_STREQ(shown.CStr(), step.newText) << step.name << ": by id";
        // The next row builds its field under the same id, so this one has to go first.
        delete field;
    }
}

// Undo exchanges the text with the copy instead of dropping it, so a second undo works as redo.
// Typing z over the selected "abc" leaves "z" with the copy "abc"; three undos then give "abc",
// "z" and "abc".
TEST_F(EditFieldTest, TypingReplacesASetTextAndUndoSwaps) {
    EditField* field = Field("");
    AutoString three(Text("abc"));
    window->SetEditTextById(kFieldId, three);
    EXPECT_EQ(field->Model().SelectionEnd(), 3) << "SetText selects the whole text";
    PressKey('z');
    EXPECT_EQ(TextOf(*field), "z");
    const struct {
        int32_t key;
        const char* text;
    } undos[] = {{kKeyCtrlZ, "abc"}, {kKeyAltBackspace, "z"}, {kKeyCtrlZ, "abc"}};
    for (const auto& undo : undos) {
        PressKey(undo.key);
        EXPECT_EQ(TextOf(*field), undo.text);
        ASSERT_EQ(window->posted.size(), 1u) << undo.text << ": an undo tells the window like any change";
        EXPECT_EQ(window->posted[0].value, kEditTextChanged);
        EXPECT_EQ(window->posted[0].code, kEditEventCode);
    }
    // The selection travels with the copy: "abc" was fully selected when z replaced it, so it
    // returns selected from 0 to 3.
    EXPECT_EQ(field->Model().SelectionStart(), 0);
    EXPECT_EQ(field->Model().SelectionEnd(), 3) << "the same selection comes back";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// Follows Enter either to the window's default button or to the field. Three blanks count as
// blank, so that mode lets Enter through; " x " does not, and the kept mode holds Enter even with
// an empty text.
TEST_F(EditFieldTest, EnterGoesToTheWindowOrStaysByMode) {
    const struct Case {
        int32_t mode;
        const char* text;
        bool kept;
    } cases[] = {{kEnterToWindow, "text", false}, {kEnterKeptUnlessBlank, "   ", false},
                 {kEnterKeptUnlessBlank, " x ", true}, {kEnterKept, "", true}};
    for (const Case& c : cases) {
        // A kept Enter reaches the handler with the loop held. The field must release it
        // afterwards if the handler did not, and must not release it again if the handler did; a
        // mistake either way should show in g_InputTaskFaults.
        for (bool handlerReleases : {false, true}) {
            window->releasesItself = handlerReleases;
            AutoString ok(Text("OK"));
            // Takes id 1, the id expected below when Enter passes the field by. The field is built
            // after it and takes the focus, so Enter meets the field first.
            auto* button = new PushButton(10, 100, 80, 24, window, 1, ok, 0, kNoHelpContext);
            EditField* field = Field(c.text, c.mode);
            EXPECT_EQ(field->WantsKey(kKeyEnter), c.kept) << c.mode << " '" << c.text << "'";
            g_InputTaskFaults = 0;
            PressKey(kKeyEnter);
            ASSERT_EQ(window->posted.size(), 1u) << c.mode << " '" << c.text << "'";
            const Posted& p = window->posted[0];
            if (c.kept) {
                EXPECT_EQ(p.id, kFieldId);
                EXPECT_EQ(p.value, kEditEnterPressed);
                EXPECT_EQ(p.code, kEditEventCode);
                EXPECT_TRUE(p.loopHeld) << "the field posts before it releases the loop";
            } else {
                EXPECT_EQ(p.id, 1) << "the default button takes Enter";
            }
            EXPECT_EQ(g_InputTaskFaults, 0) << c.mode << " handler releases " << handlerReleases;
            delete field;
            delete button;
            // The button has just been deleted, so the window must stop naming it as default
            // before the next round.
            window->SetDefaultButton(kNoDefaultButton);
        }
    }
    window->releasesItself = false;
}

// One field goes through copy, cut and paste in turn, each step using the text and clipboard the
// one before left behind.
TEST_F(EditFieldTest, ClipboardKeysCopyCutAndPaste) {
    EditField* field = Field("hello world");
    Place(field, 5, 0, 5);
    PressKey(kKeyCtrlC);
    EXPECT_EQ(ClipboardText(), "hello");
    EXPECT_EQ(TextOf(*field), "hello world") << "copy changes nothing";
    // Positions 5 to 11 cover the blank and "world", so the blank moves to the clipboard too.
    Place(field, 11, 5, 11);
    PressKey(kKeyShiftDelete);
    EXPECT_EQ(ClipboardText(), " world");
    EXPECT_EQ(TextOf(*field), "hello");
    ASSERT_EQ(window->posted.size(), 1u) << "a cut is a change";
    // Home puts the caret at 0, so the six characters of " world" land in front of "hello" and the
    // caret ends at 6.
    PressKey(kKeyHome);
    PressKey(kKeyShiftInsert);
    EXPECT_EQ(TextOf(*field), " worldhello");
    EXPECT_EQ(field->Model().Caret(), 6);
    PutTextOnClipboard("first");
    // The text is now " worldhello", 6 + 5 = 11 characters, so 0 to 11 selects it whole.
    Place(field, 0, 0, 11);
    PressKey(kKeyCtrlV);
    EXPECT_EQ(TextOf(*field), "first") << "paste replaces the selection";
    EXPECT_TRUE(questions.textIds.empty());
    EmptyTheClipboard(window->GetHandle());
    PressKey(kKeyCtrlV);
    EXPECT_EQ(TextOf(*field), "first") << "an empty clipboard keeps the text";
    // No question had been asked before the empty paste, so exactly one here belongs to it.
    ASSERT_EQ(questions.textIds.size(), 1u);
    EXPECT_EQ(questions.textIds[0], 1821) << "the paste error";
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// The first half compares the menu's whole text with one built from the expected grey flags; the
// second half picks lines and checks what they did to the text and selection.
TEST_F(EditFieldTest, TheContextMenuGreysWhatCannotActAndRunsTheChoice) {
    // Builds the expected menu text: a greyed line starts with text 527, then comes the entry's
    // own text, then the entry end. The texts stand in the same order as the flags.
    auto menu = [](std::vector<bool> greyed) {
        const int texts[] = {1847, 1848, 1849, 1308, 1303, 1850};
        std::string text;
        for (size_t i = 0; i < greyed.size(); ++i) {
            if (greyed[i]) text += GetText(527).CStr();
            text += std::string(GetText(texts[i]).CStr()) + GetText(kTextEntryEnd).CStr();
        }
        return text;
    };
    EditField* field = Field("abc");
    // The rows share one field and depend on their order. The third types d at caret 1 of "abc",
    // giving "adbc", so the fourth can select 0 to 4, and undo stays available there because of
    // that typing.
    const struct Case {
        const char* name;
        bool clipboardText;
        int32_t caret, start, end;
        bool typeFirst;
        std::vector<bool> greyed;  // undo, cut, copy, paste, delete, select all
    } cases[] = {
        {"nothing selected, empty clipboard", false, 1, 0, 0, false, {true, true, true, true, true, false}},
        {"nothing selected, text on the clipboard", true, 1, 0, 0, false, {true, true, true, false, true, false}},
        {"part selected after typing", true, 2, 1, 2, true, {false, false, false, false, false, false}},
        {"all selected", false, 4, 0, 4, false, {false, false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        if (c.clipboardText) {
            PutTextOnClipboard("pasted");
        } else {
            EmptyTheClipboard(window->GetHandle());
        }
        // Typing moves the caret and drops the selection, so it has to come before Place.
        if (c.typeFirst) PressKey('d');
        Place(field, c.caret, c.start, c.end);
        g_MenuAnswer = -1;
        PressKey(kKeyApps);
        EXPECT_EQ(g_MenuShown, menu(c.greyed)) << c.name;
    }
    // The choices run the actions of their keys.
    const struct Choice {
        // Each choice starts from what the one before left. Paste puts "pasted" before "abcd", ten
        // characters, so select all gives 0 to 10. Undo brings back "abcd" without a selection,
        // and copy then has nothing to act on. Select all gives 0 to 4, and delete empties the
        // field.
        int32_t answer;
        const char* text;
        int32_t start, end;
    } choices[] = {{3, "pastedabcd", 0, 0}, {5, "pastedabcd", 0, 10}, {0, "abcd", 0, 0}, {2, "abcd", 0, 0},
                   {5, "abcd", 0, 4},       {4, "", 0, 0}};
    PutTextOnClipboard("pasted");
    AutoString four(Text("abcd"));
    window->SetEditTextById(kFieldId, four);
    Place(field, 0, 0, 0);
    for (const Choice& choice : choices) {
        g_MenuAnswer = choice.answer;
        g_InputTaskFaults = 0;
        // The rows above opened the menu with the Apps key; using Shift+F10 here covers the other
        // menu key.
        PressKey(kKeyShiftF10);
        EXPECT_EQ(g_InputTaskFaults, 0) << choice.answer;
        EXPECT_EQ(TextOf(*field), choice.text) << choice.answer;
        EXPECT_EQ(field->Model().SelectionStart(), choice.start) << choice.answer;
        EXPECT_EQ(field->Model().SelectionEnd(), choice.end) << choice.answer;
    }
}

// The kind starts as a file because typing would turn it into a directory. That it stays a file
// shows that selecting a word is not treated as an edit.
TEST_F(EditFieldTest, ADoubleClickSelectsTheWordUnderItAndKeepsTheText) {
    int32_t kind = kPathIsFile;
    EditField* field = Field("hello world", kEnterToWindow, &kind);
    const int32_t x0 = field->GetLeft() + 3;
    // Two presses at the same point on four successive steps, close enough in time to count as a
    // double click. The point lies in the first word, so the selection runs from 0 to 5 with the
    // caret at its end.
    Play({{0, kLP, x0 + 2, 20}, {1, kLR, x0 + 2, 20}, {2, kLP, x0 + 2, 20}, {3, kLR, x0 + 2, 20}});
    EXPECT_EQ(TextOf(*field), "hello world") << "the user's text stays";
    EXPECT_EQ(field->Model().SelectionStart(), 0);
    EXPECT_EQ(field->Model().SelectionEnd(), 5) << "the first word";
    EXPECT_EQ(field->Model().Caret(), 5);
    EXPECT_TRUE(window->posted.empty()) << "a selection changes no text";
    EXPECT_EQ(kind, kPathIsFile) << "the path kind stays";
    EXPECT_EQ(g_InputTaskFaults, 0);
    PressKey('x');
    EXPECT_EQ(TextOf(*field), "x world") << "typing replaces the selected word";
}

// The button is up again two steps after it went down, so a field that waited for the click time
// to pass before selecting would take this for a click.
TEST_F(EditFieldTest, AQuickDragSelectsFromItsFirstMove) {
    EditField* field = Field("abcdefghij");
    const int32_t x0 = field->GetLeft() + 3;
    // Starts the caret at the end. A drag that wrongly began at the old caret would run from 10 to
    // 10 and select nothing.
    Place(field, 10, 0, 0);
    // Moved away and released well within the click time.
    Play({{0, kLP, x0 + 1, 20}, {1, kLM, x0 + 150, 20}, {2, kLR, x0 + 150, 20}});
    EXPECT_EQ(field->Model().SelectionStart(), 0);
    EXPECT_EQ(field->Model().SelectionEnd(), 10);
    EXPECT_TRUE(window->posted.empty());
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// Asks the system for the caret actually shown, rather than the model, and compares its width with
// the user's setting.
TEST_F(EditFieldTest, TheCaretIsTheSystemsWidth) {
    Field("abc");
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    ASSERT_EQ(info.hwndCaret, window->GetHandle());
    DWORD systemWidth = 0;
    // When the setting cannot be read or is 0, the expected width is that of a window border.
    if (!SystemParametersInfoA(SPI_GETCARETWIDTH, 0, &systemWidth, 0) || systemWidth == 0)
        systemWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(info.rcCaret.right - info.rcCaret.left, static_cast<LONG>(systemWidth));
}

TEST_F(EditFieldTest, AClickPlacesTheCaretAndADragSelects) {
    EditField* field = Field("abcdefghij");
    const int32_t x0 = field->GetLeft() + 3;
    // The caret starts at 10, so finding it at 0 afterwards proves that the click moved it.
    Place(field, 10, 0, 0);
    Play({{0, kLP, x0 + 1, 20}, {2, kLR, x0 + 1, 20}});
    EXPECT_EQ(field->Model().Caret(), 0) << "a click before the first character's middle";
    EXPECT_FALSE(field->Model().HasSelection());
    // Well after the click: no double click.
    g_TestTicks += 4 * g_ClickTime * kInputTimeUnitMs;
    Play({{0, kLP, x0 + 1, 20}, {3, kLM, x0 + 150, 20}, {8, kLR, x0 + 150, 20}});
    EXPECT_EQ(field->Model().SelectionStart(), 0);
    EXPECT_EQ(field->Model().SelectionEnd(), 10) << "dragged past the text's end";
    EXPECT_TRUE(window->posted.empty());
    EXPECT_EQ(g_InputTaskFaults, 0);
}

// The four path kinds and 0 become a directory once text is typed. A negative kind names its icon
// directly, -9037 showing icon 9037, and typing leaves it alone.
TEST_F(EditFieldTest, PathKindsShowTheirIconsAndTypingMakesAFileADirectory) {
    const struct Case {
        int32_t kind;
        int32_t icon;
        int32_t kindAfterTyping;
    } cases[] = {
        {kPathIsFile, kIconBrowseFile, kPathIsDirectory},
        {kPathIsDirectory, kIconBrowseDirectory, kPathIsDirectory},
        {kPathIsDriveRoot, kIconBrowseDirectory, kPathIsDirectory},
        {kPathIsFileList, kIconBrowseFileList, kPathIsDirectory},
        {0, kIconBrowseFileList, kPathIsDirectory},
        {-9037, 9037, -9037},
        {-9100, 9100, -9100},
    };
    for (const Case& c : cases) {
        int32_t kind = c.kind;
        EditField* field = Field("C:\\", kEnterToWindow, &kind);
        EXPECT_EQ(field->GetShownIcon(), c.icon) << c.kind;
        // The right edge without an icon is 10 + 200 - 1 = 209. An icon of 16 with a gap of 2
        // takes 18 of that, which leaves 191.
        EXPECT_EQ(field->GetRight(), 10 + 200 - 1 - (16 + 2)) << "room for the icon";
        PressKey('x');
        EXPECT_EQ(kind, c.kindAfterTyping) << c.kind;
        EXPECT_EQ(field->GetShownIcon(), BrowseIconOf(c.kindAfterTyping)) << c.kind;
        delete field;
    }
    // Without a kind there is nothing to browse for, so the field keeps its full width up to 209.
    EditField* plain = Field("text");
    EXPECT_EQ(plain->GetShownIcon(), kNoBrowseIcon);
    EXPECT_FALSE(plain->CanBrowse());
    EXPECT_EQ(plain->GetRight(), 10 + 200 - 1);
}

// Each row opens the chooser by key or by mouse and checks how often it ran, where it started, and
// what became of the text, kind and posted event. In the row where the window closes meanwhile,
// the chooser has already written the kind before AfterNestedDialog answers 1, so the kind changes
// although the text stays and no choice is posted.
TEST_F(EditFieldTest, TheBrowseButtonOpensTheChooserUnlessTheFilterIsAColon) {
    int32_t kind = kPathIsDirectory;
    const struct Case {
        const char* name;
        const char* filter;
        int32_t id;
        int32_t key;       // 0: a click on the browse button
        bool right;        // a right click: the directory browser
        const char* answer;
        int closed;        // the window closed while the chooser ran
        int calls;
        const char* text;
        int32_t kind;
        bool posted;
    } cases[] = {
        {"Ctrl+S, chosen", "*.*", kFieldId, kKeyCtrlS, false, "D:\\FILE.TXT", 0, 1, "D:\\FILE.TXT", kPathIsFile, true},
        {"Ctrl+S, cancelled", "*.*", kFieldId, kKeyCtrlS, false, nullptr, 0, 1, "C:\\", kPathIsDirectory, false},
        {"Ctrl+S, window closed meanwhile: the kind is the chooser's", "*.*", kFieldId, kKeyCtrlS, false, "D:\\X",
         1, 1, "C:\\", kPathIsFile, false},
        {"filter ':' has no browsing", ":", kFieldId, kKeyCtrlS, false, "D:\\X", 0, 0, "C:\\", kPathIsDirectory,
         false},
        {"a click on the button", "*.*", kFieldId, 0, false, "E:\\", 0, 1, "E:\\", kPathIsFile, true},
        {"a right click: the directory browser", "*.*", kFieldId, 0, true, "F:\\DIR", 0, 1, "F:\\DIR", kPathIsFile,
         true},
        {"Ctrl+G", "*.*", kFieldId, kKeyCtrlG, false, "G:\\", 0, 1, "G:\\", kPathIsFile, true},
    };
    for (const Case& c : cases) {
        kind = kPathIsDirectory;
        g_ChooserCalls = 0;
        g_ChooserAnswer = c.answer;
        // Set for all rows alike, yet the cancelled row and the one with the colon filter still
        // expect a directory: ChoosePath changes the kind only after an answer, and with the colon
        // it is never called.
        g_ChooserKind = kPathIsFile;
        window->closedDuringChooser = c.closed;
        EditField* field = Field("C:\\", kEnterToWindow, &kind, c.filter, c.id);
        EXPECT_EQ(field->CanBrowse(), strcmp(c.filter, ":") != 0) << c.name;
        if (c.key) {
            PressKey(c.key);
        } else {
            // The button's id comes from the field's: 3 + 256 = 259.
            const int32_t button = field->GetBrowseButtonId();
            EXPECT_EQ(button, c.id + (1 << 8)) << c.name;
            Control* control = window->FindControlById(button);
            ASSERT_NE(control, nullptr) << c.name;
            // Four pixels inside the button's top left corner, so that the press hits the button
            // and not its edge.
            const int32_t x = control->GetLeft() + 4, y = control->GetTop() + 4;
            Play({{0, c.right ? kRP : kLP, x, y}, {1, c.right ? kRR : kLR, x, y}});
        }
        EXPECT_EQ(g_ChooserCalls, c.calls) << c.name;
        // The directory browser starts on the text's drive.
        const bool directory = c.right || c.key == kKeyCtrlG;
        if (c.calls) EXPECT_EQ(g_ChooserStart, directory ? "C:" : "C:\\") << c.name;
        EXPECT_EQ(TextOf(*field), c.text) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        bool chosen = false;
        // Searches the list instead of expecting a single event, so other events posted along the
        // way do not matter.
        for (const Posted& p : window->posted) chosen |= p.value == kEditTextChosen && p.code == kEditEventCode;
        EXPECT_EQ(chosen, c.posted) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        delete field;
        // The button was made by the field and found by id above; once the field is deleted, the
        // same lookup must find nothing.
        EXPECT_EQ(window->FindControlById(c.id + (1 << 8)), nullptr) << "the button goes with the field";
    }
}

TEST_F(EditFieldTest, ControlIdsWithHighBitsShiftTheBrowseButtonFurther) {
    int32_t kind = kPathIsDirectory;
    EditField* field = Field("C:\\", kEnterToWindow, &kind, "*.*", 0x103);
    // 0x103 already uses bit 8, so the field adds 0x1000 instead of 0x100, which gives 0x1103.
    EXPECT_EQ(field->GetBrowseButtonId(), 0x103 + (1 << 12));
    EXPECT_NE(window->FindControlById(0x103 + (1 << 12)), nullptr);
}

// The kind passed here is a shared variable rather than a local, so a field that changed it would
// change it for other fields as well. Being negative, it is left alone by typing.
TEST_F(EditFieldTest, TheMaskChooserJoinsItsMasks) {
    g_ChooserAnswer = "*.DOC";
    EditField* field = Field("*.*", kEnterToWindow, &BrowseKindMaskList);
    EXPECT_EQ(field->GetShownIcon(), 9065);
    EXPECT_EQ(window->BrowseEditById(kFieldId), 1);
    // The two masks are joined by text 157, the same separator that a dropped file list gets.
    EXPECT_EQ(TextOf(*field), std::string("*.DOC") + GetText(157).CStr() + "*.TXT");
    PressKey('x');
    EXPECT_EQ(BrowseKindMaskList, -9065) << "the browse kinds never change";
}

// A single file brings its own kind in the last member of the drag item. The list passes 0 there,
// and the field still ends up with the file list kind.
TEST_F(EditFieldTest, DroppedFilesBecomeTheTextAndKind) {
    int32_t kind = kPathIsDirectory;
    Field("", kEnterToWindow, &kind);
    AutoString path(Text("C:\\A.TXT"));
    window->DropIntoEditById(kFieldId, DragItem{&path.Get(), 0, 0, kDragFile, kFieldId, kPathIsFile});
    AutoString shown(window->GetEditTextById(kFieldId));
    EXPECT_STREQ(shown.CStr(), "C:\\A.TXT");
    EXPECT_EQ(kind, kPathIsFile);
    CountedList* list = NewCountedList();
    list->InsertAt(NewStringFromCStr("A"), 0);
    list->InsertAt(NewStringFromCStr("B"), 1);
    window->DropIntoEditById(kFieldId, DragItem{list, 0, 0, kDragFileList, kFieldId, 0});
    shown.Reset(window->GetEditTextById(kFieldId));
    EXPECT_EQ(std::string(shown.CStr()), std::string("A") + GetText(157).CStr() + "B");
    EXPECT_EQ(kind, kPathIsFileList);
    // The drop only read the list, so it is still the test's to delete.
    DeleteStringList(list);
}

// Every key and mouse path, with handlers that leave the loop to the field
// and handlers that release it themselves.
TEST_F(EditFieldTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    // Besides the editing keys, the list has a plain letter, the highest single-byte character,
    // Escape and a function key, so that keys the field does not act on are checked as well.
    const int32_t keys[] = {kKeyEnter,       kKeyBackspace,   kKeyTab,       kKeyShiftTab,    kKeyUp,
                            kKeyDown,        kKeyAltBackspace, kKeyCtrlZ,    kKeyDelete,      kKeyShiftDelete,
                            kKeyCtrlX,       kKeyCtrlDelete,  kKeyShiftInsert, kKeyCtrlV,     kKeyCtrlInsert,
                            kKeyCtrlC,       kKeyLeft,        kKeyShiftLeft, kKeyCtrlLeft,    kKeyShiftCtrlLeft,
                            kKeyRight,       kKeyShiftRight,  kKeyCtrlRight, kKeyShiftCtrlRight, kKeyHome,
                            kKeyShiftHome,   kKeyEnd,         kKeyShiftEnd,  kKeyCtrlY,       kKeyCtrlS,
                            kKeyCtrlEnter,   kKeyCtrlG,       kKeyAltF10,    kKeyApps,        kKeyShiftF10,
                            'a',             255,             kKeyEscape,    kKeyF1 + 7};
    PutTextOnClipboard("clip");
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        for (int32_t key : keys) {
            // The menu keys with every choice, the others once.
            const bool menu = key == kKeyApps || key == kKeyShiftF10;
            // An ordinary key starts at 5 and so runs once. A menu key runs seven times, from -1
            // for no choice up to 5 for select all.
            for (int32_t menuAnswer = menu ? -1 : 5; menuAnswer <= 5; ++menuAnswer) {
                g_MenuAnswer = menuAnswer;
                int32_t kind = kPathIsFile;
                // Enter is kept so that it takes the field's own path, and the kind makes the
                // browse keys reach the chooser, which is cancelled because no answer is set.
                EditField* field = Field("some text", kEnterKept, &kind);
                // Selects "some", which gives the cut, copy and delete keys something to work on.
                Place(field, 4, 0, 4);
                g_InputTaskFaults = 0;
                PressKey(key);
                EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key << " menu " << menuAnswer << " handler "
                                                << handlerReleases;
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
        }
        // A click, a double click, a drag and a right click. The drag goes to 300 and then to 0,
        // past both ends of a field that lies between 10 and 210.
        const std::vector<std::vector<Placed>> presses = {
            {{0, kLP, 40, 20}, {2, kLR, 40, 20}},
            {{0, kLP, 40, 20}, {1, kLR, 40, 20}, {2, kLP, 40, 20}, {3, kLR, 40, 20}},
            {{0, kLP, 40, 20}, {3, kLM, 300, 20}, {5, kLM, 0, 20}, {8, kLR, 0, 20}},
            {{0, kRP, 40, 20}, {2, kRR, 40, 20}},
        };
        for (const auto& press : presses) {
            Field("some text");
            g_InputTaskFaults = 0;
            Play(press);
            EXPECT_EQ(g_InputTaskFaults, 0) << "press of " << press.size() << " events, handler "
                                            << handlerReleases;
            window->Relayout();
        }
    }
}

}  // namespace

namespace {

// Masking affects what leaves the field, not the text itself: typing works, while copy and cut do
// nothing and are greyed in the menu.
TEST_F(EditFieldTest, AMaskedFieldKeepsItsTextButGivesNoneToTheClipboard) {
    EditField* field = Field("pass");
    field->SetMasked('*');
    PressKey('w');
    EXPECT_EQ(TextOf(*field), "passw") << "typing works as in any field";
    // A known text is put there first, so that an unchanged clipboard can be told from one that
    // was emptied or overwritten.
    PutTextOnClipboard("before");
    Place(field, 5, 0, 5);
    PressKey(kKeyCtrlC);
    PressKey(kKeyShiftDelete);
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(TextOf(*field), "passw") << "a cut takes nothing out";
    AutoString menu(EditMenuText(field->Model(), true, field->IsMasked()));
    const std::string greyed = GetText(527).CStr();
    // The grey mark must stand directly before the entry's text, so finding the two joined shows
    // that this very entry is greyed.
    EXPECT_NE(std::string(menu.CStr()).find(greyed + GetText(1848).CStr()), std::string::npos) << "cut greyed";
    EXPECT_NE(std::string(menu.CStr()).find(greyed + GetText(1849).CStr()), std::string::npos) << "copy greyed";
    EXPECT_TRUE(questions.textIds.empty()) << "no failure is reported for the refused copy";
    // Zero turns masking off. The refused copy and cut left the selection from 0 to 5 in place, so
    // the next copy takes the whole text without another Place.
    field->SetMasked(0);
    PressKey(kKeyCtrlC);
    EXPECT_EQ(ClipboardText(), "passw") << "unmasked, the text copies again";
}

}  // namespace
