// The text editor window on a real display: keys through the key table
// (each releasing the input loop once and ending handled), the menu bar
// built only when its state word changes, the status fields, close's
// Yes/No/Cancel loop, load errors per constructor, and a drop below the
// last line. Boxes are answered by text id through the question script.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "editor/view/editor_text_view.h"
#include "editor/window/editor_dialog_entries.h"
#include "editor/window/text_editor_window.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "ui/drawing/display_record.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"
#include "tests/support/question_script.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls/key_control.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"

namespace {

constexpr int32_t kCtrlA = 386;
// Takes capital letters only: CtrlKey('K') is 386 + 10 = 396.
constexpr int32_t CtrlKey(char letter) { return kCtrlA + letter - 'A'; }
constexpr int32_t kKeyDownCode = 332, kKeyEndCode = 340, kKeyHomeCode = 336, kKeyEscapeCode = 27;
constexpr int kTextFileLayerError = 773;
// The question script matches boxes by these text ids, so the tests do not depend on the wording.
constexpr int kTextSaveChanges = 1819, kTextCannotRead = 1779, kTextHoldsNul = 1780;
constexpr int32_t kAnswerYes = 1, kAnswerNo = 2, kAnswerCancel = 3;

// Filled by NoteAccepted, which SetUp installs as the command target, and emptied for each test;
// commands are recorded here by kind.
std::vector<int32_t> g_AcceptedKinds;
void NoteAccepted(const Command& command) { g_AcceptedKinds.push_back(command.kind); }

// These replace the file layer's watcher hooks, so no directory watcher runs during the tests.
void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}

CountedList* LineList(const std::vector<std::string>& lines) {
    auto* list = new CountedList;
    list->Init();
    for (const std::string& line : lines) list->InsertAt(NewStringFromCStr(line.c_str()), list->Count());
    return list;
}

// Uses the length the document reports, not a closing zero, so a NUL inside a line would show up
// in a comparison.
std::vector<std::string> LinesOf(const TextEditorWindow& window) {
    std::vector<std::string> lines;
    const TextLines& text = window.Document().Lines();
    for (int32_t row = 0; row < text.Count(); ++row) lines.emplace_back(text.Bytes(row), text.Length(row));
    return lines;
}

