// The file-set dialog driven through its controls from a task of its own:
// the attribute buttons' three states and their popup, the two exclusive
// condition boxes, sizes and dates with their refusals and pages, the
// pattern lists (typed, pasted through the reader of drop-file blocks,
// dropped), named sets saved, loaded and deleted in step with a second
// dialog, the accept buttons of directory mode 3, and Cancel.
#include "tests/menus/dialog_test_support.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dragdrop/formats/drop_file_records.h"
#include "app/dragdrop/formats/formats_install.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "menus/sets/file_set/file_set_fields.h"
#include "menus/sets/file_set/file_set_neighbours.h"
#include "menus/settings_sets/dialog_wait.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "tests/support/question_script.h"
#include "ui/boxes/input_checks.h"
#include "ui/controls/key_control.h"
#include "ui/controls/tab_strip.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "windows/filewindow/file_window_list.h"

namespace {

using Names = std::vector<std::string>;

// Carries the length explicitly, so characters after a zero byte are kept. The caller has the
// result to release: the tests wrap it in an AutoString or call Release on it themselves.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

// Copies by length and not up to a zero, so control characters such as the leading \b of a raw
// button label stay in the result and must stand in the expected text.
std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// Keeps the order of the vector, so expected lists must be written as the vector sorts them:
// "*.$$$" before "*.BAK", and capitals before small letters.
Names Strings(const SortedVector& vector) {
    Names names;
    for (int32_t i = 0; i < vector.Count(); ++i) names.push_back(Str(*static_cast<RcString*>(vector.GetAt(i))));
    return names;
}

// Inserting at Count() appends, so the list keeps the order of names. It holds copies of its own;
// a test that keeps the list frees it with DeleteStringList.
CountedList* ListOf(const Names& names) {
    CountedList* list = NewCountedList();
    for (const std::string& name : names) list->InsertAt(NewStringCopy(AutoString(Text(name))), list->Count());
    return list;
}

// The explanations of typed dates and names, by leading text.
std::vector<int> g_Explained;
// Takes the place of the message shown to the user and keeps the leading text id alone, so a test
// can tell which explanation was given and how often.
void RecordExplanation(WindowBase*, const RcString&, int, int32_t, int leadingTextId) {
    g_Explained.push_back(leadingTextId);
}

// What one dialog task reads and writes. The dialog works on the address of filter, so a run must
// stay in place until its task has ended; the fixture therefore keeps runs on the heap.
struct FileSetRun {
    FileFilter filter;
    int32_t openMode = kFileSetOpenNormal;
    DragItem* drop = nullptr;
    int32_t result = 99;
    bool done = false;
};

// RunFileSetDialog returns only when the dialog closes, which is why it needs a task beside the
// test's. result is stored before done, so a test that sees done may read result.
void FileSetTask(void* argument) {
    FileSetRun& run = *static_cast<FileSetRun*>(argument);
    run.result = RunFileSetDialog(&run.filter, nullptr, run.openMode, run.drop);
    run.done = true;
}

// An event handled in a task of its own, as the window's event tasks do:
// one that opens a nested dialog waits there.
struct EventRun {
    // The serial and not a pointer, because the event may close the dialog before the task looks
    // at it again.
    WindowSerialId dialog;
    ControlEvent event;
    bool done = false;
};

void EventTask(void* argument) {
    EventRun& run = *static_cast<EventRun*>(argument);
    // A dialog already gone gives no lock; the event is then dropped, and done is still set below.
    if (WindowBase* window = LockWindowBySerial(run.dialog)) {
        window->OnEvent(run.event);
        // The event may have closed the window, and its lock with it, so the serial is looked up
        // again before anything is unlocked.
        if (FindWindowBySerial(run.dialog) == window) UnlockWindowBySerial(run.dialog);
    }
    SetTaskError(0);
    run.done = true;
}

// Stand-ins of the neighbours.
Names g_ReaderPaths;
std::vector<size_t> g_ReaderSizes;
// Looks at none of the bytes. It notes the size it was given and builds a fresh list from
// g_ReaderPaths on each call, so one setting serves several pastes.
CountedList* StandInReader(const void*, size_t size) {
    g_ReaderSizes.push_back(size);
    return ListOf(g_ReaderPaths);
}
// Decides whether the popup of a pattern list offers its paste entry or greys it.
bool g_ClipboardHasList = true;
bool ClipboardHasList() { return g_ClipboardHasList; }
std::vector<std::string> g_Popups;
// What the next popups return. -1 stands for a popup left without a choice; the attribute popup
// answers with the state itself, the pattern popup with the entry's number, 0 for paste and 1 for
// delete.
int32_t g_PopupAnswer = -1;
// Answers at once instead of waiting for a user, and keeps the lines so that a test can check
// which entries were offered.
int32_t AnswerPopup(const RcString& lines) {
    g_Popups.push_back(Str(lines));
    return g_PopupAnswer;
}
// Ignores the dropped lines, so a test may drop an empty list and still get these two names.
CountedList* StandInLineNames(void*) { return ListOf({"LINE.TXT", "OTHER.DOC"}); }
// Judges by the text alone, so no path of the tests has to exist on disk. The length is tested
// first because an empty path has no last character to read. "D:" is no directory by this rule.
bool NamesEndingInSlashAreDirectories(const RcString& path) {
    return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == '\\';
}
// Set by the test that clicks the masks button; SetUp leaves it as it is.
Names g_ChosenMasks;
// Builds a new vector with copies of its own on each call and appends in the order given, so a
// sorted result in the dialog is the dialog's doing.
SortedVector* ChooseStandInMasks(WindowBase*) {
    auto* masks = new SortedVector;
    masks->Init(0);
    for (const std::string& mask : g_ChosenMasks) masks->Append(NewStringCopy(AutoString(Text(mask))));
    return masks;
}

// A drop-file block on the clipboard (its contents are the reader's
// business; the stand-in ignores them).
void PutDropBlockOnClipboard(size_t size) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes movable memory only. The allocation may be rounded up, so a reader can
    // be told a larger size than was asked for here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_NE(nullptr, block);
    // Once this succeeds the system owns the block, so it is not freed here.
    ASSERT_NE(nullptr, SetClipboardData(CF_HDROP, block));
    CloseClipboard();
}

