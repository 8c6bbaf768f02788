// The program-wide file-mask list and its dialog: the built-in masks of a
// fresh start, the order (case variants side by side, upper case first,
// exact repeats once), damaged stored lists that keep what was read, the
// save, and the dialog in both modes driven through its controls, two
// dialogs of two tasks kept in step with their marks on the right rows.
#include "tests/menus/dialog_test_support.h"

#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "menus/masks/file_mask_list.h"
#include "menus/masks/file_masks_module.h"
#include "menus/masks/mask_list_dialog.h"
#include "tests/support/question_script.h"
#include "ui/controls/key_control.h"
#include "ui/boxes/input_checks.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"

namespace {

using Masks = std::vector<std::string>;

// The length is passed along with the characters, so the text isn't measured by a terminating
// zero.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// Copies the masks in list order, so comparing with a literal checks the sorting as well as the
// content.
Masks ListedMasks() {
    Masks masks;
    for (int32_t i = 0; i < g_FileMasks.Count(); ++i) masks.push_back(Str(*static_cast<RcString*>(g_FileMasks.GetAt(i))));
    return masks;
}

const RcString& Section() { return GetText(kTextMaskSection); }

// A stored mask section: the count text (null: no count key) and the keys
// by index (null: the key is missing).
void StoreSection(const char* count, const std::vector<const char*>& masks) {
    // Count and keys are written independently, so a case can make them disagree.
    SortedVector* pairs = CreateConfigSection(Section());
    if (count) SetConfigPair(pairs, GetText(kTextMaskCountKey), AutoString(Text(count)));
    for (size_t i = 0; i < masks.size(); ++i) {
        // A null entry skips its key but still uses up its number: {"*.c", nullptr, "*.a"} stores
        // Mask0 and Mask2 and leaves a gap at Mask1.
        if (!masks[i]) continue;
        AutoString key(Text(Str(GetText(kTextMaskKeyPrefix)) + std::to_string(i)));
        SetConfigPair(pairs, key, AutoString(Text(masks[i])));
    }
}

std::string StoredValue(const std::string& key) {
    const RcString* value = FindConfigValue(Section(), AutoString(Text(key)));
    // The marker keeps a missing key apart from one stored with an empty value.
    return value ? Str(*value) : "<none>";
}

std::vector<int> g_Explained;
// Takes the place of the input message. It checks by title that the message belongs to the mask
// dialog, and records the leading text id so that repeated messages show up as extra entries.
void RecordExplanation(WindowBase* owner, const RcString&, int, int32_t, int leadingTextId) {
    EXPECT_TRUE(owner && Str(owner->GetTitle()) == Str(GetText(kTextMaskDialogTitle)));
    g_Explained.push_back(leadingTextId);
}

// Shared between a test and the task that runs its dialog. It lives on the test's stack, so the
// dialog has to be closed before the test leaves that scope. An empty chosen list with cancelled
// false means OK with nothing marked.
struct ChoiceRun {
    WindowSerialId owner = kNoWindow;
    MaskChoice mode = MaskChoice::kSingle;
    bool done = false;
    bool cancelled = false;
    Masks chosen;
};

void ChoiceTask(void* argument) {
    ChoiceRun& run = *static_cast<ChoiceRun*>(argument);
    WindowBase* owner = run.owner != kNoWindow ? LockWindowBySerial(run.owner) : nullptr;
    // Run returns when the dialog is closed, so it needs a task of its own while the test works
    // the controls.
    SortedVector* result = MaskListDialog::Run(owner, run.mode);
    // Null means cancelled. A list without entries is still a choice.
    run.cancelled = result == nullptr;
    if (result) {
        for (int32_t i = 0; i < result->Count(); ++i) run.chosen.push_back(Str(*static_cast<RcString*>(result->GetAt(i))));
        // The caller owns the result: the strings are released first, then the vector that holds
        // them.
        ClearStringVector(result);
        delete result;
    }
    if (owner) UnlockWindowBySerial(run.owner);
    // Set last, after the masks are copied and the owner is unlocked, so a test that sees done can
    // read the other fields.
    run.done = true;
}

// Drives the dialog through its controls from the test's own task, while the dialogs run in
// theirs. The mask list is one global shared by all open dialogs, so it is set before a dialog is
// opened and emptied after the test.
class MaskListTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        g_StartWithoutConfig = 0;
    }
    void TearDown() override {
        DialogTest::TearDown();
        ClearStringVector(&g_FileMasks);
        FreeConfigStore();
        g_StartWithoutConfig = 0;
    }

    // The list holding exactly these masks.
    static void UseMasks(const Masks& masks) {
        // Goes round InitFileMaskList, so the lock is set up here. InsertFileMask sorts as it
        // inserts, so the order of the argument doesn't matter and row numbers in the tests refer
        // to the sorted list.
        ClearStringVector(&g_FileMasks);
        g_FileMaskLock.Init(0);
        for (const std::string& mask : masks) InsertFileMask(AutoString(Text(mask)));
    }

    // Opens a dialog from a task of its own; returns the dialog.
    MaskListDialog* Open(ChoiceRun* run, MaskChoice mode) {
        // The run must outlive the dialog, because the task writes its result there on closing.
        run->mode = mode;
        const int32_t before = CountOpenMaskDialogs();
        CreateTask(ChoiceTask, run, kTaskOrdinary);
        Settle();
        // The new dialog stands at the head of the ring, which is why the one after the ring's own
        // head is returned. The count makes sure that a dialog did open and an older one isn't
        // taken for it.
        EXPECT_EQ(before + 1, CountOpenMaskDialogs());
        return g_OpenMaskDialogs.next->dialog;
    }

    static void MarkRow(MaskListDialog* dialog, int32_t item) {
        ListBox* list = dialog->GetList();
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        // The event carries the row relative to the first visible one: item 5 in a list scrolled
        // to 3 is sent as 2. The dialog is locked while it handles the event.
        list->OnEvent(ControlEvent{10, item - list->GetTopItem(), kMaskListId, kActionClick});
        UnlockWindowBySerial(dialog->GetId());
        Settle();
    }
    static void ListKey(MaskListDialog* dialog, int32_t key) {
        // List keys arrive as an event whose code is the key added to kKeyEventCode, with the
        // current row as position.
        Send(dialog, ControlEvent{0, dialog->GetList()->GetCurrent(), kMaskListId, key + kKeyEventCode});
    }
    static void SetCurrent(MaskListDialog* dialog, int32_t item) {
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->GetList()->SetCurrent(item, false);
        UnlockWindowBySerial(dialog->GetId());
    }
    static Masks MarkedRows(MaskListDialog* dialog) {
        // Reads the marks in list order, so the result says nothing about the order in which the
        // rows were marked.
        Masks marked;
        for (int32_t i = 0; i < g_FileMasks.Count(); ++i)
            if (dialog->GetList()->IsMarked(i)) marked.push_back(ListedMasks()[size_t(i)]);
        return marked;
    }
    static std::string FieldText(MaskListDialog* dialog) { return Str(AutoString(dialog->GetEditTextById(kMaskFieldId))); }
};

