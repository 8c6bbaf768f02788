// The editor's dialogs driven by their events as the input loop hands them
// over, each run in a task of its own as the editor window runs it: the
// find dialog's option bits and history, the tab-width picker, the number
// entry's refusal, and the file-name dialog's kinds on a real listing.
#include "tests/menus/dialog_test_support.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/dialogs/command_property_editor.h"
#include "app/startup/start_entries.h"
#include "editor/dialogs/editor_dialogs.h"
#include "editor/dialogs/file_name_dialog.h"
#include "editor/dialogs/find_history.h"
#include "editor/dialogs/find_replace_dialog.h"
#include "editor/dialogs/number_dialogs.h"
#include "editor/text/find_matcher.h"
#include "foundation/memory/memory_layout.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/text_table.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/windows/file_window_environment.h"
#include "ui/controls/check_box.h"
#include "ui/fields/edit_field.h"
#include "ui/lists/scroll_bar.h"
#include "ui/startup/screen_metrics.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_dialogs_install.h"

namespace {

// The five find options together make 31, so 32 is the first bit that none of them uses.
constexpr int32_t kOtherCallerBit = 32;
const char kFindCaption[] = "Find in test";
const char kReplaceCaption[] = "Replace in test";
const char kNumberCaption[] = "Go to line";
const char kFileCaption[] = "Name a test file";

// One run of a dialog in its own task and what the caller got back.
struct DialogRun {
    // Each task sets this last, when the results are in place. The run usually lives on the test's
    // stack, so a test has to see it set before it lets the run go out of scope.
    bool done = false;
    // find and replace
    bool replace = false;
    int32_t options = 0;
    FindReplaceAnswer find = {};
    // These texts differ from whatever the tests type, so a string the dialog left alone can be
    // told from one it wrote.
    std::string search = "caller's search", replacement = "caller's replacement";
    // numbers
    int32_t value = 0;
    bool okOnly = false;
    PickedNumber picked = {};
    int32_t minimum = 0, maximum = 0;
    std::string text;
    EnteredNumber entered = {};
    // file names
    int32_t kind = 0;
    std::string path;
    int32_t tabWidth = 0, format = 0;
    FileNameAnswer named = {};
};

void FindTask(void* argument) {
    DialogRun& run = *static_cast<DialogRun*>(argument);
    RcString search, replacement;
    search.InitCStr(run.search.c_str());
    replacement.InitCStr(run.replacement.c_str());
    // A null replacement pointer chooses the plain find; run.replacement then comes back as it
    // went in.
    run.find = AskFindReplace(nullptr, Text(run.replace ? kReplaceCaption : kFindCaption), run.options, &search,
                              run.replace ? &replacement : nullptr);
    // The strings are copied back after a cancel as well, which lets the tests check that a
    // cancelled dialog did not write to them.
    run.search = Str(search);
    run.replacement = Str(replacement);
    search.Release();
    replacement.Release();
    run.done = true;
}

void PickerTask(void* argument) {
    DialogRun& run = *static_cast<DialogRun*>(argument);
    // The value goes in as the current width. The answer carries a value of its own, so run.value
    // stays as the test set it.
    run.picked = AskTabWidth(nullptr, run.value, run.okOnly);
    run.done = true;
}

void EntryTask(void* argument) {
    DialogRun& run = *static_cast<DialogRun*>(argument);
    RcString text;
    text.InitCStr(run.text.c_str());
    // The text works both ways: it presets the field, and on OK it takes what was typed.
    run.entered = AskNumberInRange(nullptr, run.minimum, run.maximum, &text, Text("Line"), Text(kNumberCaption));
    run.text = Str(text);
    text.Release();
    run.done = true;
}

void FileNameTask(void* argument) {
    DialogRun& run = *static_cast<DialogRun*>(argument);
    RcString path;
    path.InitCStr(run.path.c_str());
    // Only the path is changed in place. The tab width and the format go in by value and come back
    // in the answer, so the inputs can still be compared afterwards.
    run.named = AskFileName(nullptr, run.kind, Text(kFileCaption), &path, run.tabWidth, run.format);
    run.path = Str(path);
    path.Release();
    run.done = true;
}

// A picture of a window as the screen shows it, kept in the build folder
// (test-scratch/editor-dialogs-test/NAME.bmp) to look at after a run.
void KeepPicture(WindowBase* window, const std::string& name) {
    const std::string folder = "W:\\test-scratch\\editor-dialogs-test";
    // CreateDirectory makes one level at a time, so the parent comes first. A folder that exists
    // already makes the call fail, which does no harm here.
    CreateDirectoryA("W:\\test-scratch", nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // RDW_UPDATENOW has the window painted before the call returns; without it the copy from the
    // screen could show old contents.
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT frame;
    GetWindowRect(window->GetHandle(), &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // A positive height makes the bitmap bottom-up, which is the row order of a BMP file, so the
    // bits can be written out as they are.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch. They have to be finished before the bits are
    // read directly from memory.
    GdiFlush();
    // Rows of a bitmap are padded to a multiple of four bytes: a width of 101 gives 303 bytes of
    // pixels and a row of 304.
    const DWORD rowBytes = DWORD((width * 3 + 3) & ~3), size = rowBytes * DWORD(height);
    BITMAPFILEHEADER header = {0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                               DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    // A file that cannot be opened is passed over, since no test result depends on the picture.
    if (FILE* file = fopen((folder + "\\" + name + ".bmp").c_str(), "wb")) {
        fwrite(&header, sizeof header, 1, file);
        fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file);
        fwrite(bits, 1, size, file);
        fclose(file);
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. The bits belong to the bitmap and must have been written by now.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

class EditorDialogsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The sliders take their height from the system's scroll bars.
        ReadScreenMetrics();
        ComputeDialogMetrics();
        // Every test starts with an empty search text and no replacement. Tests that depend on the
        // option bits set LastFindOptions themselves.
        InitFindReplaceHistory();
    }
    void TearDown() override {
        DialogTest::TearDown();
        FreeFindReplaceHistory();
    }

    // Starts the task and returns the dialog of the title once it waits.
    WindowBase* Open(void (*task)(void*), DialogRun* run, const std::string& title) {
        // The wait also ends when the task finishes without showing a window. The result is then
        // null, so callers assert on it before they use the dialog.
        CreateTask(task, run, kTaskOrdinary);
        WindowBase* dialog = nullptr;
        EXPECT_TRUE(SettleUntil([&] { return run->done || (dialog = WindowTitled(title)) != nullptr; }));
        return dialog;
    }
    // The box is changed first, and the event that follows carries its new state. A failed ASSERT
    // leaves only this helper, not the test that called it.
    static void Toggle(WindowBase* dialog, int32_t id) {
        auto* box = static_cast<CheckBox*>(dialog->FindControlById(id));
        ASSERT_NE(nullptr, box) << id;
        box->SetChecked(!box->GetChecked());
        Send(dialog, ControlEvent{0, 0, id, box->GetChecked()});
    }
    // The bar is moved first and the dialog is then told with a final scroll event, as at the end
    // of a drag.
    static void Scroll(WindowBase* dialog, int32_t id, int32_t position) {
        dialog->SetScrollPositionById(id, position, 0);
        Send(dialog, ControlEvent{position, 0, id, kScrollFinal});
    }
    // A missing bar gives -1, which cannot be taken for a bar standing at 0.
    static int32_t BarPosition(WindowBase* dialog, int32_t id) {
        auto* bar = static_cast<ScrollBar*>(dialog->FindControlById(id));
        return bar ? bar->GetHorizontalPosition() : -1;
    }
    static std::string Field(WindowBase* dialog, int32_t id) { return Str(AutoString(dialog->GetEditTextById(id))); }
    // Gives 0 or 1 for a box and -1 for a control the dialog does not have, so one comparison
    // covers both presence and state.
    static std::vector<int32_t> Checks(WindowBase* dialog, std::initializer_list<int32_t> ids) {
        std::vector<int32_t> checks;
        for (int32_t id : ids) checks.push_back(dialog->FindControlById(id) ? dialog->GetCheckById(id) : -1);
        return checks;
    }
};

// A plain find takes confirm and replace-all from the caller and the other three bits from its
// boxes. In the second case the last options hold confirm, replace-all and whole words; the caller
// gave 0, so only whole words and the toggled backwards bit come out. In replace mode all five
// bits come from the boxes and the caller's are not used.
TEST_F(EditorDialogsTest, FindModeKeepsOnlyTheCallersConfirmAndReplaceAllBitsAndReplaceModeSetsAll) {
    const struct {
        bool replace;
        int32_t callerOptions;
        int32_t lastOptions;
        // These boxes are flipped from the state the history gave them. In the fifth case
        // replace-all starts on and goes off, case-sensitive goes on, and confirm stays on
        // untouched.
        std::vector<int32_t> toggled;
        int32_t expected;
    } cases[] = {
        // The boxes start from the last options, not from the caller's.
        {false, kOtherCallerBit | kFindConfirmEach | kFindReplaceAll | kFindBackwards, kFindCaseSensitive, {},
         kFindConfirmEach | kFindReplaceAll | kFindCaseSensitive},
        {false, 0, kFindConfirmEach | kFindReplaceAll | kFindWholeWords, {kBackwardsBox},
         kFindWholeWords | kFindBackwards},
        {false, kFindCaseSensitive | kFindWholeWords, 0, {kCaseSensitiveBox}, kFindCaseSensitive},
        {true, kOtherCallerBit | kFindReplaceAll | kFindConfirmEach, kFindBackwards, {kWholeWordsBox},
         kFindBackwards | kFindWholeWords},
        {true, 0, kFindConfirmEach | kFindReplaceAll, {kReplaceAllBox, kCaseSensitiveBox},
         kFindConfirmEach | kFindCaseSensitive},
        {true, 0, 0, {kReplaceAllBox, kConfirmEachBox, kCaseSensitiveBox, kWholeWordsBox, kBackwardsBox}, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.replace ? "replace " : "find ") << c.callerOptions << " last "
                                        << c.lastOptions);
        // Setting the history directly gives the boxes their starting state without an earlier
        // dialog run.
        LastFindOptions = c.lastOptions;
        DialogRun run;
        run.replace = c.replace;
        run.options = c.callerOptions;
        WindowBase* dialog = Open(FindTask, &run, c.replace ? kReplaceCaption : kFindCaption);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.replace, dialog->FindControlById(kReplaceTextField) != nullptr);
        for (int32_t id : c.toggled) Toggle(dialog, id);
        Type(dialog, kFindTextField, "needle");
        if (c.replace) Type(dialog, kReplaceTextField, "thread");
        Click(dialog, kFindOkButton);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(kFindDialogOk, run.find.result);
        EXPECT_EQ(c.expected, run.find.options);
        // The caller and the history get the same bits, so the next dialog starts from what was
        // confirmed here.
        EXPECT_EQ(c.expected, LastFindOptions);
        EXPECT_EQ("needle", run.search);
        EXPECT_EQ("needle", Str(*LastFindText));
        if (c.replace) {
            EXPECT_EQ("thread", run.replacement);
            ASSERT_NE(nullptr, LastReplaceText);
            EXPECT_EQ("thread", Str(*LastReplaceText));
        } else {
            EXPECT_EQ(nullptr, LastReplaceText) << "a plain find forgets the replacement";
            EXPECT_EQ("caller's replacement", run.replacement);
        }
    }
}

TEST_F(EditorDialogsTest, BoxesAndFieldsStartFromTheHistoryAndAPlainFindEmptiesTheNextReplacement) {
    // A replace leaves its texts behind for the next dialog.
    LastFindOptions = kFindConfirmEach | kFindWholeWords;
    // The three runs build on each other through the history, so their order matters.
    DialogRun first;
    first.replace = true;
    WindowBase* dialog = Open(FindTask, &first, kReplaceCaption);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("", Field(dialog, kFindTextField));
    EXPECT_EQ("", Field(dialog, kReplaceTextField)) << "no replacement remembered yet";
    // The list follows the order of the ids below: confirm and whole words are on, the other three
    // off.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1, 0}),
              Checks(dialog, {kReplaceAllBox, kConfirmEachBox, kCaseSensitiveBox, kWholeWordsBox, kBackwardsBox}));
    Type(dialog, kFindTextField, "cat");
    Type(dialog, kReplaceTextField, "dog");
    Click(dialog, kFindOkButton);
    ASSERT_TRUE(first.done);