// A drop-file block of exactly these bytes on the clipboard.
void PutBytesOnClipboard(const std::string& bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Not zeroed, as the copy below fills all the bytes asked for.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(nullptr, block);
    // A movable block has no fixed address until it is locked; the lock is given back before the
    // clipboard takes the block over.
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ASSERT_NE(nullptr, SetClipboardData(CF_HDROP, block));
    CloseClipboard();
}

class FileSetDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        CreateFileWindowList();
        CreateSettingsSetRing();
        ResetFileSetNeighbours();
        g_FileSetNeighbours.trackPopup = AnswerPopup;
        g_FileSetNeighbours.isDirectoryPath = NamesEndingInSlashAreDirectories;
        g_FileSetNeighbours.chooseMasks = ChooseStandInMasks;
        g_FileSetNeighbours.clipboardHasFileList = ClipboardHasList;
        // The records are globals shared by all tests of the fixture, so they are emptied before
        // each one; a count such as "one popup" would otherwise include those of an earlier test.
        g_Popups.clear();
        g_PopupAnswer = -1;
        g_Explained.clear();
        g_ReaderPaths.clear();
        g_ReaderSizes.clear();
        g_ClipboardHasList = true;
        SetInputMessageFunction(RecordExplanation);
    }
    void TearDown() override {
        // The base goes first, while the filters still exist: a dialog that a failed test left
        // open works on the address of its run's filter.
        DialogTest::TearDown();
        SetInputMessageFunction(nullptr);
        for (FileSetRun* run : runs_) {
            run->filter.Destroy();
            delete run;
        }
        // The rest is taken down in the reverse order of SetUp.
        ResetFileSetNeighbours();
        DestroySettingsSetRing();
        DestroyFileWindowList();
        FreeConfigStore();
    }

    // The fixture owns the run and frees it in TearDown. The vector holds pointers, so a run keeps
    // its address when later runs are added.
    FileSetRun* NewRun(int32_t directoryMode = kFilterDirsBySortWord) {
        auto* run = new FileSetRun;
        run->filter.Init();
        run->filter.directoryMode = directoryMode;
        runs_.push_back(run);
        return run;
    }
    // Opens the dialog over the run's filter; returns it.
    static FileSetDialog* Open(FileSetRun* run) {
        // Counted before the task starts, so the check below shows that exactly one dialog was
        // added even when others are open.
        const int32_t before = CountSettingsSetDialogs();
        CreateTask(FileSetTask, run, kTaskOrdinary);
        Settle();
        EXPECT_EQ(before + 1, CountSettingsSetDialogs());
        // All file-set dialogs share this title, and the first one in the window list is returned.
        // The result is null when none opened, so tests check it before use.
        return static_cast<FileSetDialog*>(WindowTitled(Str(GetText(kTextFileSetTitle))));
    }
    // Selects the page from code, not by an event, so it must take the dialog's lock itself;
    // settling afterwards lets tasks started by the change run.
    static void ShowPage(FileSetDialog* dialog, int32_t page) {
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->GetTabStrip()->Select(page);
        UnlockWindowBySerial(dialog->GetId());
        Settle();
    }
    // A typed change of a field, as the field reports it.
    static void TypeChange(FileSetDialog* dialog, int32_t id, const std::string& text) {
        // Type only puts the text into the field. The change event is sent separately, and it is
        // this event that makes the dialog let go of the name of a loaded set.
        Type(dialog, id, text);
        Send(dialog, ControlEvent{kEditTextChanged, 0, id, kEditEventCode});
    }
    // The key travels inside the action code, as an offset from kKeyEventCode, and id names the
    // list that has the focus.
    static void ListKey(FileSetDialog* dialog, int32_t id, int32_t key) {
        Send(dialog, ControlEvent{0, 0, id, key + kKeyEventCode});
    }
    static std::string Field(FileSetDialog* dialog, int32_t id) {
        return Str(AutoString(dialog->GetEditTextById(id)));
    }
    // A button's label as it shows (without its accelerator mark).
    static std::string Label(FileSetDialog* dialog, int32_t id) {
        return Str(AutoString(dialog->GetButtonLabelById(id)));
    }
    static Names Include(FileSetDialog* dialog) { return Strings(dialog->Patterns(false)); }
    static Names Exclude(FileSetDialog* dialog) { return Strings(dialog->Patterns(true)); }
    static void ChooseSetRow(FileSetDialog* dialog, int32_t row) {
        // CB_SETCURSEL moves the selection without notifying the parent, so the click has to
        // follow for the dialog to load the set.
        SendMessageA(GetDlgItem(dialog->GetHandle(), kFileSetComboId), CB_SETCURSEL, WPARAM(row), 0);
        Click(dialog, kFileSetComboId);
    }
    // Read through the dialog's own row functions and in the order shown, so a set's place here is
    // the number ChooseSetRow expects.
    static Names SetRows(FileSetDialog* dialog) {
        Names rows;
        for (int32_t i = 0; i < dialog->SetRowCount(); ++i) rows.push_back(Str(AutoString(dialog->SetRowText(i))));
        return rows;
    }
    // The name of the set the working filter was loaded from or saved as; empty once anything in
    // the filter was changed.
    static std::string Selection(FileSetDialog* dialog) { return Str(dialog->Working().selectionText); }

    // Owns the runs of the test; freed in TearDown.
    std::vector<FileSetRun*> runs_;
};