TEST_F(MaskListTest, AFreshStartListsTheSeventyThreeBuiltInMasksSortedAndOnce) {
    // Both starts must end in the same list: the flag set, and the flag clear with a store that
    // has no mask section.
    for (const bool withoutConfig : {true, false}) {
        SCOPED_TRACE(withoutConfig ? "fresh start" : "a configuration that stored no masks yet");
        g_StartWithoutConfig = withoutConfig;
        InitFileMaskList();
        const Masks masks = ListedMasks();
        ASSERT_EQ(size_t(kBuiltinMaskCount), masks.size());
        EXPECT_EQ("*", masks.front());
        std::vector<std::string> upper;
        for (const std::string& mask : masks) {
            std::string folded = mask;
            // toupper is undefined for negative values, so the character goes through unsigned
            // char first.
            for (char& c : folded) c = char(toupper(static_cast<unsigned char>(c)));
            upper.push_back(folded);
        }
        // The order ignores case, so the folded copies are compared. The masks themselves needn't
        // be sorted byte by byte.
        EXPECT_TRUE(std::is_sorted(upper.begin(), upper.end()));
        // Looking at neighbours is enough, because the sorted list puts equal masks side by side.
        EXPECT_TRUE(std::adjacent_find(masks.begin(), masks.end()) == masks.end());
        for (int id : kBuiltinMaskTextIds) EXPECT_GE(FindFileMask(GetText(id)), 0) << id;
        ClearStringVector(&g_FileMasks);
    }
    EXPECT_TRUE(Questions().Recorded().empty()) << "no message on a fresh start";
}