    DialogRun second;
    second.replace = true;
    dialog = Open(FindTask, &second, kReplaceCaption);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("cat", Field(dialog, kFindTextField));
    EXPECT_EQ("dog", Field(dialog, kReplaceTextField));
    // Cancelling keeps "cat", "dog" and the options in the history for the next run.
    Click(dialog, kFindCancelButton);
    ASSERT_TRUE(second.done);
    EXPECT_EQ(kFindDialogCancel, second.find.result);

    // A plain find: only the search and the three find boxes.
    DialogRun find;
    find.options = kOtherCallerBit;
    dialog = Open(FindTask, &find, kFindCaption);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("cat", Field(dialog, kFindTextField));
    // The replacement field and both replace boxes are absent and give -1. Whole words is still on
    // from the first run.
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, 0, 1, 0}),
              Checks(dialog, {kReplaceTextField, kReplaceAllBox, kConfirmEachBox, kCaseSensitiveBox, kWholeWordsBox,
                              kBackwardsBox}));
    Click(dialog, kFindOkButton);
    ASSERT_TRUE(find.done);
    // Confirm is still in the history but has no box here, and the caller did not pass it, so it
    // is missing from the result as well.
    EXPECT_EQ(kFindWholeWords, find.find.options) << "bit 32 of the caller is not kept";

    DialogRun third;
    third.replace = true;
    dialog = Open(FindTask, &third, kReplaceCaption);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("cat", Field(dialog, kFindTextField));
    EXPECT_EQ("", Field(dialog, kReplaceTextField)) << "the plain find forgot \"dog\"";
    // Closing the dialog lets the task finish while the run it writes to still exists.
    Click(dialog, kFindCancelButton);
}