// The four top nibbles belong to the four buttons, read-only the highest: 0 shows "?", 1 shows "-"
// and 2 the letter. In 0x02220001 the top nibble is 0 and the next three are 2, giving "?", H, S
// and A, while the lowest bit changes no label.
TEST(FileSetFieldsTest, AttributeLabelsShowTheStateOfTheirNibble) {
    const struct {
        uint32_t word;
        const char* labels[kAttributeButtons];
    } cases[] = {
        {0, {"\bReadonly: ?", "\bHidden: ?", "\bSystem: ?", "\bArchive: ?"}},
        {0x10000000, {"\bReadonly: -", "\bHidden: ?", "\bSystem: ?", "\bArchive: ?"}},
        {0x20000000, {"\bReadonly: R", "\bHidden: ?", "\bSystem: ?", "\bArchive: ?"}},
        {0x02220001, {"\bReadonly: ?", "\bHidden: H", "\bSystem: S", "\bArchive: A"}},
        {0x01110000, {"\bReadonly: ?", "\bHidden: -", "\bSystem: -", "\bArchive: -"}},
        // A nibble beyond the three states is no condition.
        {0xF0000000, {"\bReadonly: ?", "\bHidden: ?", "\bSystem: ?", "\bArchive: ?"}},
    };
    for (const auto& c : cases) {
        for (int32_t button = 0; button < kAttributeButtons; ++button) {
            EXPECT_EQ(c.labels[button], Str(AutoString(AttributeButtonLabel(c.word, button))))
                << std::hex << c.word << " button " << button;
        }
    }
    // Starts with the any-condition bit set to prove that cycling leaves it alone. The hidden
    // state goes 0, 1, 2 and back to 0, and the whole word is compared so that a carry into
    // another nibble would show.
    uint32_t word = kFilterAnyCondition;
    for (uint32_t expected : {1u, 2u, 0u}) {
        word = CycleAttributeCondition(word, 1);
        EXPECT_EQ(expected, AttributeCondition(word, 1));
        EXPECT_EQ(expected << kFilterHiddenShift | kFilterAnyCondition, word) << "only the hidden nibble moves";
    }
}

// Blank text means no limit at either end: 0 for a minimum, kNoMaximumSize for a maximum. The
// largest size taken is 2147483647; one more is refused although it would fit the unsigned result.
TEST(FileSetFieldsTest, SizeTextsLeaveTheOpenEndsEmpty) {
    const struct {
        const char* text;
        bool maximum;
        bool valid;
        uint32_t size;
    } cases[] = {
        {"", false, true, 0},
        {"  ", true, true, kNoMaximumSize},
        {"", true, true, kNoMaximumSize},
        {"0", false, true, 0},
        {"0", true, true, 0},
        {"1024", false, true, 1024},
        {"2147483647", true, true, 2147483647u},
        {"2147483648", true, false, 7},
        {"-1", true, false, 7},
        {"ten", false, false, 7},
    };
    for (const auto& c : cases) {
        // No accepted case gives 7, so finding it again after a refusal proves that the result was
        // left untouched.
        uint32_t size = 7;
        // Cleared for each case, so the check of the task error below speaks of this parse alone.
        SetTaskError(0);
        EXPECT_EQ(c.valid, ParseSizeText(AutoString(Text(c.text)), c.maximum, &size)) << c.text;
        EXPECT_EQ(c.size, size) << c.text;
        EXPECT_EQ(0, TakeTaskError(1)) << "the refusal is the answer, not a task error: " << c.text;
    }
    // The two ends differ at zero: a minimum of 0 limits nothing and shows empty, while a maximum
    // of 0 is a real limit and shows "0".
    EXPECT_EQ("", Str(AutoString(MinimumSizeText(0))));
    EXPECT_EQ("0", Str(AutoString(MaximumSizeText(0))));
    EXPECT_EQ("", Str(AutoString(MaximumSizeText(kNoMaximumSize))));
    EXPECT_EQ("4096", Str(AutoString(MinimumSizeText(4096))));
}