// Brings up the parts an editor window needs, sends its boxes to the question script and offers
// helpers to open windows and send them events. Tests keep window ids rather than pointers,
// because an event can delete the window.
class EditorWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
        ComputeDialogMetrics();
        // The hooks must be in place before InitFileSystemLayer, so that the layer starts with
        // them.
        g_FileSystemLayerHooks.startWatcher = NoWatcher;
        g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
        InitFileSystemLayer();
        ResetEditorDialogs();
        // Kept because a test may put its own popup entry here; TearDown puts this one back.
        savedPopup_ = g_EditorPopupEntry;
        g_EditorBoxEntry = AskEditorBoxAsQuestion;
        g_AcceptedKinds.clear();
        g_CommandTargets.accepted = NoteAccepted;
        // The process id in the name keeps test processes running side by side out of each other's
        // files.
        scratch = "W:\\edtest-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(scratch.c_str(), nullptr);
    }
    void TearDown() override {
        // Windows are deleted before the file layer and the config store are shut down. The window
        // list is a ring with g_WindowList as its head, so the loop deletes the first entry until
        // the head points to itself.
        Settle();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
        Settle();
        ShutdownFileSystemLayer();
        ResetFileSystemLayerHooks();
        FreeConfigStore();
        WindowTest::TearDown();
        ResetCommandTargets();
        g_EditorBoxEntry = ShowEditorBoxInWindow;
        g_EditorPopupEntry = savedPopup_;
    }

    // Replaces any earlier file of that name. Inside this class the name hides the Windows
    // function, which is why the call below needs the leading ::.
    std::string WriteFile(const char* name, const std::string& bytes) {
        const std::string path = scratch + "\\" + name;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    }

    // Null once the window is gone, which is how the tests check that it closed.
    static TextEditorWindow* Find(WindowSerialId id) { return static_cast<TextEditorWindow*>(FindWindowBySerial(id)); }

    static WindowSerialId OpenOnLines(const std::vector<std::string>& lines) {
        const WindowSerialId id = (new TextEditorWindow(LineList(lines), SharedEmptyText(), kIconDialog))->GetId();
        Settle();
        return id;
    }
    static WindowSerialId OpenOnFile(const std::string& path) {
        AutoString name(RcString{});
        name->InitCStr(path.c_str());
        const int32_t before = WindowCount();
        OpenTextEditor(name, SharedEmptyText(), kIconDialog);
        Settle();
        // A new window is linked at the end of the list. Without the count check, an open that
        // left no window would answer the id of an older one.
        return WindowCount() > before ? g_WindowList.prev->window->GetId() : kNoWindow;
    }
    static int32_t WindowCount() {
        int32_t count = 0;
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++count;
        return count;
    }

    // An event as the input loop hands it over: with the window locked.
    // Answers the task error the handler left.
    static int32_t Send(WindowSerialId id, const ControlEvent& event) {
        WindowBase* window = LockWindowBySerial(id);
        EXPECT_NE(window, nullptr);
        if (!window) return -1;
        // Clears what earlier work left, so the error taken below comes from this handler alone.
        SetTaskError(0);
        window->OnEvent(event);
        const int32_t error = TakeTaskError(1);
        // The handler may have deleted the window. The old pointer is only compared here, not
        // followed, and the unlock is skipped when the id no longer leads to the same window.
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
        return error;
    }
    static int32_t Key(WindowSerialId id, int32_t key) {
        // A key arrives as an event of the text view whose code is kKeyEventCode plus the key.
        return Send(id, ControlEvent{0, 0, kEditorViewId, kKeyEventCode + key});
    }
    static void Keys(WindowSerialId id, const std::vector<int32_t>& keys) {
        for (int32_t key : keys) Key(id, key);
    }
    static int32_t Menu(WindowSerialId id, int32_t menuId) { return Send(id, ControlEvent{menuId, 0, kEventMenuCommand, 0}); }

    std::string scratch;
    int32_t (*savedPopup_)(const RcString&) = nullptr;
};

