// The column and sort layout dialog, opened from a task over an owner
// window as the file windows open it, driven through its controls with the
// popup menus answered by a stand-in that records what they offered.
#include "tests/menus/dialog_test_support.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/paths/file_filter.h"
#include "foundation/paths/layout_words.h"
#include "foundation/text/text_table.h"
#include "menus/sets/column_layout/column_layout_dialog.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "tests/support/question_script.h"
#include "ui/controls/tab_strip.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"
#include "windows/filewindow/file_window_list.h"

namespace {

RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// The popups: the entries each one offered (accelerator marks dropped) and
// the answers the test scripted (-1: closed without a choice).
std::vector<std::vector<std::string>> g_Offered;
// Answers are taken from the front, one for each popup, and count the entries from 0.
std::deque<int32_t> g_Choices;

// Takes the place of the dialog's popup function: cuts the text at each double newline, drops the
// '\b' marks, records the entries and gives the next scripted answer. "Name\n\n\bSize" is recorded
// as "Name" and "Size". With no answer left it returns -1, as if the popup had been closed.
int32_t ScriptedPopup(const RcString& lines) {
    std::vector<std::string> entries;
    const std::string all = Str(lines);
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find("\n\n", start);
        std::string entry = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        entry.erase(std::remove(entry.begin(), entry.end(), '\b'), entry.end());
        entries.push_back(entry);
        // The text after the last separator is the last entry. A text that ends in a separator
        // leaves the loop through its condition instead, so no empty entry is added.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    g_Offered.push_back(entries);
    if (g_Choices.empty()) return -1;
    const int32_t choice = g_Choices.front();
    g_Choices.pop_front();
    return choice;
}

// Gives the dialog an owner to open over; it takes no part in the checks and answers events with
// 0.
class OwnerWindow : public WindowBase {
public:
    OwnerWindow() : WindowBase(300, 40, 160, 80, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }
};

// The input and outcome of one dialog run, shared by the test and LayoutTask. The dialog gets a
// pointer to the filter, so a run has to outlive its task. The result counts only once done is
// true.
struct LayoutRun {
    WindowSerialId owner = kNoWindow;
    FileFilter filter{};
    bool closeCode = false;
    int32_t result = 0;
    bool done = false;
};

// RunColumnLayoutDialog returns when the dialog has closed, so it runs in a task of its own while
// the test works the controls. The owner is found by serial id and stays locked until the dialog
// is over; done is set last, after the result.
void LayoutTask(void* argument) {
    LayoutRun& run = *static_cast<LayoutRun*>(argument);
    WindowBase* owner = LockWindowBySerial(run.owner);
    run.result = RunColumnLayoutDialog(&run.filter, owner, run.closeCode);
    UnlockWindowBySerial(run.owner);
    run.done = true;
}

// An event sent from a task of its own, for events that open a nested
// modal dialog and wait for it.
struct PendingEvent {
    WindowBase* dialog;
    ControlEvent event;
    bool done = false;
};

// Sends the event with the dialog locked, as an event from the input loop would need it held, and
// sets done once OnEvent has come back, which for a nested dialog is after that dialog has closed.
void SendTask(void* argument) {
    PendingEvent& pending = *static_cast<PendingEvent*>(argument);
    const WindowSerialId serial = pending.dialog->GetId();
    WindowBase* dialog = LockWindowBySerial(serial);
    if (dialog) {
        dialog->OnEvent(pending.event);
        // The event may have closed the dialog, so the lock is given back only when the serial id
        // still leads to the same window.
        if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
    }
    // An event can leave an error code in its task, as the OK button does, so the code is cleared
    // before the task ends.
    SetTaskError(0);
    pending.done = true;
}

class ColumnLayoutDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        CreateFileWindowList();
        CreateSettingsSetRing();
        // The offers and answers are globals, so what an earlier test left unused would otherwise
        // answer this test's popups.
        g_Offered.clear();
        g_Choices.clear();
        SetLayoutPopupFunctionForTesting(ScriptedPopup);
    }
    void TearDown() override {
        SetLayoutPopupFunctionForTesting(nullptr);
        DialogTest::TearDown();
        // The runs are freed after the base class has torn down, because a LayoutTask whose dialog
        // is still open writes into its run when the dialog ends.
        for (LayoutRun* run : runs_) {
            run->filter.Destroy();
            delete run;
        }
        // The stores go in the reverse order of their creation in SetUp.
        DestroySettingsSetRing();
        DestroyFileWindowList();
        FreeConfigStore();
    }

    // Opens the dialog for a filter of the directory mode (1 or 2) whose
    // words the test may change first.
    LayoutRun* Open(int32_t directoryMode, void (*prepare)(FileFilter*) = nullptr, bool closeCode = false) {
        auto* run = new LayoutRun;
        // Listed at once, so that TearDown frees the run even when no dialog appears.
        runs_.push_back(run);
        run->filter.Init();
        run->filter.directoryMode = directoryMode;
        if (prepare) prepare(&run->filter);
        run->closeCode = closeCode;
        run->owner = (new OwnerWindow)->GetId();
        CreateTask(LayoutTask, run, kTaskOrdinary);
        // The helpers below act on dialog_, which now moves to the newest dialog. A test with
        // several dialogs open sets it back by hand.
        dialog_ = NewDialog();
        // ASSERT_NE would need a function returning void, so a missing dialog is only noted here
        // and the tests assert dialog_ themselves before using it.
        EXPECT_NE(nullptr, dialog_);
        return run;
    }
    // The dialog the last request opened: one not seen before. Seen dialogs
    // go by serial id, since a new dialog may take the place in memory of
    // one already closed.
    ColumnLayoutDialog* NewDialog() {
        WindowBase* found = nullptr;
        SettleUntil([&] {
            // The window list is a ring with g_WindowList as its head, so the walk is over when it
            // comes back there.
            for (WindowLink* link = g_WindowList.next; link != &g_WindowList && !found; link = link->next) {
                WindowBase* window = link->window;
                if (Str(window->GetTitle()) != "Layout") continue;
                if (std::find(openedIds_.begin(), openedIds_.end(), window->GetId()) != openedIds_.end()) continue;
                found = window;
            }
            return found != nullptr;
        });
        if (!found) return nullptr;
        openedIds_.push_back(found->GetId());
        opened_.push_back(found);
        // The title alone picks the window, so the cast holds only as long as no other kind of
        // window is titled "Layout".
        return static_cast<ColumnLayoutDialog*>(found);
    }

    // A button whose popup the stand-in answers with the entry.
    void Choose(int32_t buttonId, int32_t entry) {
        // Queued before the click, since the popup asks for its answer while the click is being
        // handled.
        g_Choices.push_back(entry);
        Click(dialog_, buttonId);
    }
    void ShowPage(int32_t page) {
        // Select is called on the tab strip directly, so the window has to be locked here. The
        // lock is given back before Settle, which lets other tasks run that may want the same
        // window.
        const WindowSerialId serial = dialog_->GetId();
        ASSERT_EQ(dialog_, LockWindowBySerial(serial));
        dialog_->GetTabStrip()->Select(page);
        UnlockWindowBySerial(serial);
        Settle();
        ASSERT_EQ(page, dialog_->GetPage());
    }
    void SelectSet(int32_t row) {
        auto* combo = static_cast<NativeComboBox*>(dialog_->FindControlById(kLayoutSetListId));
        ASSERT_NE(nullptr, combo);
        // Sets the row in the combo box first; the click that follows carries the list's id to the
        // dialog, which then reads the row and loads that set.
        combo->SetCurSel(row);
        Click(dialog_, kLayoutSetListId);
    }
    std::string Caption(int32_t id) const { return Str(AutoString(dialog_->GetButtonLabelById(id))); }
    std::vector<int> Keys() const {
        std::vector<int> keys;
        const UnpackedLayout& layout = dialog_->GetLayout();
        // An entry is the key's code with kSortEntryDescending added when it sorts downwards. The
        // directory layout has seven keys, the other one eight.
        for (int32_t i = 0; i < LayoutKeyCount(layout.layout); ++i) keys.push_back(layout.sortEntries[i]);
        return keys;
    }
    std::vector<std::string> SetNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < dialog_->SetListCount(); ++i) names.push_back(Str(AutoString(dialog_->SetListName(i))));
        return names;
    }
    // Saves the dialog's layout under a name through the naming dialog.
    void SaveAs(const std::string& name) {
        // Save opens the naming dialog and waits for it inside OnEvent. Sent from this task, the
        // event would block the test before it could type the name, so SendTask sends it.
        PendingEvent pending{dialog_, ControlEvent{0, 0, kLayoutSaveId, kActionClick}};
        CreateTask(SendTask, &pending, kTaskOrdinary);
        WindowBase* naming = WindowTitled("Save Layout");
        ASSERT_NE(nullptr, naming);
        Type(naming, kSetNameFieldId, name);
        Click(naming, kSetSaveButtonId);
        Settle();
        // The pending event lives in this function's frame and SendTask uses it until done is set,
        // so the task has to be through before the function returns.
        ASSERT_TRUE(pending.done);
    }

    // Owned by the fixture and freed in TearDown.
    std::vector<LayoutRun*> runs_;
    // In the order of opening and in step with openedIds_, so a test can pick a dialog by index. A
    // pointer here is of no use once its dialog has closed.
    std::vector<WindowBase*> opened_;
    std::vector<WindowSerialId> openedIds_;
    // The dialog the helpers act on; null when the last Open found none.
    ColumnLayoutDialog* dialog_ = nullptr;
};