TEST_F(FileSetDialogTest, ClicksCycleAnAttributeAndItsPopupSetsItDirectly) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(PageHelpContext(kFileSetNamesPage), dialog->GetHelpContext());
    ShowPage(dialog, kFileSetAttributesPage);
    EXPECT_EQ(PageHelpContext(kFileSetAttributesPage), dialog->GetHelpContext()) << "each page has its topic";
    EXPECT_NE(PageHelpContext(kFileSetNamesPage), PageHelpContext(kFileSetAttributesPage));
    // The three labels in the order of the clicks, starting from a filter without conditions.
    for (const char* label : {"Readonly: -", "Readonly: R", "Readonly: ?"}) {
        Click(dialog, kFileSetReadOnlyId);
        EXPECT_EQ(label, Label(dialog, kFileSetReadOnlyId));
    }
    EXPECT_EQ(0u, dialog->Working().attributeCondition) << "three clicks return to no condition";

    // The popup's answer is taken as the state itself, so one choice reaches the set state without
    // passing through the one between.
    g_PopupAnswer = int32_t(kAttributeSet);
    // A right click is the click action shifted into the bits for the right button; on an
    // attribute button it opens the popup instead of cycling.
    Send(dialog, ControlEvent{0, 0, kFileSetArchiveId, kActionClick << kRightActionShift});
    ASSERT_EQ(1u, g_Popups.size());
    EXPECT_EQ(Str(GetText(kTextFileSetAttributePopup)), g_Popups[0]);
    EXPECT_EQ("Archive: A", Label(dialog, kFileSetArchiveId));
    g_PopupAnswer = -1;
    Send(dialog, ControlEvent{0, 0, kFileSetArchiveId, kActionClick << kRightActionShift});
    EXPECT_EQ("Archive: A", Label(dialog, kFileSetArchiveId)) << "a popup left without a choice changes nothing";

    // The two condition boxes exclude each other; box 36 is bit 0.
    Send(dialog, ControlEvent{0, 0, kFileSetNotAllConditionsId, 1});
    EXPECT_EQ(0, dialog->GetCheckById(kFileSetAllConditionsId));
    // The archive state chosen in the popup must survive the change of bit 0, so the whole word is
    // compared.
    EXPECT_EQ(uint32_t(kAttributeSet) << kFilterArchiveShift | kFilterAnyCondition,
              dialog->Working().attributeCondition);
    // Clearing one box checks the other, from either side, so one of the two conditions is in
    // force after each step.
    Send(dialog, ControlEvent{0, 0, kFileSetNotAllConditionsId, 0});
    EXPECT_EQ(1, dialog->GetCheckById(kFileSetAllConditionsId));
    Send(dialog, ControlEvent{0, 0, kFileSetAllConditionsId, 0});
    EXPECT_EQ(1, dialog->GetCheckById(kFileSetNotAllConditionsId));
    EXPECT_EQ(kFilterAnyCondition, dialog->Working().attributeCondition & kFilterAnyCondition);

    Click(dialog, kFileSetAcceptId);
    EXPECT_TRUE(run->done);
    EXPECT_EQ(kFileSetAccepted, run->result);
    // The caller's filter gets the working copy on accept, with the nibble and the condition bit
    // both in it.
    EXPECT_EQ(uint32_t(kAttributeSet) << kFilterArchiveShift | kFilterAnyCondition, run->filter.attributeCondition);
}

TEST_F(FileSetDialogTest, SizesStoreTheirOpenEndsAndAFaultySizeKeepsTheSizesPage) {
    // A minimum of "0" is stored as 0 just like an empty field, whereas a maximum of "0" is kept
    // as 0. "12x" is no number, and 3000000000 lies above the largest size taken, 2147483647.
    const struct {
        const char* minimum;
        const char* maximum;
        bool accepted;
        uint32_t storedMinimum, storedMaximum;
    } cases[] = {
        {"", "", true, 0, kNoMaximumSize},
        {"0", "", true, 0, kNoMaximumSize},
        {"100", "0", true, 100, 0},
        {"12x", "", false, 0, 0},
        {"", "3000000000", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + " to " + c.maximum);
        FileSetRun* run = NewRun();
        // 5 and 50 match none of the stored sizes expected above, so a field that was not written
        // back would be noticed.
        run->filter.sizeMinimum = 5;
        run->filter.sizeMaximum = 50;
        FileSetDialog* dialog = Open(run);
        ASSERT_NE(nullptr, dialog);
        ShowPage(dialog, kFileSetSizesPage);
        EXPECT_EQ("5", Field(dialog, kFileSetMinimumId));
        EXPECT_EQ("50", Field(dialog, kFileSetMaximumId));
        TypeChange(dialog, kFileSetMinimumId, c.minimum);
        TypeChange(dialog, kFileSetMaximumId, c.maximum);
        // Leaves the sizes page on purpose: being on it after the refusal then proves that the
        // dialog turned back to it.
        ShowPage(dialog, kFileSetNamesPage);
        // Must stand before the click, because the message is asked and answered while the click
        // is handled.
        if (!c.accepted) Questions().Expect(QuestionKind::Message, kTextFileSetBadSize, 1);
        Click(dialog, kFileSetAcceptId);
        if (!c.accepted) {
            EXPECT_FALSE(run->done);
            EXPECT_EQ(kFileSetSizesPage, dialog->GetPage());
            EXPECT_EQ(c.minimum, Field(dialog, kFileSetMinimumId)) << "the typed text stays to be mended";
            Click(dialog, kFileSetCancelId);
            EXPECT_EQ(kFileSetCancelled, run->result);
            EXPECT_EQ(5u, run->filter.sizeMinimum) << "Cancel hands nothing back";
            continue;
        }
        EXPECT_EQ(kFileSetAccepted, run->result);
        EXPECT_EQ(c.storedMinimum, run->filter.sizeMinimum);
        EXPECT_EQ(c.storedMaximum, run->filter.sizeMaximum);
        // Opened again, the open ends show empty.
        dialog = Open(run);
        ShowPage(dialog, kFileSetSizesPage);
        // Compared with the text made from the stored size and not with what was typed: a minimum
        // typed as "0" comes back empty.
        EXPECT_EQ(Str(AutoString(MinimumSizeText(c.storedMinimum))), Field(dialog, kFileSetMinimumId));
        EXPECT_EQ(Str(AutoString(MaximumSizeText(c.storedMaximum))), Field(dialog, kFileSetMaximumId));
        Click(dialog, kFileSetCancelId);
    }
}