TEST_F(EditorWindowTest, KeysEditAndMarkThroughTheTableEachReleasingTheLoopOnce) {
    const WindowSerialId id = OpenOnLines({"hello"});
    ASSERT_NE(Find(id), nullptr);
    EXPECT_TRUE(Find(id)->Document().Modified()) << "lines handed over start modified";
    const struct Step {
        const char* name;
        std::vector<int32_t> keys;
        std::vector<std::string> lines;
        // The steps build on each other in one window. Typing b before the marked block moves it
        // from columns 0-6 to 1-7. In that step Home has already used up the Ctrl+K, so b is typed
        // instead of marking a start.
        TextPosition caret, selectionStart, selectionEnd;
    } steps[] = {
        {"End then a character", {kKeyEndCode, '!'}, {"hello!"}, {6, 0}, {6, 0}, {6, 0}},
        {"Home, Ctrl+K b marks the start", {kKeyHomeCode, CtrlKey('K'), 'b'}, {"hello!"}, {0, 0}, {0, 0}, {6, 0}},
        {"End, Ctrl+K Ctrl+K marks the end", {kKeyEndCode, CtrlKey('K'), CtrlKey('K')}, {"hello!"}, {6, 0}, {0, 0},
         {6, 0}},
        {"a cursor key after Ctrl+K moves and clears the prefix", {CtrlKey('K'), kKeyHomeCode, 'b'}, {"bhello!"},
         {1, 0}, {1, 0}, {7, 0}},
        {"Enter splits the line", {kKeyEndCode, 13, 'x'}, {"bhello!", "x"}, {1, 1}, {1, 0}, {7, 0}},
        {"Ctrl+Y deletes the line", {CtrlKey('Y')}, {"bhello!"}, {0, 0}, {1, 0}, {7, 0}},
    };
    for (const Step& step : steps) {
        for (int32_t key : step.keys) {
            // Held as the loop holds it while a key task runs.
            g_InputLoopLock.Lock();
            EXPECT_EQ(Key(id, key), kErrHandled) << step.name << " key " << key;
            // The lock was taken once, so a count of 0 means the handler released it.
            EXPECT_EQ(g_InputLoopLock.count, 0) << step.name << " key " << key << ": the loop is released";
            // Only after a failure: drops the leftover lock so that the next key starts from the
            // same count.
            if (g_InputLoopLock.count) g_InputLoopLock.Unlock();
        }
        // Looked up again after the keys, since any of them could have closed the window.
        const TextEditorWindow* window = Find(id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(LinesOf(*window), step.lines) << step.name;
        EXPECT_EQ(window->Document().Caret(), step.caret) << step.name;
        // Without a marked block the positions in the table are not compared.
        if (window->Document().SelectionExists()) {
            EXPECT_EQ(window->Document().SelectionStart(), step.selectionStart) << step.name;
            EXPECT_EQ(window->Document().SelectionEnd(), step.selectionEnd) << step.name;
        }
    }
}

TEST_F(EditorWindowTest, TheMenuBarIsBuiltOnlyWhenItsStateWordChanges) {
    const WindowSerialId id = OpenOnLines({"abc"});
    ASSERT_NE(Find(id), nullptr);
    // Opening the window may build the bar too, so the test counts from here.
    const int32_t start = Find(id)->MenuBarBuilds();
    Key(id, 'x');
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 1) << "undo became possible";
    Key(id, 'y');
    Key(id, 'z');
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 1) << "typing in an unchanged state";
    EXPECT_EQ(Key(id, CtrlKey('Z')), kErrHandled);
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 2) << "redo became possible";
    EXPECT_EQ(Menu(id, 901), kErrHandled);
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 3) << "persistent blocks on";
    EXPECT_TRUE(Find(id)->Document().PersistentBlocks());
    EXPECT_EQ(Menu(id, 40801), kErrHandled);
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 3) << "name form 1 is the default already";
    EXPECT_EQ(Menu(id, 50801), kErrHandled);
    EXPECT_EQ(Find(id)->MenuBarBuilds(), start + 4);
    // Only the bits under 0x300 are compared, so other options in the word do not matter.
    EXPECT_EQ(Find(id)->OptionWord() & 0x300u, 0x200u);
}

TEST_F(EditorWindowTest, TheStatusLineShowsLineColumnModifiedAndCharacterSet) {
    const WindowSerialId id = OpenOnLines({"abc", "defg"});
    ASSERT_NE(Find(id), nullptr);
    EditorStatusCache shown = Find(id)->StatusShown();
    EXPECT_EQ(shown.line, 1);
    EXPECT_EQ(shown.column, 1);
    EXPECT_EQ(shown.modified, 1);
    EXPECT_EQ(shown.ansi, 1);
    Keys(id, {kKeyDownCode, kKeyEndCode});
    shown = Find(id)->StatusShown();
    EXPECT_EQ(shown.line, 2);
    EXPECT_EQ(shown.column, 5);
    EXPECT_EQ(Menu(id, 701), kErrHandled);
    EXPECT_EQ(Find(id)->StatusShown().ansi, 0) << "the character set command switches to OEM";
}