TEST_F(EditorDialogsTest, CancelAndClosingLeaveTheCallersTextsOptionsAndTheHistory) {
    LastFindOptions = kFindBackwards;
    // The close request is sent the same way as the button's id, and both have to end as a cancel.
    for (int32_t closing : {int32_t(kFindCancelButton), int32_t(kEventCloseRequest)}) {
        SCOPED_TRACE(closing);
        DialogRun run;
        run.replace = true;
        // The caller's bits differ from the history's, so a mix-up of the two would show in the
        // checks below.
        run.options = kOtherCallerBit | kFindCaseSensitive;
        WindowBase* dialog = Open(FindTask, &run, kReplaceCaption);
        ASSERT_NE(nullptr, dialog);
        // One text and one box are changed before closing, so there is something that could
        // wrongly reach the caller or the history.
        Type(dialog, kFindTextField, "typed");
        Toggle(dialog, kReplaceAllBox);
        Click(dialog, closing);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(kFindDialogCancel, run.find.result);
        EXPECT_EQ(kOtherCallerBit | kFindCaseSensitive, run.find.options);
        EXPECT_EQ("caller's search", run.search);
        EXPECT_EQ("caller's replacement", run.replacement);
        EXPECT_EQ(kFindBackwards, LastFindOptions);
        EXPECT_EQ("", Str(*LastFindText));
    }
}