// Extension (1) is the first key and Size (2) the third. Choosing Size for the first place swaps
// the two places with their descending flags: 1, 0, 2 descending, 4, 3, 5, 7 becomes 2 descending,
// 0, 1, 4, 3, 5, 7. No key is lost or doubled.
TEST_F(ColumnLayoutDialogTest, ChoosingSizeForTheFirstKeyExchangesWholeEntries) {
    LayoutRun* run = Open(kFilterDirsBySortWord);
    ASSERT_NE(nullptr, dialog_);
    EXPECT_EQ("Extension", Caption(kFirstSortKeyId));
    EXPECT_EQ("Size", Caption(kFirstSortKeyId + 2));
    Click(dialog_, kFirstDescendingId + 2);
    EXPECT_EQ(1, dialog_->GetCheckById(kFirstDescendingId + 2));
    // The popup's third entry is Size.
    Choose(kFirstSortKeyId, 2);
    EXPECT_EQ((std::vector<int>{kSortKeySize | kSortEntryDescending, 0, 1, 4, 3, 5, 7}), Keys());
    EXPECT_EQ("Size", Caption(kFirstSortKeyId));
    EXPECT_EQ("Extension", Caption(kFirstSortKeyId + 2));
    EXPECT_EQ(1, dialog_->GetCheckById(kFirstDescendingId));
    EXPECT_EQ(0, dialog_->GetCheckById(kFirstDescendingId + 2));
    // A popup closed without a choice changes nothing.
    Choose(kFirstSortKeyId + 3, -1);
    EXPECT_EQ((std::vector<int>{kSortKeySize | kSortEntryDescending, 0, 1, 4, 3, 5, 7}), Keys());
    Click(dialog_, kLayoutOkId);
    EXPECT_TRUE(run->done);
    EXPECT_EQ(kColumnLayoutTaken, run->result);
    // Four bits an entry from the low end: A is Size (2) plus the descending bit (8), then 0, 1,
    // 4, 3, 5 and 7. The top digit 1 is the directory placement "First", which was not touched.
    EXPECT_EQ(0x1753410Au, run->filter.sortWords[0]);
    EXPECT_EQ(kDefaultSortWords[1], run->filter.sortWords[1]) << "the other layout stays";
}