TEST_F(EditorWindowTest, CloseAsksWhileModifiedUntilYesSavesOrNoOrCancel) {
    const WindowSerialId id = OpenOnLines({"text"});
    // Answers are queued before the key is sent, because the box opens and is answered while the
    // key is being handled.
    Questions().Expect(QuestionKind::Confirm, kTextSaveChanges, kAnswerCancel);
    EXPECT_EQ(Key(id, kKeyEscapeCode), kErrHandled);
    EXPECT_NE(Find(id), nullptr) << "Cancel keeps the window";
    // Yes asks for a name, which is cancelled: still modified, asked again.
    Questions().Expect(QuestionKind::Confirm, kTextSaveChanges, kAnswerYes);
    Questions().Expect(QuestionKind::Confirm, kTextSaveChanges, kAnswerNo);
    // A close that goes through ends in kErrCancelled; one that was called off ends in
    // kErrHandled, like other keys.
    EXPECT_EQ(Key(id, kKeyEscapeCode), kErrCancelled);
    EXPECT_EQ(Find(id), nullptr) << "No closes without saving";
}

TEST_F(EditorWindowTest, SaveAsWritesTheLinesWithCrLfAndClearsModified) {
    const WindowSerialId id = OpenOnLines({"one", "two"});
    // Static because the lambda below captures nothing and still has to reach the path.
    static std::string target;
    target = scratch + "\\saved.txt";
    // Removes a file from an earlier run, so the bytes read back can only come from this save.
    DeleteFileA(target.c_str());
    g_EditorDialogs.fileName = [](WindowBase*, int32_t, int32_t, RcString* path, int32_t*) {
        path->AssignCStr(target.c_str());
        return kEditorDialogOk;
    };
    EXPECT_EQ(Menu(id, 401), kErrHandled);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_FALSE(Find(id)->Document().Modified());
    EXPECT_EQ(std::string(Find(id)->GetTitle().CStr()), target);
    HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[32] = {};
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    // The last line is not empty, so no line end follows it.
    EXPECT_EQ(std::string(bytes, read), "one\r\ntwo");
    // No question is queued here: a saved text has to close without a box.
    EXPECT_EQ(Key(id, kKeyEscapeCode), kErrCancelled) << "nothing to ask once saved";
}

TEST_F(EditorWindowTest, LoadErrorsOfTheOpeningConstructor) {
    // Written before the directory is first listed.
    const std::string nulFile = WriteFile("zero.bin", std::string("ab\0cd", 5));
    // The file layer names the missing file first, then the editor says it
    // starts empty.
    Questions().Expect(QuestionKind::Message, kTextFileLayerError, 1);
    Questions().Expect(QuestionKind::Confirm, kTextCannotRead, 1);
    // The editor gives up the name of the missing file: it is not modified, has the title for a
    // text without a path, and keeps only the directory as its file name.
    const WindowSerialId missing = OpenOnFile(scratch + "\\missing.txt");
    ASSERT_NE(Find(missing), nullptr) << "the window stays with an empty text";
    EXPECT_EQ(LinesOf(*Find(missing)), std::vector<std::string>{""});
    EXPECT_FALSE(Find(missing)->Document().Modified());
    EXPECT_EQ(std::string(Find(missing)->GetTitle().CStr()), GetText(kTextNoPathTitle).CStr());
    EXPECT_EQ(std::string(Find(missing)->FileName().CStr()), scratch + "\\");

    Questions().Expect(QuestionKind::Confirm, kTextHoldsNul, kAnswerNo);
    const WindowSerialId kept = OpenOnFile(nulFile);
    ASSERT_NE(Find(kept), nullptr) << "No keeps the empty editor";
    EXPECT_EQ(LinesOf(*Find(kept)), std::vector<std::string>{""});

    Questions().Expect(QuestionKind::Confirm, kTextHoldsNul, kAnswerYes);
    // Two editors from the earlier parts are still open, so the test compares counts instead of
    // expecting an empty list.
    const int32_t before = WindowCount();
    AutoString name(RcString{});
    name->InitCStr(nulFile.c_str());
    OpenTextEditor(name, SharedEmptyText(), kIconDialog);
    Settle();
    EXPECT_EQ(WindowCount(), before) << "Yes deletes the editor";
    // The list is emptied in SetUp, so this also shows that the two earlier openings ran no
    // command.
    EXPECT_EQ(g_AcceptedKinds, std::vector<int32_t>{29}) << "and views the file";
}