// The bar runs from 0 to 15 for widths 1 to 16. A width of 8 opens at 7, and moving the bar to 12
// gives 13. In the last case position 30 is held at the end of the bar, 15, and gives 16.
TEST_F(EditorDialogsTest, PickerStandsAtValueMinusOneAndGivesPositionPlusOne) {
    const struct {
        int32_t value;
        bool okOnly;
        int32_t position;  // -1: left where it opened
        int32_t closing;
        bool ok;
        int32_t result;
    } cases[] = {
        {1, false, -1, kPickerOkButton, true, 1},
        {8, false, 12, kPickerOkButton, true, 13},
        {16, false, 15, kPickerOkButton, true, 16},
        {16, false, 0, kPickerOkButton, true, 1},
        {4, false, 9, kPickerCancelButton, false, 4},
        {4, true, 2, kPickerOkButton, true, 3},
        {5, false, 30, kPickerOkButton, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.position);
        DialogRun run;
        run.value = c.value;
        run.okOnly = c.okOnly;
        WindowBase* dialog = Open(PickerTask, &run, GetText(kTextPickerTitle).CStr());
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.value - 1, BarPosition(dialog, kPickerBar));
        EXPECT_EQ(!c.okOnly, dialog->FindControlById(kPickerCancelButton) != nullptr);
        if (c.position >= 0) Scroll(dialog, kPickerBar, c.position);
        // A cancelled case compares the expected result with itself: the bar has been moved to 9
        // there, but the caller is to get its own 4 back.
        EXPECT_EQ(c.result, c.ok ? static_cast<NumberPickerDialog*>(dialog)->CurrentValue() : c.result);
        Click(dialog, c.closing);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(c.ok, run.picked.ok);
        // After a cancel the answer still holds the value that was passed in, so a caller can use
        // it without looking at ok.
        EXPECT_EQ(c.result, run.picked.value);
    }
}