TEST_F(FileSetDialogTest, AnUnreadableToDateSelectsTheDatesPageAndKeepsTheDialog) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    ShowPage(dialog, kFileSetDatesPage);
    // Ties the second date field to the end of the last-write range, so the check of the stored
    // date further down looks at the right entry.
    EXPECT_EQ(kLastWriteTo, DateOfField(kFileSetFirstDateId + 1));
    TypeChange(dialog, kFileSetFirstDateId + 1, "31.31.31 99:99");
    // Another page is shown before accepting, so that the return to the dates page is the
    // refusal's work.
    ShowPage(dialog, kFileSetAttributesPage);
    Click(dialog, kFileSetAcceptId);
    EXPECT_FALSE(run->done);
    EXPECT_EQ(kFileSetDatesPage, dialog->GetPage());
    // Exactly one entry: the faulty date is explained once, by the text for date formats.
    EXPECT_EQ(std::vector<int>{kTextDateFormatStart}, g_Explained);
    EXPECT_EQ("31.31.31 99:99", Field(dialog, kFileSetFirstDateId + 1));
    // Blanks are no date: accepted.
    TypeChange(dialog, kFileSetFirstDateId + 1, "  ");
    Click(dialog, kFileSetAcceptId);
    EXPECT_TRUE(run->done);
    EXPECT_EQ(kFileSetAccepted, run->result);
    EXPECT_FALSE(run->filter.dates[kLastWriteTo].IsSet());
}

TEST_F(FileSetDialogTest, DirectoryModeThreeAcceptsWithTheSecondButtonAsZero) {
    const struct {
        int32_t directoryMode;
        int32_t button;
        int32_t result;
    } cases[] = {
        {kFilterNoDirs, kFileSetAcceptSecondId, kFileSetAcceptedSecond},
        {kFilterNoDirs, kFileSetAcceptId, kFileSetAccepted},
        {kFilterDirsPass, kFileSetAcceptId, kFileSetAccepted},
    };
    for (const auto& c : cases) {
        FileSetRun* run = NewRun(c.directoryMode);
        FileSetDialog* dialog = Open(run);
        ASSERT_NE(nullptr, dialog);
        // The second accept button exists only in the mode kFilterNoDirs; in kFilterDirsPass the
        // control is not there at all.
        EXPECT_EQ(c.directoryMode == kFilterNoDirs, dialog->FindControlById(kFileSetAcceptSecondId) != nullptr);
        // Typed without Enter, so the pattern is still in the field when the dialog is accepted
        // and has to be picked up by the accept itself.
        Type(dialog, kFileSetIncludeFieldId, "*.txt");
        Click(dialog, c.button);
        EXPECT_TRUE(run->done);
        EXPECT_EQ(c.result, run->result);
        EXPECT_EQ(Names{"*.txt"}, Strings(run->filter.nameLists.include)) << "the typed pattern is taken too";
    }
}

TEST_F(FileSetDialogTest, TypedPatternsAreCheckedAndKeptInOrderOnce) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    const ControlEvent enterInclude = {kEditEnterPressed, 0, kFileSetIncludeFieldId, kEditEventCode};
    // The third text repeats the first and the fourth is blank. Neither adds a pattern, yet both
    // empty the field, so two patterns remain, sorted and not in typing order.
    for (const char* typed : {"*.txt", "*.doc", "*.txt", "   "}) {
        Type(dialog, kFileSetIncludeFieldId, typed);
        Send(dialog, enterInclude);
        EXPECT_EQ("", Field(dialog, kFileSetIncludeFieldId)) << typed;
    }
    EXPECT_EQ((Names{"*.doc", "*.txt"}), Include(dialog));
    // The bar cannot stand in a Windows file name, so the pattern is refused.
    Type(dialog, kFileSetIncludeFieldId, "a|b");
    Send(dialog, enterInclude);
    EXPECT_EQ(std::vector<int>{kTextBadFileName}, g_Explained);
    EXPECT_EQ("a|b", Field(dialog, kFileSetIncludeFieldId)) << "a refused pattern stays to be mended";
    EXPECT_EQ((Names{"*.doc", "*.txt"}), Include(dialog));

    // Masks chosen from the list join the exclude list; Clear empties it.
    g_ChosenMasks = {"*.BAK", "*.$$$"};
    Click(dialog, kFileSetExcludeMasksId);
    EXPECT_EQ((Names{"*.$$$", "*.BAK"}), Exclude(dialog));
    Click(dialog, kFileSetExcludeClearId);
    EXPECT_TRUE(Exclude(dialog).empty());

    // A refused pattern keeps the dialog open on the names page.
    ShowPage(dialog, kFileSetSizesPage);
    // "a|b" is still in the include field. Accepting tries to take it, is refused again and turns
    // from the sizes page to the names page.
    Click(dialog, kFileSetAcceptId);
    EXPECT_FALSE(run->done);
    EXPECT_EQ(kFileSetNamesPage, dialog->GetPage());
    // With the field emptied nothing is left to refuse, and the two patterns taken earlier go to
    // the caller's filter.
    Type(dialog, kFileSetIncludeFieldId, "");
    Click(dialog, kFileSetAcceptId);
    EXPECT_EQ((Names{"*.doc", "*.txt"}), Strings(run->filter.nameLists.include));
}