TEST_F(ColumnLayoutDialogTest, ThePopupsOfEachLayoutOfferItsKeysAndColumns) {
    // The second layout adds Path both as a key and as a column, which makes eight keys and twelve
    // columns against seven and eleven.
    const struct {
        int32_t mode;
        std::vector<std::string> keys;
        size_t columns;
        bool eighthKeyButton;
    } cases[] = {
        {kFilterDirsBySortWord,
         {"Name", "Extension", "Size", "Creation", "Last Modification", "Last Access", "Attributes"}, 11, false},
        {kFilterDirsPass,
         {"Name", "Extension", "Size", "Creation", "Last Modification", "Last Access", "Path", "Attributes"}, 12,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        g_Offered.clear();
        LayoutRun* run = Open(c.mode);
        ASSERT_NE(nullptr, dialog_);
        // Answering -1 records the offer and leaves the layout alone, so the later checks of the
        // same case start from an unchanged dialog.
        Choose(kFirstSortKeyId, -1);
        ASSERT_EQ(1u, g_Offered.size());
        EXPECT_EQ(c.keys, g_Offered[0]);
        // Layout 2's eighth entry is a key with its own descending box;
        // layout 1's button 28 places the directories.
        EXPECT_EQ(c.eighthKeyButton, dialog_->FindControlById(kFirstDescendingId + 7) != nullptr);
        Choose(kFirstSortKeyId + 7, -1);
        EXPECT_EQ(c.eighthKeyButton ? c.keys : (std::vector<std::string>{"Leave Out", "First", "Sorted", "Last"}),
                  g_Offered.back());
        ShowPage(kColumnPage);
        Choose(kFirstColumnId, -1);
        EXPECT_EQ(c.columns, g_Offered.back().size());
        EXPECT_EQ(c.columns == 12, g_Offered.back().back() == "Path");
        EXPECT_EQ(c.columns == 12, dialog_->FindControlById(kFirstColumnId + 11) != nullptr);
        Click(dialog_, kLayoutCancelId);
        EXPECT_TRUE(run->done);
    }
}

TEST_F(ColumnLayoutDialogTest, ChoosingTheColumnAlreadyThereChangesNothing) {
    LayoutRun* run = Open(kFilterDirsPass);
    ASSERT_NE(nullptr, dialog_);
    ShowPage(kColumnPage);
    // Position 3 already holds Size, so this exchanges a place with itself, and both column words
    // have to come back as the defaults.
    Choose(kFirstColumnId + 3, kColumnSize);
    EXPECT_EQ(kColumnSize, dialog_->GetLayout().columns[3]);
    Click(dialog_, kLayoutOkId);
    EXPECT_EQ(kDefaultColumnWords[2], run->filter.columnWords[2]);
    EXPECT_EQ(kDefaultColumnWords[3], run->filter.columnWords[3]);
}

TEST_F(ColumnLayoutDialogTest, AHiddenColumnTakesItsFlagAlongAndCancelKeepsTheFilter) {
    LayoutRun* run = Open(kFilterDirsPass);
    ASSERT_NE(nullptr, dialog_);
    ShowPage(kColumnPage);
    EXPECT_EQ("Size", Caption(kFirstColumnId + 3));
    Click(dialog_, kFirstVisibleId + 3);  // hides Size
    EXPECT_EQ(0, dialog_->GetCheckById(kFirstVisibleId + 3));
    Choose(kFirstColumnId, kColumnSize);
    EXPECT_EQ("Size", Caption(kFirstColumnId));
    EXPECT_EQ("Icon", Caption(kFirstColumnId + 3));
    EXPECT_EQ(0, dialog_->GetCheckById(kFirstVisibleId)) << "Size stays hidden";
    EXPECT_EQ(1, dialog_->GetCheckById(kFirstVisibleId + 3)) << "Icon stays visible";
    // One bit a position, set when the column is hidden. Positions 6 to 10 are hidden from the
    // start (0x07C0). Hiding Size at position 3 gave 0x07C8, and its move to position 0 turns that
    // into 0x07C1.
    EXPECT_EQ(0x07C1, dialog_->GetLayout().hidden);
    Click(dialog_, kLayoutCancelId);
    EXPECT_TRUE(run->done);
    EXPECT_EQ(kColumnLayoutCancelled, run->result);
    // The changes were made to the dialog's working copy, so after Cancel the caller's filter
    // still holds its old words.
    EXPECT_EQ(kDefaultColumnWords[2], run->filter.columnWords[2]);
    EXPECT_EQ(kDefaultColumnWords[3], run->filter.columnWords[3]);
}

TEST_F(ColumnLayoutDialogTest, DefaultWordsComeBackUnchangedAndOkClosesWithTheCallersCode) {
    for (const bool closeCode : {false, true}) {
        for (const int32_t mode : {kFilterDirsBySortWord, kFilterDirsPass}) {
            SCOPED_TRACE(testing::Message() << mode << " " << closeCode);
            LayoutRun* run = Open(mode, nullptr, closeCode);
            ASSERT_NE(nullptr, dialog_);
            const WindowSerialId serial = dialog_->GetId();
            ASSERT_EQ(dialog_, LockWindowBySerial(serial));
            // Sent directly and not through Click, so that the error code OnEvent leaves in this
            // task can be read right afterwards: kErrHandled when the caller asked for the close
            // code, else kErrCancelled.
            dialog_->OnEvent(ControlEvent{0, 0, kLayoutOkId, kActionClick});
            EXPECT_EQ(closeCode ? kErrHandled : kErrCancelled, TakeTaskError(0));
            UnlockWindowBySerial(serial);
            SetTaskError(0);
            Settle();
            EXPECT_TRUE(run->done);
            EXPECT_EQ(kColumnLayoutTaken, run->result);
            // The words of both layouts are compared, the edited one and the other: unpacking and
            // packing again must not change a bit of a sound layout.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(kDefaultColumnWords[i], run->filter.columnWords[i]) << i;
            for (int i = 0; i < 2; ++i) EXPECT_EQ(kDefaultSortWords[i], run->filter.sortWords[i]) << i;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(kDefaultSwitches[i], run->filter.switches[i]) << i;
        }
    }
}

TEST_F(ColumnLayoutDialogTest, DamagedWordsAreShownAndGivenBackAsPermutations) {
    LayoutRun* run = Open(kFilterDirsPass, [](FileFilter* filter) {
        filter->columnWords[2] = 0xFEDC3210;  // codes past the column names
        filter->columnWords[3] = 0x8000BA98;  // position 15's flag, unused
        filter->sortWords[1] = 0x00000000;    // Name eight times
    });
    ASSERT_NE(nullptr, dialog_);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), Keys());
    ShowPage(kColumnPage);
    EXPECT_EQ("Attributes", Caption(kFirstColumnId + 4));
    EXPECT_EQ("Date of Last Access", Caption(kFirstColumnId + 9));
    // The exchanges lose nothing: Path to the front and back again.
    Choose(kFirstColumnId, kColumnPath);
    // Path stood at position 11 and has changed places with code 0. Choosing it again for position
    // 11 swaps the two back, so the words below show no trace of the moves.
    Choose(kFirstColumnId + 11, kColumnPath);
    Click(dialog_, kLayoutOkId);
    // Positions 4 to 7 held C to F, which name no column. The codes missing from the layout, 4 to
    // 7, take those places in ascending order.
    EXPECT_EQ(0x76543210u, run->filter.columnWords[2]);
    // The low half holds the columns of positions 8 to 11, the high half the hidden flags. Flag 15
    // belongs to no column and is handed back as it came.
    EXPECT_EQ(0x8000BA98u, run->filter.columnWords[3]);
    // The first Name keeps its place, and the seven repeats give way to the missing keys 1 to 7.
    EXPECT_EQ(0x76543210u, run->filter.sortWords[1]);
}