TEST_F(EditorDialogsTest, NumberEntryRefusesOutsideTheRangeKeepingTheDialogAndFocusingTheField) {
    // Both ends of the range are allowed, as -5 in -5 to 5 shows, while 0 and 501 lie just outside
    // 1 to 500. Hexadecimal is taken in three forms: 0x1F is 31, $10 is 16 and 20h is 32.
    const struct {
        int32_t minimum, maximum;
        std::string typed;
        bool accepted;
        int32_t value;
        std::string message;
    } cases[] = {
        {1, 500, " 42 ", true, 42, ""},
        {1, 500, "0x1F", true, 31, ""},
        {1, 500, "$10", true, 16, ""},
        {1, 500, "20h", true, 32, ""},
        {1, 500, "501", false, 0, "Enter a whole number between 1 and 500."},
        {1, 500, "0", false, 0, "Enter a whole number between 1 and 500."},
        {1, 500, "many", false, 0, "Enter a whole number between 1 and 500."},
        // Go to offset refuses the file size itself.
        {0, 1023, "1024", false, 0, "Enter a whole number between 0 and 1023."},
        {-5, 5, "-5", true, -5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogRun run;
        run.minimum = c.minimum;
        run.maximum = c.maximum;
        run.text = "7";
        WindowBase* dialog = Open(EntryTask, &run, kNumberCaption);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ("7", Field(dialog, kEntryField)) << "the caller's text presets the field";
        // The typed text takes the place of the preset "7".
        Type(dialog, kEntryField, c.typed);
        if (!c.accepted) {
            // The message comes up during the click on OK, so its answer has to be lined up before
            // that.
            Questions().Expect(QuestionKind::Message, kTextNumberOutOfRange, 1);
            // The focus is elsewhere when OK is pressed.
            dialog->FocusControlById(kEntryOkButton);
        }
        Click(dialog, kEntryOkButton);
        if (c.accepted) {
            ASSERT_TRUE(run.done);
            EXPECT_TRUE(run.entered.ok);
            EXPECT_EQ(c.value, run.entered.value);
            // The caller gets the text as typed, less the blanks around it, and not the number
            // written anew: " 42 " comes back as "42", but "0x1F" stays "0x1F".
            std::string trimmed = c.typed;
            trimmed.erase(0, trimmed.find_first_not_of(' '));
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            EXPECT_EQ(trimmed, run.text);
            continue;
        }
        EXPECT_EQ(c.message, Questions().Recorded().back().text);
        ASSERT_FALSE(run.done) << "the dialog stays open";
        // It has to be the same window, not a new one opened after the message.
        ASSERT_EQ(dialog, WindowTitled(kNumberCaption));
        ASSERT_NE(nullptr, dialog->GetFocusControl());
        // The focus was put on the OK button before the click, so finding it on the field shows
        // that the refusal moved it there.
        EXPECT_EQ(kEntryField, dialog->GetFocusControl()->GetId());
        Click(dialog, kEntryCancelButton);
        ASSERT_TRUE(run.done);
        EXPECT_FALSE(run.entered.ok);
        // The refused text was still in the field when the dialog was cancelled, yet the caller
        // keeps its "7".
        EXPECT_EQ("7", run.text);
    }
}

// The editor window's entries as the window calls them: 1 for OK, the
// variables written on OK only.
struct EntryRun {
    int which = 0;  // 0 find, 1 replace, 2 tab width, 3 number, 4 file name
    int32_t value = 0;
    int32_t options = 0;
    std::string path;
    // Stays at -1 until the entry returns, so an entry that has not answered cannot pass for a
    // cancel, which is 0.
    int answer = -1;
    bool done = false;
};
// The entries take their caption as a text number. This one gives the title "Untitled", by which
// the test finds the window.
constexpr int kTextUntitled = 1772;
constexpr int kTextLineWord = 1773;

void WindowEntryTask(void* argument) {
    EntryRun& run = *static_cast<EntryRun*>(argument);
    RcString find, replace, path;
    find.InitCStr("f");
    replace.InitCStr("r");
    path.InitCStr(run.path.c_str());
    switch (run.which) {
    case 0:
    // Find and replace share one entry. It gets both strings in either case, and the flag alone
    // tells it which dialog to open.
    case 1: run.answer = EditorFindReplaceEntry(nullptr, run.which == 1, &find, &replace, &run.options); break;
    case 2: run.answer = EditorTabWidthEntry(nullptr, 1, 16, &run.value); break;
    case 3: run.answer = EditorNumberEntry(nullptr, kTextLineWord, kTextUntitled, 1, 100, &run.value); break;
    // Here run.value is the tab width. This is the only entry that is given the path, so for the
    // others run.path comes back unchanged.
    default: run.answer = EditorFileNameEntry(nullptr, kFileNameOpen, kTextUntitled, &path, &run.value); break;
    }
    run.path = Str(path);
    find.Release();
    replace.Release();
    path.Release();
    run.done = true;
}

// The first case keeps the caller's replace-all bit and loses bit 32, while the cancelled replace
// leaves bit 32 alone. For the number entry, a 7 inside 1 to 100 presets the field; 300 lies
// outside, so the field opens empty, and the variable is still 300 after the cancel.
TEST_F(EditorDialogsTest, WindowEntriesAnswerOneForOkAndChangeTheirVariablesOnlyThen) {
    const struct {
        int which;
        int32_t value, options;
        std::string title;
        std::string preset;  // the number entry's field
        int32_t closing;
        int answer;
        int32_t expectedValue, expectedOptions;
    } cases[] = {
        {0, 0, kOtherCallerBit | kFindReplaceAll, "Find", "", kFindOkButton, 1, 0, kFindReplaceAll},
        {1, 0, kOtherCallerBit, "Replace", "", kFindCancelButton, 0, 0, kOtherCallerBit},
        {2, 8, 0, "Tab Width", "", kPickerOkButton, 1, 8, 0},
        {2, 8, 0, "Tab Width", "", kPickerCancelButton, 0, 8, 0},
        {3, 7, 0, "Untitled", "7", kEntryOkButton, 1, 7, 0},
        {3, 300, 0, "Untitled", "", kEntryCancelButton, 0, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " " << c.value);
        EntryRun run;
        run.which = c.which;
        run.value = c.value;
        run.options = c.options;
        CreateTask(WindowEntryTask, &run, kTaskOrdinary);
        WindowBase* dialog = nullptr;
        ASSERT_TRUE(SettleUntil([&] { return (dialog = WindowTitled(c.title)) != nullptr; }));
        if (c.which == 3) {
            EXPECT_EQ(c.preset, Field(dialog, kEntryField));
        }
        // Nothing is typed or moved first, so OK confirms just what the entry put into the dialog
        // from the variables.
        Click(dialog, c.closing);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(c.answer, run.answer);
        EXPECT_EQ(c.expectedValue, run.value);
        EXPECT_EQ(c.expectedOptions, run.options);
    }
}

// Memory stays low while it lives: the emergency reserve is given up and
// cannot be taken back.
class LowMemory {
public:
    LowMemory() {
        // Only a request of exactly the reserve's size fails. Other allocations go on to malloc,
        // so tasks, strings and messages still work while memory counts as low.
        SetHeapAllocatorForTesting([](size_t size) -> void* {
            return size == memlayout::kEmergencyReserve ? nullptr : malloc(size);
        });
        // The warning that the reserve went is no part of the dialogs.
        const auto warning = g_Upcalls.showErrorBox1;
        // The handler is silenced only around the release and put back straight after, so other
        // error boxes raised later still reach it.
        g_Upcalls.showErrorBox1 = [](int, int) {};
        // The allocator above must be in place by now, or the reserve could be taken again at
        // once.
        ReleaseEmergencyMemory();
        g_Upcalls.showErrorBox1 = warning;
    }
    ~LowMemory() {
        // Null brings the normal allocator back. The check after it makes sure that the tests that
        // follow do not run with memory still low.
        SetHeapAllocatorForTesting(nullptr);
        EXPECT_FALSE(IsMemoryLow()) << "the reserve is back";
    }
    // A copy would put the normal allocator back when it is destroyed, while the first object
    // still counts on low memory.
    LowMemory(const LowMemory&) = delete;
    LowMemory& operator=(const LowMemory&) = delete;
};

TEST_F(EditorDialogsTest, LowMemoryOnlyTellsSoAndLeavesTheCallersVariables) {
    LowMemory low;
    ASSERT_TRUE(IsMemoryLow());
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        Questions().Expect(QuestionKind::Message, kTextFindMemoryLow, 1);
        DialogRun run;
        run.replace = replace;
        run.options = kOtherCallerBit;
        CreateTask(FindTask, &run, kTaskOrdinary);
        // No dialog opens here, so the test waits for the task itself instead of using Open.
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
        EXPECT_EQ(0, run.find.result);
        // A confirmed plain find would drop bit 32. That it is still there shows that the options
        // were not worked out at all.
        EXPECT_EQ(kOtherCallerBit, run.find.options);
        EXPECT_EQ("caller's search", run.search);
        EXPECT_EQ(nullptr, WindowTitled(replace ? kReplaceCaption : kFindCaption));
    }
    Questions().Expect(QuestionKind::Message, kTextPickerMemoryLow, 1);
    DialogRun picker;
    picker.value = 6;
    CreateTask(PickerTask, &picker, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([&] { return picker.done; }));
    EXPECT_FALSE(picker.picked.ok);
    // As with a cancel, the width passed in comes back although ok is false.
    EXPECT_EQ(6, picker.picked.value);
}