// The clipboard's list comes only through the reader entry: a stand-in
// reader hands two files, one directory and a drive; two names join, once.
TEST_F(FileSetDialogTest, PasteTakesTheFilesTheReaderHandsAndNothingWithoutIt) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    // The contents do not matter here; the dialog only needs a block of this format to hand to the
    // reader.
    PutDropBlockOnClipboard(64);
    // The default reader takes no foreign list.
    ListKey(dialog, kFileSetIncludeListId, kKeyShiftInsert);
    EXPECT_TRUE(Include(dialog).empty());

    g_FileSetNeighbours.readDropFileBlock = StandInReader;
    g_ReaderPaths = {"C:\\work\\one.txt", "C:\\work\\sub\\", "D:", "C:\\work\\two.doc"};
    ListKey(dialog, kFileSetIncludeListId, kKeyShiftInsert);
    EXPECT_EQ((Names{"one.txt", "two.doc"}), Include(dialog));
    ASSERT_EQ(1u, g_ReaderSizes.size());
    // At least and not exactly 64, as the system may round an allocation up.
    EXPECT_LE(64u, g_ReaderSizes[0]) << "the reader gets the whole block";
    ListKey(dialog, kFileSetIncludeListId, kKeyCtrlV);
    EXPECT_EQ((Names{"one.txt", "two.doc"}), Include(dialog)) << "a name already listed is not added again";

    // The popup: paste greyed without a list on the clipboard, delete only
    // with a current row; its delete takes the current pattern.
    g_ClipboardHasList = false;
    // Chooses delete. The empty line between the two entries of the popup is a separator and takes
    // no number, so delete is 1 and not 2.
    g_PopupAnswer = 1;
    ListKey(dialog, kFileSetIncludeListId, kKeySpace);
    ASSERT_EQ(1u, g_Popups.size());
    // Text 527 stands directly before the paste entry and marks it as greyed; with a list on the
    // clipboard the entry comes without it, as the second popup shows.
    EXPECT_EQ(Str(GetText(527)) + Str(GetText(1308)) + "\n\n" + Str(GetText(1331)), g_Popups[0]);
    EXPECT_EQ(Names{"two.doc"}, Include(dialog));
    // Chooses paste; the reader still hands the same four paths, which now go to the exclude list.
    g_PopupAnswer = 0;
    g_ClipboardHasList = true;
    ListKey(dialog, kFileSetExcludeListId, kKeyApps);
    EXPECT_EQ(Str(GetText(1308)) + "\n\n", g_Popups[1]) << "no delete entry on an empty list";
    EXPECT_EQ((Names{"one.txt", "two.doc"}), Exclude(dialog)) << "the popup's paste goes to its own list";
    // The Delete key works on the current row without a popup; here that is the first, "one.txt".
    ListKey(dialog, kFileSetExcludeListId, kKeyDelete);
    EXPECT_EQ(Names{"two.doc"}, Exclude(dialog));
    Click(dialog, kFileSetCancelId);
}

// Behind Paste the program installs the checked reader of drop-file blocks:
// a hostile block on the clipboard (its list beyond the block, a name
// without its end) adds nothing; a sound one adds its file names.
TEST_F(FileSetDialogTest, PasteThroughTheCheckedReaderTakesNothingFromAHostileBlock) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    // Puts the program's reader in place of the default one; TearDown resets the neighbours, so it
    // does not reach later tests.
    InstallDragFormats();
    // The list begins directly behind the header, at the offset given by the header's own size,
    // and its names are single-byte characters.
    const DropFilesHeader header = {uint32_t(sizeof(DropFilesHeader)), 0, 0, 1, 0};
    const std::string sound(reinterpret_cast<const char*>(&header), sizeof(header));
    DropFilesHeader beyond = header;
    // Far beyond the few bytes of the block but still positive as a signed number; adding 16 to it
    // would pass the signed 32-bit limit, so a check that adds first could be misled.
    beyond.listOffset = 0x7FFFFFF0;
    // The first block has a well-formed list that its offset does not point to. The second has a
    // right offset, but the text ends with the block, without a closing zero.
    const std::string hostile[] = {
        std::string(reinterpret_cast<const char*>(&beyond), sizeof(beyond)) + std::string("C:\\A.TXT\0\0", 10),
        sound + "C:\\W\\ONE.TXT",
    };
    for (const std::string& bytes : hostile) {
        PutBytesOnClipboard(bytes);
        ListKey(dialog, kFileSetIncludeListId, kKeyShiftInsert);
        EXPECT_TRUE(Include(dialog).empty());
    }
    // The length is given because the text holds zeros: 12 characters and a zero, twice, and one
    // more zero that ends the list, 27 in all.
    PutBytesOnClipboard(sound + std::string("C:\\W\\ONE.TXT\0C:\\W\\TWO.DOC\0\0", 27));
    ListKey(dialog, kFileSetIncludeListId, kKeyShiftInsert);
    EXPECT_EQ((Names{"ONE.TXT", "TWO.DOC"}), Include(dialog));
    Click(dialog, kFileSetCancelId);
}