TEST_F(MaskListTest, CaseVariantsAreBothKeptUpperCaseFirstAndExactRepeatsAreDropped) {
    UseMasks({});
    // Variants of one mask are ordered with upper case first: *.TXT, *.Txt, *.txt. Typing *.txt
    // again changes nothing, and "  *.TXT  " is trimmed to a mask already there. *.a goes in front
    // because A sorts before T, and a blank text adds nothing.
    const struct {
        const char* typed;
        Masks after;
    } steps[] = {
        {"*.txt", {"*.txt"}},
        {"*.TXT", {"*.TXT", "*.txt"}},
        {"*.Txt", {"*.TXT", "*.Txt", "*.txt"}},
        {"*.txt", {"*.TXT", "*.Txt", "*.txt"}},
        {"  *.TXT  ", {"*.TXT", "*.Txt", "*.txt"}},
        {"*.a", {"*.a", "*.TXT", "*.Txt", "*.txt"}},
        {"   ", {"*.a", "*.TXT", "*.Txt", "*.txt"}},
    };
    ChoiceRun run;
    MaskListDialog* dialog = Open(&run, MaskChoice::kMultiple);
    // Enter in the field adds (below) instead of pressing OK.
    EXPECT_TRUE(dialog->FindControlById(kMaskFieldId)->WantsKey(kKeyEnter));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        Type(dialog, kMaskFieldId, step.typed);
        // The position in the table picks the way of adding: the first three steps press the Add
        // button, the others press Enter in the field. Both must behave alike, so moving rows
        // changes what is covered.
        if (&step - steps < 3) {
            Click(dialog, kMaskAddId);
        } else {
            Send(dialog, ControlEvent{kEditEnterPressed, 0, kMaskFieldId, kEditEventCode});
        }
        EXPECT_FALSE(run.done);
        EXPECT_EQ(step.after, ListedMasks());
        // The rows shown must follow the list, also when a step adds nothing.
        EXPECT_EQ(int32_t(step.after.size()), dialog->GetList()->GetCount());
        EXPECT_EQ("", FieldText(dialog)) << "the field is emptied";
    }
    // The typed masks are marked: a mask typed again stays marked once.
    EXPECT_EQ((Masks{"*.a", "*.TXT", "*.Txt", "*.txt"}), MarkedRows(dialog));
    Click(dialog, kMaskCancelId);
    EXPECT_TRUE(run.done);
}