// The file-name dialog on a scratch folder of the test drive.
class FileNameDialogTest : public EditorDialogsTest {
protected:
    void SetUp() override {
        EditorDialogsTest::SetUp();
        StartFileWindowEnvironment();
        CreateFileSelectionDialogList();
        InstallFileDialogs();
        // The process number keeps runs at the same time out of each other's folder. What an
        // earlier run with the same number left is removed before the folder is made.
        scratch = "W:\\edtest-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // The name is stored in capitals, so a test that types it in small letters can see whether
        // the stored form comes back.
        WriteHostFile(scratch + "\\README.TXT", "text\r\n");
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT may leave its dialog open. Such dialogs are
        // cancelled before the dialog list and the file window environment they work with are
        // taken down.
        Settle();
        while (WindowBase* dialog = WindowTitled(kFileCaption)) Click(dialog, kSelectionCancelId);
        DestroyFileSelectionDialogList();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        EditorDialogsTest::TearDown();
    }

    FileNameDialog* OpenKind(DialogRun* run) {
        CreateTask(FileNameTask, run, kTaskOrdinary);
        FileNameDialog* dialog = nullptr;
        EXPECT_TRUE(SettleUntil([&] {
            dialog = static_cast<FileNameDialog*>(WindowTitled(kFileCaption));
            // The title appears before the listing is ready. The dialog counts as open only when
            // nothing holds its lock, it has a current directory and its directory list exists.
            return run->done || (dialog && dialog->Lock().count == 0 && !dialog->CurrentDirectory().IsEmpty() &&
                                 dialog->GetDirectoryList());
        }));
        // Once the task is done its dialog has ended, so the pointer from an earlier turn of the
        // wait must not be handed out.
        return run->done ? nullptr : dialog;
    }

    std::string scratch;
};