TEST_F(FileSetDialogTest, DropsAddTheNamesOfFilesByKind) {
    FileSetRun* run = NewRun();
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    // The drag item only points at this string, so it must live through the drop; the test
    // releases it afterwards.
    RcString file = Text("C:\\data\\report.txt");
    DragItem one = {&file, 0, 0, kDragFile, kFileSetExcludeListId, kPathIsFile};
    // The fifth value of the item, the id of the control under the pointer, decides which list
    // gets the name.
    dialog->OnDrop(&one);
    EXPECT_EQ(Names{"report.txt"}, Exclude(dialog)) << "the default operand names: the dropped path's name";
    CountedList* several = ListOf({"C:\\data\\a.c", "C:\\data\\dir\\", "C:\\data\\b.h"});
    DragItem many = {several, 0, 0, kDragFileList, kFileSetIncludeListId, kPathIsFileList};
    dialog->OnDrop(&many);
    EXPECT_EQ((Names{"a.c", "b.h"}), Include(dialog)) << "directories are left out";
    CountedList lines{};
    DragItem listing = {&lines, 0, 0, kDragTextLines, kFileSetIncludeListId, 0};
    dialog->OnDrop(&listing);
    EXPECT_EQ((Names{"a.c", "b.h"}), Include(dialog)) << "listing lines give nothing by default";
    g_FileSetNeighbours.droppedLineNames = StandInLineNames;
    dialog->OnDrop(&listing);
    // Capitals sort before small letters, so the new names stand ahead of those dropped earlier.
    EXPECT_EQ((Names{"LINE.TXT", "OTHER.DOC", "a.c", "b.h"}), Include(dialog));
    // The drop copied the names it wanted; the list is still the test's to free.
    DeleteStringList(several);
    file.Release();
    Click(dialog, kFileSetCancelId);

    // Opened with a drop: it goes to the include list whatever its target.
    FileSetRun* dropped = NewRun();
    // The path and the item are locals that the dialog's task reads, so the dialog is closed by
    // the accept below before the path is released.
    RcString path = Text("C:\\x\\first.bin");
    DragItem item = {&path, 0, 0, kDragFile, kFileSetExcludeListId, kPathIsFile};
    dropped->openMode = kFileSetOpenWithDrop;
    dropped->drop = &item;
    dialog = Open(dropped);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(Names{"first.bin"}, Include(dialog));
    EXPECT_TRUE(Exclude(dialog).empty());
    Click(dialog, kFileSetAcceptId);
    EXPECT_EQ(Names{"first.bin"}, Strings(dropped->filter.nameLists.include));
    path.Release();
}