TEST_F(ColumnLayoutDialogTest, NamedLayoutsLoadSaveAndDelete) {
    // Two layouts saved before the dialog opens, one of them damaged, and a
    // third that cannot be read.
    FileFilter saved;
    saved.Init();
    // Read from the low end the keys are 0, 1, 2, 4, 3, 5, 6, 7: ascending but for 3 and 4, which
    // is how the checks below recognise this set.
    saved.sortWords[1] = 0x76534210;
    CreateConfigSection(AutoString(Text("MultiViewLayout by name")));
    saved.Save(AutoString(Text("MultiViewLayout by name")));
    saved.columnWords[2] = 0x11111111;
    CreateConfigSection(AutoString(Text("MultiViewLayout damaged")));
    saved.Save(AutoString(Text("MultiViewLayout damaged")));
    saved.Destroy();
    // The section exists and so is listed, but its value under text 117 is no number, which makes
    // loading fail.
    SetConfigPair(CreateConfigSection(AutoString(Text("MultiViewLayout unreadable"))), GetText(117),
                  AutoString(Text("not a number")));
    // Sections of another prefix belong to another family: this dialog must neither list nor
    // delete this one.
    CreateConfigSection(AutoString(Text("ListViewLayout other family")));

    LayoutRun* run = Open(kFilterDirsPass);
    ASSERT_NE(nullptr, dialog_);
    // The list shows the names without the family's prefix and in alphabetical order.
    EXPECT_EQ((std::vector<std::string>{"by name", "damaged", "unreadable"}), SetNames());
    EXPECT_EQ(-1, dialog_->SelectedSet());

    SelectSet(0);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 3, 5, 6, 7}), Keys());
    EXPECT_EQ("by name", Str(dialog_->GetWorkingFilter().layoutText));
    EXPECT_EQ(0, dialog_->SelectedSet());
    // Loading has to release the config store on success, and also on the failure checked further
    // down.
    EXPECT_FALSE(IsConfigLocked());

    SelectSet(1);
    const UnpackedLayout& layout = dialog_->GetLayout();
    // Name eight times: the later seven give way to the missing codes.
    EXPECT_EQ((std::vector<int>{1, 0, 2, 3, 4, 5, 7, 8, 6, 9, 10, 11}),
              std::vector<int>(layout.columns, layout.columns + kColumnPositions));

    // The expected question and its answer have to be scripted before the click that raises it.
    Questions().Expect(QuestionKind::Message, kTextLayoutSetUnreadable, 1);
    SelectSet(2);
    EXPECT_FALSE(IsConfigLocked());
    EXPECT_EQ("damaged", Str(dialog_->GetWorkingFilter().layoutText)) << "the layout shown stays";

    // Any change: no named layout any more.
    Click(dialog_, kFirstDescendingId + 7);
    // The dialog no longer shows what is stored under the name, so both the selection and the name
    // kept in the filter are dropped.
    EXPECT_EQ(-1, dialog_->SelectedSet());
    EXPECT_EQ("", Str(dialog_->GetWorkingFilter().layoutText));

    // The eighth key's descending bit is bit 31 of the sort word: saved and
    // read back.
    SaveAs("eighth descending");
    EXPECT_EQ((std::vector<std::string>{"by name", "damaged", "eighth descending", "unreadable"}), SetNames());
    // The new set is selected at its sorted place, between "damaged" and "unreadable".
    EXPECT_EQ(2, dialog_->SelectedSet());
    EXPECT_EQ("eighth descending", Str(dialog_->GetWorkingFilter().layoutText));
    FileFilter reread;
    reread.Init();
    // Reads the stored section without the dialog, so that the packed bit itself is checked.
    EXPECT_EQ(1, reread.LoadLayout(AutoString(Text("MultiViewLayout eighth descending"))));
    EXPECT_EQ(0x80000000u, reread.sortWords[1] & 0x80000000u);
    reread.Destroy();
    // Loading another set first makes sure the flag seen next was read from the store and is not
    // left over from before.
    SelectSet(0);
    SelectSet(2);
    EXPECT_EQ(kSortKeyAttributes | kSortEntryDescending, dialog_->GetLayout().sortEntries[7]);

    // Delete asks; No keeps the set.
    SelectSet(0);
    // Answer 2 is No and 1 is Yes, so the section survives the first click and is gone after the
    // second.
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 2);
    Click(dialog_, kLayoutDeleteId);
    EXPECT_NE(nullptr, FindNamedConfigSection(AutoString(Text("MultiViewLayout by name"))));
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 1);
    Click(dialog_, kLayoutDeleteId);
    EXPECT_EQ(nullptr, FindNamedConfigSection(AutoString(Text("MultiViewLayout by name"))));
    EXPECT_EQ((std::vector<std::string>{"damaged", "eighth descending", "unreadable"}), SetNames());
    EXPECT_NE(nullptr, FindNamedConfigSection(AutoString(Text("ListViewLayout other family"))));

    Click(dialog_, kLayoutOkId);
    EXPECT_EQ(kColumnLayoutTaken, run->result);
    // The layout of the set loaded last, which is gone now.
    EXPECT_EQ(0x76534210u, run->filter.sortWords[1]);
}