TEST_F(EditorWindowTest, AFileLoadsWithItsLineEndsAndNotModified) {
    const std::string path = WriteFile("three.txt", "a\r\nb\nc\r");
    const WindowSerialId id = OpenOnFile(path);
    ASSERT_NE(Find(id), nullptr);
    // CR LF, LF and CR each end a line. The closing CR leaves an empty fourth line, which lets a
    // save write a line end there again.
    EXPECT_EQ(LinesOf(*Find(id)), (std::vector<std::string>{"a", "b", "c", ""}));
    EXPECT_FALSE(Find(id)->Document().Modified());
    EXPECT_EQ(std::string(Find(id)->GetTitle().CStr()), path);
}

TEST_F(EditorWindowTest, AFileDroppedBelowANonEmptyLastLineGoesOnALineOfItsOwn) {
    const WindowSerialId id = OpenOnLines({"abc"});
    TextEditorWindow* window = Find(id);
    ASSERT_NE(window, nullptr);
    DragItem item = {};
    item.data = NewStringFromCStr("C:\\DIR\\FILE.TXT");
    item.kind = kDragFile;
    item.target = 1;
    item.x = 10;
    // Far below the only line. The dropped name must not be appended to "abc": it gets a row of
    // its own, followed by an empty one.
    item.y = 2000;
    // OnDrop is called directly, so the test takes the window lock itself, as Send does for
    // events.
    ASSERT_EQ(window, LockWindowBySerial(id));
    window->OnDrop(&item);
    UnlockWindowBySerial(id);
    EXPECT_EQ(LinesOf(*window), (std::vector<std::string>{"abc", "C:\\DIR\\FILE.TXT", ""}));
    // The drop copies the text into the document; the string still belongs to the test.
    DeleteString(static_cast<RcString*>(item.data));
}

// The text records of the window's own pane, by their text.
struct ShownText {
    std::string text;
    int32_t left, right;
};
// Leaves out records of other panes and of other kinds, so only text that the window draws itself
// is found.
std::vector<ShownText> PaneTexts(WindowBase* window) {
    std::vector<ShownText> texts;
    DisplayList& list = window->GetDisplayList();
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) {
        if (r->kind == kDisplayText && r->pane == kPaneWindow && r->Text())
            texts.push_back({r->Text()->CStr(), r->left, r->right});
    }
    return texts;
}

std::vector<std::string> g_PopupTexts;
int32_t g_PopupAnswer = -1;
// Takes the place of the popup: notes the lines offered and answers with g_PopupAnswer, which a
// test sets before it sends the click.
int32_t RecordPopup(const RcString& lines) {
    g_PopupTexts.push_back(lines.CStr());
    return g_PopupAnswer;
}

TEST_F(EditorWindowTest, ALineNumberAboveSixDigitsPushesTheColumnLabelAside) {
    // A million empty lines and one more put the last line at row 1000000, shown as 1000001, the
    // seven digits this test needs.
    std::vector<std::string> lines(1000000);
    lines.push_back("last");
    const WindowSerialId id = OpenOnLines(lines);
    ASSERT_NE(Find(id), nullptr);
    Key(id, 341);  // Ctrl+End
    EXPECT_EQ(Find(id)->StatusShown().line, 1000001);
    // -1 means not found; the two ASSERT_GE checks keep a missing text from passing the
    // comparison.
    int32_t numberRight = -1, labelLeft = -1;
    for (const ShownText& shown : PaneTexts(Find(id))) {
        if (shown.text == "1000001") numberRight = shown.right;
        if (shown.text == GetText(1809).CStr()) labelLeft = shown.left;
    }
    ASSERT_GE(numberRight, 0) << "the line number is drawn";
    ASSERT_GE(labelLeft, 0) << "the column label is drawn";
    EXPECT_LT(numberRight, labelLeft) << "the number ends before the column label";
}