// Sets: saved in one dialog they show in the other's list; loading one
// names it, and any change empties the name; deleting it in one removes it
// from both.
TEST_F(FileSetDialogTest, SetsAreSavedLoadedAndDeletedInStepWithASecondDialog) {
    FileSetRun* first = NewRun();
    FileSetRun* second = NewRun();
    FileSetDialog* a = Open(first);
    FileSetDialog* b = Open(second);
    ASSERT_NE(nullptr, a);
    // Open returns the first window of the title, so this makes sure that the second dialog was
    // found and not the first one again.
    ASSERT_NE(a, b);
    b = nullptr;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        // Both dialogs have the same title, so b is found as the one that is not a.
        if (link->window != a && Str(link->window->GetTitle()) == Str(GetText(kTextFileSetTitle)))
            b = static_cast<FileSetDialog*>(link->window);
    }
    ASSERT_NE(nullptr, b);

    // Not confirmed with Enter; the saved set must contain it all the same, as the include list of
    // b shows after loading.
    Type(a, kFileSetIncludeFieldId, "*.c");
    ShowPage(a, kFileSetSizesPage);
    TypeChange(a, kFileSetMaximumId, "4096");
    EventRun save = {a->GetId(), ControlEvent{0, 0, kFileSetSaveId, kActionClick}};
    // The handler of Save waits for the naming dialog to close. Send would wait along with it and
    // leave no one to type the name, so the event runs in a task of its own.
    CreateTask(EventTask, &save, kTaskOrdinary);
    // WindowTitled settles the tasks first, which gives the event task time to open the naming
    // dialog.
    WindowBase* naming = WindowTitled(Str(GetText(kTextFileSetSaveTitle)));
    ASSERT_NE(nullptr, naming);
    Type(naming, kSetNameFieldId, "Sources");
    Click(naming, kSetSaveButtonId);
    EXPECT_EQ(nullptr, WindowTitled(Str(GetText(kTextFileSetSaveTitle))));
    // Shows that the handler has returned; save is a local, so its task must be over before the
    // test ends.
    EXPECT_TRUE(save.done);
    // A set is kept in a configuration section named by this prefix and the name typed by the
    // user.
    const std::string section = "SelectionSet Sources";
    ASSERT_TRUE(ConfigSectionExists(AutoString(Text(section))));
    EXPECT_EQ("Sources", Selection(a));
    EXPECT_EQ(Names{"Sources"}, SetRows(a));
    EXPECT_EQ(0, a->SelectedSetRow());
    EXPECT_EQ(Names{"Sources"}, SetRows(b)) << "the other dialog lists the new set";
    // The row is new to b, but b's filter was not loaded from it, so nothing is selected there.
    EXPECT_EQ(-1, b->SelectedSetRow());

    // Loaded in the second dialog: its fields show the set.
    ChooseSetRow(b, 0);
    EXPECT_EQ("Sources", Selection(b));
    EXPECT_EQ(0, b->SelectedSetRow());
    EXPECT_EQ(Names{"*.c"}, Include(b));
    EXPECT_EQ(4096u, b->Working().sizeMaximum);

    // Any change empties the name and the combo's selection.
    const struct {
        const char* change;
        int32_t page;
        ControlEvent event;
    } changes[] = {
        {"attribute click", kFileSetAttributesPage, {0, 0, kFileSetHiddenId, kActionClick}},
        {"condition box", kFileSetAttributesPage, {0, 0, kFileSetNotAllConditionsId, 1}},
        {"typed size", kFileSetSizesPage, {kEditTextChanged, 0, kFileSetMinimumId, kEditEventCode}},
        {"typed date", kFileSetDatesPage, {kEditTextChanged, 0, kFileSetLastDateId, kEditEventCode}},
        {"cleared patterns", kFileSetNamesPage, {0, 0, kFileSetIncludeClearId, kActionClick}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        // Loaded anew for each change: the change before has emptied the name, and without this
        // the checks below would pass on their own.
        ChooseSetRow(b, 0);
        ASSERT_EQ("Sources", Selection(b));
        ShowPage(b, c.page);
        // The typed changes send the event without new text, so the report of a change alone is
        // enough to empty the name.
        Send(b, c.event);
        EXPECT_EQ("", Selection(b));
        EXPECT_EQ(-1, b->SelectedSetRow());
    }

    // Deleted in the first, gone from both; the second, loaded from it
    // again, no longer names it.
    ChooseSetRow(b, 0);
    ASSERT_EQ("Sources", Selection(b));
    // Answer 2 is No and 1, used below, is Yes. Each expectation is set before the click that asks
    // the question.
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 2);
    Click(a, kFileSetDeleteId);
    EXPECT_TRUE(ConfigSectionExists(AutoString(Text(section)))) << "No keeps the set";
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 1);
    Click(a, kFileSetDeleteId);
    EXPECT_FALSE(ConfigSectionExists(AutoString(Text(section))));
    EXPECT_TRUE(SetRows(a).empty());
    EXPECT_TRUE(SetRows(b).empty());
    // Both dialogs carried the name, a from saving the set and b from loading it, so both must let
    // go of it.
    EXPECT_EQ("", Selection(a));
    EXPECT_EQ("", Selection(b));
    Click(a, kFileSetCancelId);
    // The deletion takes away the name but leaves b usable: it can still be accepted.
    Click(b, kFileSetAcceptId);
    EXPECT_EQ(kFileSetCancelled, first->result);
    EXPECT_TRUE(first->filter.nameLists.include.Count() == 0) << "Cancel hands nothing back";
    EXPECT_EQ(kFileSetAccepted, second->result);
}

TEST_F(FileSetDialogTest, ASetThatCannotBeReadIsToldAndChangesNothing) {
    // A pattern count with a pattern missing cannot be read.
    SortedVector* pairs = CreateConfigSection(AutoString(Text("SelectionSet Broken")));
    // Promises two patterns while none is stored in the section, so the set cannot be read in
    // full.
    SetConfigPair(pairs, AutoString(Text("IncludeCount")), AutoString(Text("2")));
    FileSetRun* run = NewRun();
    // A value to recognise: finding 9 afterwards shows that the failed load did not write into the
    // working filter.
    run->filter.sizeMinimum = 9;
    FileSetDialog* dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    // The set is listed although it cannot be read; the fault shows only when its row is chosen.
    ASSERT_EQ(Names{"Broken"}, SetRows(dialog));
    Questions().Expect(QuestionKind::Message, kTextFileSetUnreadable, 1);
    ChooseSetRow(dialog, 0);
    EXPECT_EQ(-1, dialog->SelectedSetRow());
    EXPECT_EQ(9u, dialog->Working().sizeMinimum);
    // The configuration must be unlocked after a failed read too, or the next use of it would find
    // it held.
    EXPECT_FALSE(IsConfigLocked());
    Click(dialog, kFileSetCancelId);
}

}  // namespace