TEST_F(ColumnLayoutDialogTest, DialogsOfOneFamilyKeepTheirListsInStep) {
    FileFilter saved;
    saved.Init();
    CreateConfigSection(AutoString(Text("MultiViewLayout middle")));
    saved.Save(AutoString(Text("MultiViewLayout middle")));
    saved.Destroy();
    // Two dialogs of one family and one of the other, open at the same time; opened_ holds them in
    // this order.
    LayoutRun* runs[3] = {Open(kFilterDirsPass), Open(kFilterDirsPass), Open(kFilterDirsBySortWord)};
    ColumnLayoutDialog* saving = static_cast<ColumnLayoutDialog*>(opened_[0]);
    ColumnLayoutDialog* watching = static_cast<ColumnLayoutDialog*>(opened_[1]);
    ColumnLayoutDialog* directory = static_cast<ColumnLayoutDialog*>(opened_[2]);
    ASSERT_NE(nullptr, directory);
    dialog_ = watching;
    SelectSet(0);
    ASSERT_EQ("middle", Str(watching->GetWorkingFilter().layoutText));

    // A set made before the one shown: the watcher still shows its own.
    dialog_ = saving;
    // "aardvark" sorts before "middle", so the watching dialog's selection must move from row 0 to
    // row 1 to stay on the same set.
    SaveAs("aardvark");
    dialog_ = watching;
    EXPECT_EQ((std::vector<std::string>{"aardvark", "middle"}), SetNames());
    EXPECT_EQ(1, watching->SelectedSet());
    dialog_ = directory;
    EXPECT_TRUE(SetNames().empty()) << "another family";

    // The set shown deleted in the other dialog: gone from both.
    dialog_ = saving;
    // "middle" is row 1 now that "aardvark" stands above it.
    SelectSet(1);
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 1);
    Click(saving, kLayoutDeleteId);
    dialog_ = watching;
    EXPECT_EQ(std::vector<std::string>{"aardvark"}, SetNames());
    EXPECT_EQ(-1, watching->SelectedSet());
    // Each dialog has to be closed for its LayoutTask to return and set done.
    for (WindowBase* dialog : opened_) Click(dialog, kLayoutCancelId);
    for (LayoutRun* run : runs) EXPECT_TRUE(run->done);
}