TEST_F(EditorWindowTest, ARightClickAtTheSelectionEndOpensTheWindowPopupAndMovesTheCaret) {
    g_EditorPopupEntry = RecordPopup;
    g_PopupTexts.clear();
    const WindowSerialId id = OpenOnLines({"abcdef", "ghi"});
    // Marks columns 0 to 6 of the first line, with the end at {6, 0}.
    Keys(id, {CtrlKey('K'), 'b', kKeyEndCode, CtrlKey('K'), 'k'});
    ASSERT_TRUE(Find(id)->Document().SelectionExists());
    constexpr int32_t kRightClickCode = 8;
    g_PopupAnswer = -1;
    Send(id, ControlEvent{2, 0, kEditorViewId, kRightClickCode});
    ASSERT_EQ(g_PopupTexts.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the first entry of the
    // popup.
    EXPECT_EQ(g_PopupTexts[0].rfind(GetText(1802).CStr(), 0), 0u) << "inside: the selection popup";
    // The end of a selection lies just outside it: column 2 counts as inside, column 6 does not.
    Send(id, ControlEvent{6, 0, kEditorViewId, kRightClickCode});
    ASSERT_EQ(g_PopupTexts.size(), 2u);
    EXPECT_EQ(g_PopupTexts[1].rfind(GetText(1805).CStr(), 0), 0u) << "at the end: the window popup";
    EXPECT_EQ(Find(id)->Document().Caret(), (TextPosition{6, 0}));
    // Item 12 of the window popup closes; the text is modified, so it asks.
    g_PopupAnswer = 12;
    Questions().Expect(QuestionKind::Confirm, kTextSaveChanges, kAnswerNo);
    // The close happens inside this event, so Send finds the window gone and must not unlock it.
    Send(id, ControlEvent{1, 1, kEditorViewId, kRightClickCode});
    EXPECT_EQ(Find(id), nullptr);
}

TEST_F(EditorWindowTest, TheRestoringConstructorReportsAnUnreadableFileInAnErrorBox) {
    const std::string section = "Editor restore test";
    AutoString name(RcString{});
    name->InitCStr(section.c_str());
    CreateConfigSection(name);
    AutoString key(RcString{});
    key->InitCStr("File");
    AutoString value(RcString{});
    value->InitCStr((scratch + "\\gone.txt").c_str());
    // The entry names come from the text table, so the section is written under the same names the
    // window reads.
    WriteConfigString(name, GetText(1699), value);
    WriteConfigInt(name, GetText(455), 400);
    WriteConfigInt(name, GetText(456), 300);
    WriteConfigInt(name, GetText(1795), 4);
    WriteConfigInt(name, GetText(60), 290);
    Questions().Expect(QuestionKind::Message, kTextFileLayerError, 1);
    // This box is a Message, where the opening constructor asks with a Confirm: a restored window
    // stays without a choice.
    Questions().Expect(QuestionKind::Message, kTextCannotRead, 1);
    const int32_t before = WindowCount();
    RestoreTextEditorWindow(name, 100, 100, false, kIconDialog, -1);
    Settle();
    ASSERT_EQ(WindowCount(), before + 1) << "the window stays";
    TextEditorWindow* window = static_cast<TextEditorWindow*>(g_WindowList.prev->window);
    EXPECT_EQ(window->TabWidth(), 4);
    // The full path is kept although the file could not be read, while the opening constructor
    // keeps only the directory.
    EXPECT_EQ(std::string(window->FileName().CStr()), scratch + "\\gone.txt");
}

}  // namespace