TEST_F(FileNameDialogTest, KindsShowTheirRowsAndHelpAndConfirmNormalisedNamesWithTabWidthAndFormat) {
    // With width 5 the bar opens at 4; moved to 9 it gives 10, and moved to 2 it gives 3. The two
    // block kinds have no bar and give the 5 back. Only the save kind has format boxes; the others
    // return the format they were given, 2.
    const struct {
        int32_t kind;
        int32_t helpContext;
        bool tabRow, formatBoxes;
        int32_t barPosition;  // tab width 5 given
        int32_t expectedWidth, expectedFormat;
    } cases[] = {
        {kFileNameOpen, int32_t(0xC3AF3E48u), true, false, 9, 10, 2},
        {kFileNameSave, int32_t(0xF5FF9BB9u), true, true, 2, 3, 0},
        {kFileNameReadBlock, int32_t(0xEC32D1FCu), false, false, -1, 5, 2},
        {kFileNameWriteBlock, int32_t(0xE8F26899u), false, false, -1, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        DialogRun run;
        run.kind = c.kind;
        run.path = scratch + "\\README.TXT";
        run.tabWidth = 5;
        run.format = kTabFormatEverywhere;
        FileNameDialog* dialog = OpenKind(&run);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.helpContext, dialog->GetHelpContext());
        EXPECT_EQ(c.tabRow, dialog->FindControlById(kFileNameTabBar) != nullptr);
        if (c.tabRow) {
            EXPECT_EQ(4, BarPosition(dialog, kFileNameTabBar)) << "tab width - 1";
        }
        // The ids are kFileNameFirstFormatBox plus the format, so 23, 24 and 25 stand for no tabs,
        // leading and everywhere.
        const std::vector<int32_t> boxes = Checks(dialog, {23, 24, 25});
        EXPECT_EQ(c.formatBoxes ? (std::vector<int32_t>{0, 0, 1}) : (std::vector<int32_t>{-1, -1, -1}), boxes);
        if (c.barPosition >= 0) Scroll(dialog, kFileNameTabBar, c.barPosition);
        Settle();
        KeepPicture(dialog, "file-name-kind-" + std::to_string(c.kind));
        if (c.formatBoxes) {
            // Radio buttons: the box that is on stays on, another takes over.
            Toggle(dialog, kFileNameFirstFormatBox + kTabFormatEverywhere);
            EXPECT_EQ((std::vector<int32_t>{0, 0, 1}), Checks(dialog, {23, 24, 25}));
            Toggle(dialog, kFileNameFirstFormatBox + kTabFormatLeading);
            EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), Checks(dialog, {23, 24, 25}));
            // This last choice is the one that gets confirmed, which is why the save case expects
            // format 0.
            Toggle(dialog, kFileNameFirstFormatBox + kTabFormatNoTabs);
            EXPECT_EQ((std::vector<int32_t>{1, 0, 0}), Checks(dialog, {23, 24, 25}));
            EXPECT_EQ(kTabFormatNoTabs, dialog->Format());
        }
        // The typed path has blanks around it, small letters and a step through a folder "sub"
        // that does not exist. The name returned has to be free of all three.
        Type(dialog, kSelectionPathEditId, "  " + scratch + "\\sub\\..\\readme.txt  ");
        Click(dialog, kSelectionOkId);
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
        EXPECT_TRUE(run.named.confirmed);
        EXPECT_EQ(scratch + "\\README.TXT", run.path) << "normalised, the stored case";
        EXPECT_EQ(c.expectedWidth, run.named.tabWidth);
        EXPECT_EQ(c.expectedFormat, run.named.format);
    }
}

TEST_F(FileNameDialogTest, TheWindowsFileNameEntryCarriesPathAndTabWidth) {
    // Both turns make the same changes in the dialog, so the way it is closed accounts for the
    // different results.
    for (int32_t closing : {int32_t(kSelectionOkId), int32_t(kSelectionCancelId)}) {
        SCOPED_TRACE(closing);
        EntryRun run;
        run.which = 4;
        // Width 4 puts the bar at 3. Moving it to 5 makes the width 6, which reaches the variable
        // only on OK.
        run.value = 4;
        run.path = scratch + "\\";
        CreateTask(WindowEntryTask, &run, kTaskOrdinary);
        FileNameDialog* dialog = nullptr;
        ASSERT_TRUE(SettleUntil([&] {
            dialog = static_cast<FileNameDialog*>(WindowTitled(GetText(kTextUntitled).CStr()));
            return dialog && dialog->Lock().count == 0 && dialog->GetDirectoryList();
        }));
        EXPECT_EQ(3, BarPosition(dialog, kFileNameTabBar));
        Scroll(dialog, kFileNameTabBar, 5);
        Type(dialog, kSelectionPathEditId, scratch + "\\readme.txt");
        Click(dialog, closing);
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
        const bool ok = closing == kSelectionOkId;
        EXPECT_EQ(ok ? 1 : 0, run.answer);
        EXPECT_EQ(ok ? 6 : 4, run.value);
        EXPECT_EQ(ok ? scratch + "\\README.TXT" : scratch + "\\", run.path);
    }
}