TEST_F(MaskListTest, DamagedStoredListsKeepTheMasksReadAndSayItOnce) {
    // Reading goes from key 0 up to the count and stops at the first missing key. With Mask1
    // absent, *.a under Mask2 is lost and *.c stays. That also ends the read early for a count of
    // 2147483647. A count that is missing, negative or no number yields no masks. An exact repeat
    // merely collapses, three stored keys giving two masks, and isn't reported as damage.
    const struct {
        const char* name;
        const char* count;
        std::vector<const char*> keys;
        Masks kept;
        bool message;
    } cases[] = {
        {"complete", "3", {"*.c", "*.b", "*.a"}, {"*.a", "*.b", "*.c"}, false},
        {"a key missing in the middle", "3", {"*.c", nullptr, "*.a"}, {"*.c"}, true},
        {"the last key missing", "3", {"*.c", "*.b"}, {"*.b", "*.c"}, true},
        {"count missing", nullptr, {"*.c"}, {}, true},
        {"count not a number", "three", {"*.c"}, {}, true},
        {"count negative", "-1", {"*.c"}, {}, true},
        {"count past the keys", "2147483647", {"*.c"}, {"*.c"}, true},
        {"empty list", "0", {}, {}, false},
        {"exact repeat stored", "3", {"*.c", "*.C", "*.c"}, {"*.C", "*.c"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each round, so keys left from the round before can't fill a gap.
        CreateConfigStore();
        StoreSection(c.count, c.keys);
        if (c.message) Questions().Expect(QuestionKind::Message, kTextMasksNotRead, 1);
        InitFileMaskList();
        EXPECT_EQ(c.kept, ListedMasks());
        // What was kept is what the next start reads: never an empty list
        // saved over masks that could be read.
        SaveFileMaskList();
        // The count written is that of the masks kept, not the one read: the round with 2147483647
        // saves 1. The keys are numbered again from 0 without gaps.
        EXPECT_EQ(std::to_string(c.kept.size()), StoredValue(Str(GetText(kTextMaskCountKey))));
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(c.kept[i], StoredValue(Str(GetText(kTextMaskKeyPrefix)) + std::to_string(i)));
        // The key after the last one must be gone. In the round with the repeat, Mask2 was stored
        // before and has to disappear, since only two masks are kept.
        EXPECT_EQ("<none>", StoredValue(Str(GetText(kTextMaskKeyPrefix)) + std::to_string(c.kept.size())));
    }
    // Six of the nine cases set message, hence the six expected below.
    const size_t messages = std::count_if(Questions().Recorded().begin(), Questions().Recorded().end(),
                                          [](const RecordedQuestion& q) { return q.textId == kTextMasksNotRead; });
    EXPECT_EQ(6u, messages) << "one message for each damaged list";
}

TEST_F(MaskListTest, SavingWritesTheCountAndTheMasksWithoutMarkingTheConfigurationModified) {
    UseMasks({"*.b", "*.A"});
    // Five old keys lie under the new two, so the save has to clear the section and not just
    // overwrite Mask0 and Mask1.
    StoreSection("5", {"x", "x", "x", "x", "x"});
    g_ConfigModified = 0;
    SaveFileMaskList();
    EXPECT_EQ("2", StoredValue("Count"));
    EXPECT_EQ("*.A", StoredValue("Mask0"));
    EXPECT_EQ("*.b", StoredValue("Mask1"));
    EXPECT_EQ("<none>", StoredValue("Mask2"));
    // A save writes into the store without raising the modified flag, unlike a deletion in the
    // dialog, which sets it.
    EXPECT_EQ(0, g_ConfigModified);
    // Saving also empties the list, so the second save below stores a count of 0.
    EXPECT_EQ(0, g_FileMasks.Count());
    SaveFileMaskList();
    EXPECT_EQ("0", StoredValue("Count"));
    EXPECT_EQ("<none>", StoredValue("Mask0"));
    // What was saved reads back.
    InitFileMaskList();
    // A stored count of 0 is a valid empty list. It must not bring the built-in masks back, as a
    // store without the section does.
    EXPECT_TRUE(ListedMasks().empty());
}

TEST_F(MaskListTest, SingleChoiceReturnsTheTypedOrCurrentMaskAndAnEmptyFieldKeepsItOpen) {
    // Sorted, the rows are *, *.a and *.b, so row 2 below is *.b.
    UseMasks({"*.b", "*.a", "*"});
    ChoiceRun run;
    MaskListDialog* dialog = Open(&run, MaskChoice::kSingle);
    EXPECT_EQ("*", FieldText(dialog)) << "preset with the first mask";
    SetCurrent(dialog, 2);
    EXPECT_EQ("*.b", FieldText(dialog)) << "a row made current fills the field";
    // A text of blanks is treated like an empty one: OK is ignored and the task stays in Run.
    for (const char* empty : {"", "    "}) {
        Type(dialog, kMaskFieldId, empty);
        Click(dialog, kMaskOkId);
        EXPECT_FALSE(run.done);
    }
    SetInputMessageFunction(RecordExplanation);
    // The bar is refused here because a field joins several masks with it, as in *.a|*.c in the
    // browse test. The list is cleared each time, so the comparison demands exactly one message
    // per refusal.
    for (const char* refused : {"a|b", "tab\there", "<", "line\nbreak"}) {
        SCOPED_TRACE(refused);
        g_Explained.clear();
        Type(dialog, kMaskFieldId, refused);
        Click(dialog, kMaskOkId);
        EXPECT_FALSE(run.done) << "a refused mask keeps the dialog open";
        EXPECT_EQ(std::vector<int>{kTextBadFileName}, g_Explained) << "explained on the dialog";
    }
    SetInputMessageFunction(nullptr);
    // Surrounding blanks are cut off before the mask is returned.
    Type(dialog, kMaskFieldId, " *.new ");
    Click(dialog, kMaskOkId);
    ASSERT_TRUE(run.done);
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(Masks{"*.new"}, run.chosen);
    EXPECT_EQ((Masks{"*", "*.a", "*.b"}), ListedMasks()) << "choosing adds nothing";
    EXPECT_EQ(0, CountOpenMaskDialogs());

    ChoiceRun twice;
    dialog = Open(&twice, MaskChoice::kSingle);
    // The double click chooses row 1, *.a, and closes the dialog, although the field was preset
    // with the first mask.
    Send(dialog, ControlEvent{10, 1, kMaskListId, kActionDoubleClick});
    ASSERT_TRUE(twice.done);
    EXPECT_EQ(Masks{"*.a"}, twice.chosen);
}

TEST_F(MaskListTest, MultipleChoiceReturnsTheMarkedMasksAndCancelReturnsNullEvenWithMarks) {
    UseMasks({"*.d", "*.c", "*.b", "*.a"});
    // The rows are *.a, *.b, *.c and *.d after sorting. Marks set as 3, then 1 come back as *.b,
    // *.d, in list order and not in the order of clicking.
    const struct {
        const char* name;
        std::vector<int32_t> marks;
        int32_t close;  // control id, or -1 for Enter on the list, -2 for the close box
        bool cancelled;
        Masks chosen;
    } cases[] = {
        {"OK with marks", {3, 1}, kMaskOkId, false, {"*.b", "*.d"}},
        {"OK without marks", {}, kMaskOkId, false, {}},
        {"Enter without marks takes the current row", {}, -1, false, {"*.a"}},
        {"Enter with marks", {2}, -1, false, {"*.c"}},
        {"Cancel with marks", {0, 2}, kMaskCancelId, true, {}},
        {"close box with marks", {1}, -2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceRun run;
        MaskListDialog* dialog = Open(&run, MaskChoice::kMultiple);
        for (int32_t row : c.marks) MarkRow(dialog, row);
        // Row 0 is current in each case. Enter therefore returns *.a when nothing is marked, but
        // with row 2 marked it returns *.c: marks go before the current row.
        SetCurrent(dialog, 0);
        if (c.close == -1) {
            ListKey(dialog, kKeyEnter);
        } else if (c.close == -2) {
            Send(dialog, ControlEvent{0, 0, kEventCloseRequest, 0});
        } else {
            Click(dialog, c.close);
        }
        ASSERT_TRUE(run.done);
        // OK without marks and Cancel both leave chosen empty. Only this flag, taken from the null
        // result, tells them apart.
        EXPECT_EQ(c.cancelled, run.cancelled);
        EXPECT_EQ(c.chosen, run.chosen);
    }
}

TEST_F(MaskListTest, DeletingTakesTheMarkedMasksWhenTheCurrentRowIsMarkedElseTheCurrentOne) {
    // The popup deletes all marked rows if the current one is among them: marks 0, 2, 3 with row 2
    // current leave *.b and *.e. With row 1 current and unmarked, just *.b goes. Del takes the
    // current row alone, even when it is marked along with others.
    const struct {
        const char* name;
        MaskChoice mode;
        std::vector<int32_t> marks;
        int32_t current;
        bool byDel;
        Masks left;
    } cases[] = {
        {"current marked: all marked", MaskChoice::kMultiple, {0, 2, 3}, 2, false, {"*.b", "*.e"}},
        {"current unmarked: only it", MaskChoice::kMultiple, {0, 2}, 1, false, {"*.a", "*.c", "*.d", "*.e"}},
        {"Del: only the current one", MaskChoice::kMultiple, {0, 2}, 2, true, {"*.a", "*.b", "*.d", "*.e"}},
        {"single choice", MaskChoice::kSingle, {}, 4, false, {"*.a", "*.b", "*.c", "*.d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseMasks({"*.a", "*.b", "*.c", "*.d", "*.e"});
        ChoiceRun run;
        MaskListDialog* dialog = Open(&run, c.mode);
        for (int32_t row : c.marks) MarkRow(dialog, row);
        SetCurrent(dialog, c.current);
        // Cleared after the dialog is set up, so the 1 expected below comes from the deletion.
        g_ConfigModified = 0;
        if (c.byDel) {
            ListKey(dialog, kKeyDelete);
        } else {
            ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
            // Called directly in place of the popup menu, with the mask of the current row, while
            // this task holds the dialog's lock.
            dialog->DeleteChosenInPopup(*static_cast<RcString*>(g_FileMasks.GetAt(c.current)));
            UnlockWindowBySerial(dialog->GetId());
        }
        EXPECT_EQ(c.left, ListedMasks());
        EXPECT_EQ(int32_t(c.left.size()), dialog->GetList()->GetCount());
        EXPECT_EQ(1, g_ConfigModified);
        Click(dialog, kMaskCancelId);
        EXPECT_TRUE(run.done);
    }
}

TEST_F(MaskListTest, TwoDialogsOfTwoTasksStayInStepWithTheirMarksOnTheRightRows) {
    UseMasks({"*.b", "*.d", "*.f"});
    // Both dialogs show the same global list, but each has its own marks. A change made in one
    // must shift the rows and marks of the other.
    ChoiceRun firstRun, secondRun;
    MaskListDialog* first = Open(&firstRun, MaskChoice::kMultiple);
    MaskListDialog* second = Open(&secondRun, MaskChoice::kMultiple);
    MarkRow(second, 1);  // *.d
    MarkRow(second, 2);  // *.f
    MarkRow(first, 0);   // *.b

    // Added in the first: the second lists it in order, its marks move along.
    Type(first, kMaskFieldId, "*.c");
    // The new *.c lands at row 1, so the marks of the second dialog move from rows 1 and 2 to 2
    // and 3. In the first dialog the typed mask gets marked itself.
    Click(first, kMaskAddId);
    EXPECT_EQ((Masks{"*.b", "*.c", "*.d", "*.f"}), ListedMasks());
    EXPECT_EQ(4, second->GetList()->GetCount());
    EXPECT_EQ((Masks{"*.d", "*.f"}), MarkedRows(second));
    EXPECT_EQ((Masks{"*.b", "*.c"}), MarkedRows(first));

    // Deleted in the second: the first loses the row, its marks stay put.
    SetCurrent(second, 0);
    // Del takes the current row, *.b, and leaves the marked ones alone. In the first dialog *.b
    // loses its mark with its row, and the mark of *.c moves from row 1 to row 0.
    ListKey(second, kKeyDelete);
    EXPECT_EQ((Masks{"*.c", "*.d", "*.f"}), ListedMasks());
    EXPECT_EQ(3, first->GetList()->GetCount());
    EXPECT_EQ((Masks{"*.c"}), MarkedRows(first));
    EXPECT_EQ((Masks{"*.d", "*.f"}), MarkedRows(second));

    Click(second, kMaskOkId);
    ASSERT_TRUE(secondRun.done);
    // The marks are turned into masks at closing time, so they must sit on the shifted rows, or
    // other masks would be returned.
    EXPECT_EQ((Masks{"*.d", "*.f"}), secondRun.chosen);
    EXPECT_EQ(1, CountOpenMaskDialogs());
    Click(first, kMaskOkId);
    ASSERT_TRUE(firstRun.done);
    EXPECT_EQ((Masks{"*.c"}), firstRun.chosen);
}

TEST_F(MaskListTest, AChangeWaitsUntilNoOtherDialogAndNotTheListIsInUse) {
    UseMasks({"*.a"});
    ChoiceRun selfRun, busyRun;
    MaskListDialog* self = Open(&selfRun, MaskChoice::kMultiple);
    MaskListDialog* busy = Open(&busyRun, MaskChoice::kMultiple);
    BusyHold hold = {busy, 20};
    CreateTask(HoldLockTask, &hold, kTaskOrdinary);
    // Gives the other task its turn to take the lock. The check that follows makes sure there
    // really is something to wait for.
    YieldTask();
    ASSERT_TRUE(busy->Lock().IsHeld());
    // Returns once the holder has let go. From then on this task owns the lock of the other dialog
    // and the list is locked too, so a change can't meet a dialog at work.
    LockOtherMaskDialogs(self);
    EXPECT_TRUE(hold.released);
    EXPECT_EQ(CurrentTask(), busy->Lock().owner);
    EXPECT_TRUE(g_FileMaskLock.count > 0);
    // The dialog passed in is left out and stays unlocked here, so the call covers the others and
    // the list, not the caller's own dialog.
    EXPECT_FALSE(self->Lock().IsHeld());
    UnlockOtherMaskDialogs(self);
    EXPECT_FALSE(g_FileMaskLock.count > 0);
    EXPECT_FALSE(busy->Lock().IsHeld());
    Click(self, kMaskCancelId);
    Click(busy, kMaskCancelId);
}

// Passes the field to the browsing task and brings the return value of Browse back. As with
// ChoiceRun, the test has to wait for done before it lets go.
struct BrowseRun {
    WindowSerialId owner = kNoWindow;
    EditField* field = nullptr;
    int result = -1;
    bool done = false;
};

void BrowseTask(void* argument) {
    BrowseRun& run = *static_cast<BrowseRun*>(argument);
    // The owner stays locked until Browse is back, since the field inside it is used throughout.
    LockWindowBySerial(run.owner);
    run.result = run.field->Browse();
    UnlockWindowBySerial(run.owner);
    run.done = true;
}

TEST_F(MaskListTest, AnEditFieldsMaskButtonOpensTheDialogAndTakesTheChosenMasks) {
    InstallFileMasks();
    UseMasks({"*.a", "*.b", "*.c"});
    // OK returns 1 and replaces the text, even by an empty one when nothing is marked. Cancel
    // returns 0 and leaves *.old in place, although a row was marked.
    const struct {
        const char* name;
        int32_t* kind;
        std::vector<int32_t> marks;
        bool cancel;
        int result;
        const char* text;
    } cases[] = {
        {"several masks, joined", &BrowseKindMaskList, {0, 2}, false, 1, "*.a|*.c"},
        {"several masks, none marked", &BrowseKindMaskList, {}, false, 1, ""},
        {"one mask: the current row", &BrowseKindMask, {}, false, 1, "*.a"},
        {"cancelled: the field keeps its text", &BrowseKindMaskList, {1}, true, 0, "*.old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new ProbeWindow(40, 40, 260, 80, 0, "Owner");
        Settle();
        AutoString old(Text("*.old"));
        auto* field = new EditField(10, 10, 200, 22, owner, kMaskFieldId, old, kNoHelpContext, kEnterToWindow,
                                    c.kind, nullptr, true);
        BrowseRun run;
        run.owner = owner->GetId();
        run.field = field;
        // Browse waits for the dialog it opens, so it runs in a second task and the test goes on
        // with the dialog.
        CreateTask(BrowseTask, &run, kTaskOrdinary);
        Settle();
        ASSERT_EQ(1, CountOpenMaskDialogs());
        MaskListDialog* dialog = g_OpenMaskDialogs.next->dialog;
        // The kind of the field decides the mode: the list kind allows several masks, the other
        // kind exactly one.
        EXPECT_EQ(c.kind == &BrowseKindMaskList ? MaskChoice::kMultiple : MaskChoice::kSingle, dialog->GetMode());
        EXPECT_EQ(owner, dialog->GetModalOwner());
        for (int32_t row : c.marks) MarkRow(dialog, row);
        Click(dialog, c.cancel ? kMaskCancelId : kMaskOkId);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.text, Str(AutoString(field->GetText())));
        // The owner goes after the field's text has been read, as the field was created inside it.
        owner->Delete(1);
        Settle();
    }
}

TEST(MaskMarksTest, MarksFollowTheirRowsAndADraggedRangeShowsUntilItIsMadeFinal) {
    // 'x' marked, '.' not, as shown.
    auto shown = [](const MaskMarks& marks) {
        std::string text;
        for (int32_t i = 0; i < marks.Count(); ++i) text += marks.IsShownMarked(i) ? 'x' : '.';
        return text;
    };
    // Inserting at 3 in three rows appends, so Count is a valid position for an insert but not for
    // a removal: {'r', 3} is ignored, as are 9 and -1. Marking row 1 and inserting at 0 gives
    // "..x.". Pending changes lie over the final marks: after m1 and q1 the row shows unmarked,
    // the same pending step twice cancels itself, and a final Set drops the pending state of its
    // row.
    const struct {
        const char* name;
        std::vector<std::pair<char, int32_t>> steps;  // i insert, r remove, m mark, u unmark, p/q pending on/off
        std::string after;
    } cases[] = {
        {"insert before a mark moves it down", {{'m', 1}, {'i', 0}}, "..x."},
        {"insert after the last row", {{'m', 2}, {'i', 3}}, "..x."},
        {"remove above a mark moves it up", {{'m', 2}, {'r', 0}}, ".x"},
        {"removing the marked row takes its mark", {{'m', 1}, {'r', 1}}, ".."},
        {"out of range is ignored", {{'i', 9}, {'r', 3}, {'m', -1}}, "..."},
        {"a pending mark shows", {{'p', 0}}, "x.."},
        {"the same pending mark again undoes it", {{'p', 0}, {'p', 0}}, "..."},
        {"a pending unmark hides a mark", {{'m', 1}, {'q', 1}}, "..."},
        {"made final, the pending state goes", {{'p', 0}, {'u', 0}}, "..."},
        {"a final mark under a pending unmark", {{'q', 2}, {'m', 2}}, "..x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MaskMarks marks;
        marks.Reset(3);
        for (const auto& step : c.steps) {
            switch (step.first) {
            case 'i': marks.InsertAt(step.second); break;
            case 'r': marks.RemoveAt(step.second); break;
            case 'm': marks.Set(step.second, true); break;
            case 'u': marks.Set(step.second, false); break;
            case 'p': marks.TogglePending(step.second, true); break;
            case 'q': marks.TogglePending(step.second, false); break;
            }
        }
        EXPECT_EQ(c.after, shown(marks));
    }
    MaskMarks dropped;
    // Reset(0) and Drop both leave no rows, but Exist tells them apart: the first is an empty list
    // with marks, the second has none at all.
    dropped.Reset(0);
    EXPECT_TRUE(dropped.Exist()) << "an empty list still has its marks";
    dropped.Drop();
    EXPECT_FALSE(dropped.Exist());
}

}  // namespace