TEST_F(ColumnLayoutDialogTest, PlacementsAndSwitchesOfTheDirectoryLayout) {
    LayoutRun* run = Open(kFilterDirsBySortWord);
    ASSERT_NE(nullptr, dialog_);
    EXPECT_EQ("First", Caption(kDirectoryPlacementId));
    EXPECT_EQ("Like Files", Caption(kContainerPlacementId));
    // The placement popup counts Leave Out 0, First 1, Sorted 2, Last 3; in the container popup, 1
    // is Like Directories.
    Choose(kDirectoryPlacementId, 3);
    Choose(kContainerPlacementId, 1);
    EXPECT_EQ("Last", Caption(kDirectoryPlacementId));
    EXPECT_EQ("Like Directories", Caption(kContainerPlacementId));
    ShowPage(kColumnPage);
    Click(dialog_, kFirstSwitchId);
    Click(dialog_, kFirstSwitchId + 2);
    EXPECT_EQ(0, dialog_->GetCheckById(kFirstSwitchId));
    EXPECT_EQ(1, dialog_->GetCheckById(kFirstSwitchId + 2));
    Click(dialog_, kLayoutOkId);
    // The top digit packs both placements: Last (3) in its low two bits and Like Directories (1)
    // above them, 3 + 1 * 4 = 7. The seven keys below it stay 1, 0, 2, 4, 3, 5, 7.
    EXPECT_EQ(0x77534201u, run->filter.sortWords[0]);
    // The first and third switch were turned over, from on to off and from off to on, while the
    // second keeps its value.
    EXPECT_EQ(0, run->filter.switches[0]);
    EXPECT_EQ(1, run->filter.switches[1]);
    EXPECT_EQ(1, run->filter.switches[2]);
}

}  // namespace