TEST_F(FileNameDialogTest, BareDrivesAndContainerRootsAreRefusedAndCancelLeavesTheCallersValues) {
    // The first three name a drive or a container without a file in it, the drive in both letter
    // cases. The last holds a '|', which Windows does not allow in a file name.
    for (const std::string typed : {"W:", "w:", "W:\\edtest-none\\X.ZIP:", "W:\\a|b"}) {
        SCOPED_TRACE(typed);
        DialogRun run;
        run.kind = kFileNameSave;
        run.path = scratch + "\\README.TXT";
        run.tabWidth = 8;
        run.format = kTabFormatLeading;
        FileNameDialog* dialog = OpenKind(&run);
        ASSERT_NE(nullptr, dialog);
        Scroll(dialog, kFileNameTabBar, 1);
        // The bar and the format are changed before the refusal, so the checks after the cancel
        // have changes that must not come through.
        Toggle(dialog, kFileNameFirstFormatBox + kTabFormatNoTabs);
        Type(dialog, kSelectionPathEditId, typed);
        // The refusal message is raised within the click on OK, so it has to be expected first.
        Questions().Expect(QuestionKind::Message, kTextFileNameRefused, 1);
        Click(dialog, kSelectionOkId);
        ASSERT_EQ(dialog, WindowTitled(kFileCaption)) << "the dialog stays open";
        EXPECT_FALSE(run.done);
        Click(dialog, kSelectionCancelId);
        ASSERT_TRUE(SettleUntil([&] { return run.done; }));
        EXPECT_FALSE(run.named.confirmed);
        EXPECT_EQ(scratch + "\\README.TXT", run.path);
        EXPECT_EQ(8, run.named.tabWidth);
        EXPECT_EQ(kTabFormatLeading, run.named.format);
    }
}

TEST_F(FileNameDialogTest, TheEditorModuleAndThePropertyEditorsFileDialogAreInstalled) {
    // Both tables are emptied first, so the entries checked below can only come from
    // InstallEditorDialogs.
    ResetAppStartEntries();
    ResetPropertyEditorTargets();
    InstallEditorDialogs();
    // SetUp has already made a history. It is freed here so that the one found after start() is
    // the module's own.
    FreeFindReplaceHistory();
    EXPECT_STREQ("editor", g_AppModules[4].name);
    g_AppModules[4].start();
    ASSERT_NE(nullptr, LastFindText);
    EXPECT_EQ("", Str(*LastFindText));
    EXPECT_EQ(nullptr, LastReplaceText);
    const Text replacement("b");
    // Both texts are set, so finish() has a replacement to free as well as a search text.
    RememberFindReplace(Text("a"), &replacement.s, 7);
    g_AppModules[4].finish();
    // TearDown frees the history once more, so FreeFindReplaceHistory has to cope with pointers
    // that are already null.
    EXPECT_EQ(nullptr, LastFindText);
    EXPECT_EQ(nullptr, LastReplaceText);

    // The property editor's entry opens a read-block dialog on the path.
    struct PropertyRun {
        std::string path;
        int result = -1;
        bool done = false;
    } property;
    property.path = scratch + "\\README.TXT";
    // A lambda without captures converts to the plain function pointer a task takes, so the run
    // has to travel through the void pointer.
    CreateTask(
        [](void* argument) {
            auto& run = *static_cast<PropertyRun*>(argument);
            RcString path;
            path.InitCStr(run.path.c_str());
            run.result = g_PropertyEditorTargets.editorFileDialog(&path, Text(kFileCaption), nullptr, 0);
            run.path = Str(path);
            path.Release();
            run.done = true;
        },
        &property, kTaskOrdinary);
    FileNameDialog* dialog = nullptr;
    ASSERT_TRUE(SettleUntil([&] {
        dialog = static_cast<FileNameDialog*>(WindowTitled(kFileCaption));
        return dialog && dialog->Lock().count == 0 && dialog->GetDirectoryList();
    }));
    EXPECT_EQ(kFileNameReadBlock, dialog->Kind());
    Type(dialog, kSelectionPathEditId, scratch + "\\readme.txt");
    Click(dialog, kSelectionOkId);
    ASSERT_TRUE(SettleUntil([&] { return property.done; }));
    EXPECT_EQ(1, property.result);
    EXPECT_EQ(scratch + "\\README.TXT", property.path);
    // The tables are shared by the whole program, so the entries are taken out again before
    // another test runs.
    ResetAppStartEntries();
    ResetPropertyEditorTargets();
}

}  // namespace
