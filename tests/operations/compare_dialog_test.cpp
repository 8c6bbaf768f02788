// The compare dialog as the command runner opens it, in a task of its own,
// while the test plays the user's buttons: its options loaded from and
// saved into a Command's section, the option page, the choosers it opens
// for missing operands, the start's refusals, and runs on files of the
// build drive W: that close it or bring it back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "operations/compare/compare_request.h"
#include "operations/compare/compare_window.h"
#include "operations/compare/contents_comparer.h"
#include "operations/compare/dialog/compare_dialog.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/ui_upcalls.h"
#include "windows/other/other_window_path.h"

namespace {

// Drives the compare dialog through its command target while the test stands in for the user. Open
// starts a task that opens the dialog, Press starts another that works a button, and both settle
// until the task ends or a window waits for the next step. Windows are found by title and
// controls, since the opening task hands back no pointer. The records of runs and presses live on
// the heap, because a task may still use them when a test body ends; TearDown closes the windows,
// waits for the tasks and then frees the records.
constexpr int32_t kCompareKind = 26;
constexpr int32_t kOkBoxButton = 0;  // a one-button box's only button
constexpr int32_t kYesButton = 1;
constexpr int kTextOk = 1;
constexpr int kTextStart = 410;
constexpr int kTextClose = 446;
constexpr int kTextNoReadBuffers = 444;
const char kTitle[] = "&Compare";

// Index i here, in kBoxIds and in the tests' bit strings means the same box. 00010000 has its 1 at
// index 3 and checks the contents box; 00010001 adds the attributes box. Reordering one table
// alone would break the match.
const char* const kKeys[] = {"NoSubDirs", "NurInhalt", "Muster", "Cmp_Inhalt",
                             "Cmp_LWDate", "Cmp_CDate", "Cmp_LADate", "Cmp_Attribs"};
const int32_t kBoxIds[] = {kCompareNoSubDirsBox, kCompareContentsOnlyBox, kComparePatternBox,
                           kCompareContentsBox,  kCompareLastWriteBox,    kCompareCreationBox,
                           kCompareLastAccessBox, kCompareAttributesBox};

// One dialog as the command runner opens it, in a task that ends when the
// dialog waits for the user (or, as an option page, when it has closed).
struct DialogRun {
    std::string path;
    int32_t mode;
    std::string section;
    WindowSerialId owner;
    bool done;
};

// Runs the command target as a task. The owner comes by serial, not by pointer, and is locked
// before the target runs. done is set last, after the unlock and the error reset, so whoever sees
// it may free the run.
void OpenDialogTask(void* argument) {
    auto* run = static_cast<DialogRun*>(argument);
    WindowBase* owner = run->owner != kNoWindow ? LockWindowBySerial(run->owner) : nullptr;
    const Text path(run->path), section(run->section), title(kTitle);
    const CommandOperands operands = {kCompareKind, path, run->mode, section, owner, title, kIconDialog};
    (*StandardCommandTarget(kCompareKind))(operands);
    // The owner may be gone when the command returns, so it is looked up again and unlocked only
    // if the serial still leads to the same window.
    if (owner && FindWindowBySerial(run->owner) == owner) UnlockWindowBySerial(run->owner);
    SetTaskError(kErrNone);
    run->done = true;
}

// The compare window carries the same title, so the start button tells the two apart. The title is
// matched without the & of kTitle.
WindowBase* Dialog() {
    return FindProgramWindow(
        [](WindowBase& w) { return Str(w.GetTitle()) == "Compare" && w.FindControlById(kCompareStartButton); });
}
// The compare window: the dialog's title, a continue button and no start.
WindowBase* CompareWindowShown() {
    return FindProgramWindow([](WindowBase& w) {
        return Str(w.GetTitle()) == "Compare" && w.FindControlById(kCompareContinueButton) &&
               !w.FindControlById(kCompareStartButton);
    });
}
WindowBase* FileSetWindow() {
    return FindProgramWindow([](WindowBase& w) { return w.GetTitle().Equals(GetText(kTextFileSetTitle)); });
}

// The choosers the fields open: each call's start path, answered from a
// list of chosen paths (none left: cancelled).
std::vector<std::string> g_BrowseStarts;
std::vector<std::string> g_BrowseAnswers;
// Notes the start path before the answer overwrites it in place. Answers are used from front to
// back; with none left it returns 0 and leaves the path as it was.
int ChoosePath(WindowBase*, RcString* path, int32_t*, const RcString&, const RcString&) {
    g_BrowseStarts.push_back(Str(*path));
    if (g_BrowseAnswers.empty()) return 0;
    path->AssignCStr(g_BrowseAnswers.front().c_str());
    g_BrowseAnswers.erase(g_BrowseAnswers.begin());
    return 1;
}

// The file windows the other-window search finds: one window at most.
WindowSerialId g_OtherWindow = kNoWindow;
void CollectOtherWindow(SortedVector* serials) {
    // The serial travels in the list's pointer-sized slot as a number, not as an address. With
    // kNoWindow nothing is added, and the search finds no window behind the dialog.
    if (g_OtherWindow != kNoWindow)
        serials->Append(reinterpret_cast<void*>(static_cast<intptr_t>(g_OtherWindow)));
}

// A plain window whose title is the path it shows.
class PathWindow : public WindowBase {
public:
    explicit PathWindow(const RcString& path)
        : WindowBase(300, 40, 120, 60, &path, 0, kIconDialog, kNoHelpContext, -1) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};

class CompareDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        InstallCompareDialog();
        savedWord0 = g_NumericSettings[0];
        g_UiUpcalls.browseForPath = ChoosePath;
        g_OtherWindowServices.collect = CollectOtherWindow;
        g_BrowseStarts.clear();
        g_BrowseAnswers.clear();
        g_OtherWindow = kNoWindow;
        // The process id keeps test processes running at once out of each other's directory. A
        // tree left under the same name is removed first, or CreateDirectoryA would fail on it.
        scratch = "W:\\cmpdlg-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((scratch + "\\sub").c_str(), nullptr));
        // a.txt and b.txt hold the same 13 characters; c.txt begins with them and goes on to 22,
        // so it differs in size too.
        WriteHostFile(scratch + "\\a.txt", "the same text");
        WriteHostFile(scratch + "\\b.txt", "the same text");
        WriteHostFile(scratch + "\\c.txt", "the same text and more");
    }
    void TearDown() override {
        // Closes one window per round, innermost first, as a box or the file set dialog holds up
        // the handler that opened it. Closing one may bring up another, such as the question after
        // the compare window's cancel button or the dialog returning after a stopped run, so the
        // search starts over each time. The limit of 20 ends the loop if a window will not close.
        for (int round = 0; round < 20; ++round) {
            if (WindowBase* box = OpenBox()) {
                Press(box, kYesButton);
            } else if (WindowBase* files = FileSetWindow()) {
                Press(files, kFileSetCancelId);
            } else if (WindowBase* window = CompareWindowShown()) {
                Press(window, kCompareCancelButton);
            } else if (WindowBase* dialog = Dialog()) {
                Press(dialog, kCompareCancel);
            } else {
                break;
            }
        }
        // The tasks hold pointers to these records; one freed before its done flag is set would
        // leave a task writing to freed memory.
        EXPECT_TRUE(SettleUntil([&] {
            for (DialogRun* run : runs)
                if (!run->done) return false;
            for (PressRun* press : presses)
                if (!press->done) return false;
            return true;
        }));
        for (DialogRun* run : runs) delete run;
        for (PressRun* press : presses) delete press;
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
        ResetCommandTargets();
        ResetOtherWindowServices();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    static void SetQuickStart(bool on) {
        // Bit value 4 of the first settings word is quick start. The refresh follows each write to
        // the word, here and in TearDown, so that the flags agree with it again.
        g_NumericSettings[0] = on ? (g_NumericSettings[0] | 4) : (g_NumericSettings[0] & ~4);
        RefreshNumericSettingFlags();
    }
    static void WriteSection(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
        const Text section(name);
        CreateConfigSection(section);
        for (const auto& value : values) WriteConfigString(section, Text(value.first), Text(value.second));
    }
    // The box keys with the configuration's words for '1' (checked) and '0'.
    static std::vector<std::pair<std::string, std::string>> BoxKeys(const std::string& bits) {
        // One key per digit, in the order of kKeys. Seven digits leave out the last key, which
        // makes an incomplete section; more than eight would read past the table.
        std::vector<std::pair<std::string, std::string>> keys;
        for (size_t i = 0; i < bits.size(); ++i)
            keys.push_back({kKeys[i], TextOf(bits[i] == '1' ? kTextTrueWord : kTextFalseWord)});
        return keys;
    }
    static std::string Checks(WindowBase* dialog) {
        std::string bits;
        for (int32_t id : kBoxIds) bits += dialog->GetCheckById(id) ? '1' : '0';
        return bits;
    }

    // Starts the dialog and returns it, or null if none is open. A plain dialog's task ends while
    // the dialog waits, so done is enough; an option page's task stays inside the command, so
    // there the wait also ends when the dialog appears. The run is listed before its task starts,
    // so TearDown finds it even if the wait fails.
    WindowBase* Open(const std::string& path, const std::string& section, WindowSerialId owner = kNoWindow,
                     int32_t mode = -1) {
        auto* run = new DialogRun{path, mode, section, owner, false};
        runs.push_back(run);
        CreateTask(OpenDialogTask, run, kTaskOrdinary);
        // An option page's opener waits until it closes.
        EXPECT_TRUE(SettleUntil([&] { return run->done || (owner != kNoWindow && Dialog() != nullptr); }));
        return Dialog();
    }
    // The handler runs in a task; settles until it is done or a box or
    // window it opened waits for the user.
    void Press(WindowBase* window, int32_t id, bool (*opened)() = nullptr) {
        // The window is noted by serial, since the press may delete it.
        auto* press = new PressRun{window->GetId(), id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] {
            // When the pressed button belongs to a box, that box is still open at first; comparing
            // ids keeps the wait from ending on it. opened covers other windows a handler may wait
            // on, such as the file set dialog.
            return press->done || (OpenBox() != nullptr && OpenBox()->GetId() != press->window) ||
                   (opened != nullptr && opened());
        }));
    }
    static std::string Field(WindowBase* dialog, int32_t id) {
        // A null dialog gives a marker text, so the comparison fails with a readable message
        // instead of a crash.
        return dialog ? Str(AutoString(dialog->GetEditTextById(id))) : "<closed>";
    }
    // Checks the box's message, presses its button and waits until it is gone, so that a later
    // OpenBox does not find it again. On a null box ASSERT_NE leaves just this helper; the calling
    // test goes on.
    void Answer(WindowBase* box, int textId) {
        ASSERT_NE(nullptr, box);
        EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(TextOf(textId)))) << DrawnText(*box);
        Press(box, kOkBoxButton);
        EXPECT_TRUE(SettleUntil([] { return OpenBox() == nullptr; })) << "the box stayed";
    }

    int32_t savedWord0 = 0;
    std::string scratch;
    std::vector<DialogRun*> runs;
    std::vector<PressRun*> presses;
};

TEST_F(CompareDialogTest, TheOptionsOfASectionFillTheBoxesAndTheEmptySectionGivesTheDefaults) {
    const struct {
        const char* name;
        std::string bits;
        std::string first, second;
    } cases[] = {
        {"Boxes1", "11010101", "W:\\ONE", "W:\\TWO"},
        {"Boxes2", "00001010", "W:\\ONE", ""},
        // Without a section only the contents are compared.
        {"", "00010000", "", ""},
    };
    for (const auto& c : cases) {
        if (*c.name) {
            auto keys = BoxKeys(c.bits);
            // Texts 199 and 200 serve as the configuration keys of the first and second operand.
            keys.push_back({TextOf(199), c.first});
            if (!c.second.empty()) keys.push_back({TextOf(200), c.second});
            WriteSection(c.name, keys);
        }
        // With no answers left, a chooser opened for a missing operand counts as cancelled and the
        // field stays empty, as Boxes2 expects of its second.
        g_BrowseAnswers.clear();
        WindowBase* dialog = Open("", c.name);
        ASSERT_NE(nullptr, dialog) << c.name;
        EXPECT_EQ(c.bits, Checks(dialog)) << c.name;
        EXPECT_EQ(c.first, Field(dialog, kCompareFirstField)) << c.name;
        EXPECT_EQ(c.second, Field(dialog, kCompareSecondField)) << c.name;
        EXPECT_EQ(Unmarked(TextOf(kTextStart)), Str(AutoString(dialog->GetButtonLabelById(kCompareStartButton))));
        Press(dialog, kCompareCancel);
        ASSERT_EQ(nullptr, Dialog());
    }
}

TEST_F(CompareDialogTest, ASectionLackingABoxKeyDoesNotLoad) {
    // The missing key is the last of the table: a loader that set each box while reading in that
    // order would have changed several before noticing.
    auto keys = BoxKeys("1101010");  // no Cmp_Attribs
    WriteSection("Lacking", keys);
    WriteSection("Whole", BoxKeys("11010101"));
    WindowBase* dialog = Open("W:\\ONE", "");
    ASSERT_NE(nullptr, dialog);
    WindowBase* locked = LockWindowBySerial(dialog->GetId());
    ASSERT_EQ(dialog, locked);
    EXPECT_EQ(0, dialog->LoadOptions(Text("Lacking"), 0));
    EXPECT_EQ("00010000", Checks(dialog)) << "a failed load changes no box";
    EXPECT_EQ(1, dialog->LoadOptions(Text("Whole"), 0));
    EXPECT_EQ("11010101", Checks(dialog));
    UnlockWindowBySerial(dialog->GetId());
}

TEST_F(CompareDialogTest, AsAnOptionPageOkSavesTheBoxesAndTheOperandsIntoTheOwnersSection) {
    auto* owner = new OwnerWindow();
    const std::string section = "Page";
    WriteSection(section, BoxKeys("00010000"));
    owner->SetOptionsSection(Text(section));
    WindowBase* dialog = Open("W:\\IGNORED", section, owner->GetId());
    ASSERT_NE(nullptr, dialog);
    // An option page reuses the start button's control id under the OK caption, so pressing
    // kCompareStartButton below saves and closes instead of comparing.
    EXPECT_EQ(Unmarked(TextOf(kTextOk)), Str(AutoString(dialog->GetButtonLabelById(kCompareStartButton))));
    EXPECT_EQ("", Field(dialog, kCompareFirstField)) << "an option page takes no operand";
    EXPECT_TRUE(g_BrowseStarts.empty()) << "an option page opens no chooser";
    dialog->SetEditTextById(kCompareFirstField, Text("W:\\LEFT"));
    const std::string bits = "10101011";
    // Six of the eight boxes change against the stored 00010000. The contents box goes from 1 to
    // 0, so the save has to write unchecked boxes as well as checked ones.
    for (size_t i = 0; i < bits.size(); ++i) dialog->SetCheckById(kBoxIds[i], bits[i] - '0');
    Press(dialog, kCompareStartButton);
    ASSERT_TRUE(SettleUntil([&] { return runs.back()->done; }));
    EXPECT_EQ(nullptr, Dialog());
    const Text name(section);
    for (size_t i = 0; i < bits.size(); ++i) {
        EXPECT_EQ(bits[i] - '0', ReadConfigBool(name, Text(kKeys[i]))) << kKeys[i];
        // The error is taken after each read, which tells a stored false from a key that is not
        // there.
        EXPECT_EQ(kErrNone, TakeTaskError(1)) << kKeys[i];
    }
    AutoString first(ReadConfigString(name, GetText(199)));
    EXPECT_EQ("W:\\LEFT", Str(first));
    AutoString second(ReadConfigString(name, GetText(200)));
    EXPECT_EQ(kErrConfigMissing, TakeTaskError(1)) << "an empty field writes nothing";
    owner->Delete(1);
}

TEST_F(CompareDialogTest, MissingOperandsOpenTheChoosers) {
    const std::string a = scratch + "\\a.txt", b = scratch + "\\b.txt";
    // No operand: the first field's chooser, then the second's.
    g_BrowseAnswers = {a, b};
    WindowBase* dialog = Open("", "");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(2u, g_BrowseStarts.size());
    EXPECT_EQ(a, Field(dialog, kCompareFirstField));
    EXPECT_EQ(b, Field(dialog, kCompareSecondField));
    Press(dialog, kCompareCancel);

    // No operand and the first chooser cancelled: no second chooser.
    g_BrowseStarts.clear();
    // Both answers were used up above, so the first chooser is cancelled here.
    dialog = Open("", "");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1u, g_BrowseStarts.size());
    Press(dialog, kCompareCancel);

    // The operand in both fields: the second field's chooser starts where
    // the window behind shows.
    const Text otherPath("W:\\OTHER");
    // The window is not deleted in this test; TearDown empties the window list. Resetting
    // g_OtherWindow further down is enough to hide it from the search.
    g_OtherWindow = (new PathWindow(otherPath))->GetId();
    g_BrowseStarts.clear();
    g_BrowseAnswers = {b};
    dialog = Open(a, "");
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(1u, g_BrowseStarts.size());
    EXPECT_EQ("W:\\OTHER", g_BrowseStarts[0]);
    EXPECT_EQ(a, Field(dialog, kCompareFirstField));
    EXPECT_EQ(b, Field(dialog, kCompareSecondField));
    Press(dialog, kCompareCancel);

    // Without a window behind it starts at the operand; a stored second
    // operand takes no chooser.
    g_OtherWindow = kNoWindow;
    g_BrowseStarts.clear();
    // No answer is left, so this chooser is cancelled too; its recorded start path is what counts.
    dialog = Open(a, "");
    ASSERT_EQ(1u, g_BrowseStarts.size());
    EXPECT_EQ(a, g_BrowseStarts[0]);
    Press(dialog, kCompareCancel);
    g_BrowseStarts.clear();
    auto keys = BoxKeys("00010000");
    keys.push_back({TextOf(200), b});
    WriteSection("Second", keys);
    dialog = Open(a, "Second");
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(g_BrowseStarts.empty());
    EXPECT_EQ(a, Field(dialog, kCompareFirstField));
    EXPECT_EQ(b, Field(dialog, kCompareSecondField));
}

TEST_F(CompareDialogTest, TheStartRefusesOperandsThatCannotBeComparedAndKeepsTheDialog) {
    const std::string a = scratch + "\\a.txt", dir = scratch + "\\sub";
    // Each row has one reason for refusal. Bad names, unopened and missing files appear once in
    // each position beside the usable a.txt, so the message must name the right operand.
    const struct {
        std::string first, second;
        int message;
    } cases[] = {
        {"W:\\x?y", a, kCompareFirstInvalidText},
        {a, "W:\\x?y", kCompareSecondInvalidText},
        {a + ":\\inner", a, kCompareFirstNotOpenedText},
        {a, a + ":\\inner", kCompareSecondNotOpenedText},
        {scratch + "\\none", a, kCompareFirstMissingText},
        {a, scratch + "\\none", kCompareSecondMissingText},
        {dir, a, kCompareDirectoryAgainstFileText},
    };
    for (const auto& c : cases) {
        // The second operand answers the chooser that opens for the empty second field.
        g_BrowseAnswers = {c.second};
        WindowBase* dialog = Open(c.first, "");
        ASSERT_NE(nullptr, dialog);
        // Both fields are set again, so the start sees exactly the row's texts whatever opening
        // the dialog made of them.
        dialog->SetEditTextById(kCompareFirstField, Text(c.first));
        dialog->SetEditTextById(kCompareSecondField, Text(c.second));
        Press(dialog, kCompareStartButton);
        Answer(OpenBox(), c.message);
        EXPECT_EQ(dialog, Dialog()) << "the dialog stays: " << c.first << " " << c.second;
        EXPECT_EQ(nullptr, CompareWindowShown());
        Press(dialog, kCompareCancel);
        ASSERT_EQ(nullptr, Dialog());
    }
}

TEST_F(CompareDialogTest, ARunToItsEndClosesTheDialogAndACancelledOneBringsItBack) {
    const std::string a = scratch + "\\a.txt", b = scratch + "\\b.txt", c = scratch + "\\c.txt";
    // Quick start: the equal pair's result shows at once; Close ends it all.
    SetQuickStart(true);
    g_BrowseAnswers = {b};
    WindowBase* dialog = Open(a, "");
    ASSERT_NE(nullptr, dialog);
    // The compare window can be open before the result is there; its continue button reading Close
    // marks the end. Waiting for the window alone could check the text too early.
    Press(dialog, kCompareStartButton, [] {
        WindowBase* window = CompareWindowShown();
        return window && Str(AutoString(window->GetButtonLabelById(kCompareContinueButton))) ==
                             Unmarked(TextOf(kTextClose));
    });
    WindowBase* window = CompareWindowShown();
    ASSERT_NE(nullptr, window);
    EXPECT_NE(std::string::npos, DrawnText(*window).find(TextOf(426))) << DrawnText(*window);
    // The dialog is hidden, not deleted, so a stopped run can show it again with its fields and
    // boxes.
    EXPECT_FALSE(IsWindowVisible(dialog->GetHandle())) << "the dialog steps aside during the run";
    Press(window, kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([] { return Dialog() == nullptr && CompareWindowShown() == nullptr; }));

    // Without quick start the window waits; Cancel asks, and Yes stops the
    // run: the dialog comes back as it was.
    SetQuickStart(false);
    g_BrowseAnswers = {c};
    dialog = Open(a, "");
    ASSERT_NE(nullptr, dialog);
    // Puts one box off its default: a dialog built anew instead of shown again would give 00010000
    // in the last check.
    dialog->SetCheckById(kCompareAttributesBox, 1);
    Press(dialog, kCompareStartButton, [] { return CompareWindowShown() != nullptr; });
    window = CompareWindowShown();
    ASSERT_NE(nullptr, window);
    Press(window, kCompareCancelButton);
    ASSERT_TRUE(SettleUntil([] { return OpenBox() != nullptr; }));
    EXPECT_NE(std::string::npos, Flat(DrawnText(*OpenBox())).find(Flat(TextOf(440))));
    Press(OpenBox(), kYesButton);
    // One question: the stop chosen, the run ends without asking again.
    ASSERT_TRUE(SettleUntil([&] { return CompareWindowShown() == nullptr && IsWindowVisible(dialog->GetHandle()); }))
        << (OpenBox() ? "asked again: " + DrawnText(*OpenBox()) : "the dialog did not come back");
    ASSERT_EQ(dialog, Dialog());
    EXPECT_EQ(a, Field(dialog, kCompareFirstField));
    EXPECT_EQ(c, Field(dialog, kCompareSecondField));
    EXPECT_EQ("00010001", Checks(dialog));
}

// A heap that refuses blocks of the compare's read buffers' size.
void* HeapWithoutReadBuffers(size_t size) {
    // Refuses requests from kCompareBlockSize up to 255 bytes above it, which also catches a read
    // buffer asked for with a little extra. Smaller and larger blocks come from malloc, so the
    // windows and the message can still be built.
    return size >= kCompareBlockSize && size < kCompareBlockSize + 256 ? nullptr : malloc(size);
}

// Without its read buffers nothing was compared: after the message the
// dialog comes back for another attempt instead of closing as if compared.
TEST_F(CompareDialogTest, WithoutReadBuffersTheMessageShowsAndTheDialogComesBack) {
    const std::string a = scratch + "\\a.txt", b = scratch + "\\b.txt";
    // With quick start the run asks for its buffers without waiting for the continue button.
    SetQuickStart(true);
    g_BrowseAnswers = {b};
    WindowBase* dialog = Open(a, "");
    ASSERT_NE(nullptr, dialog);
    SetHeapAllocatorForTesting(HeapWithoutReadBuffers);
    Press(dialog, kCompareStartButton);
    // Press returns once the message is open, and by then the refusal has happened. The override
    // ends here, so the answer and the dialog's return run without it.
    SetHeapAllocatorForTesting(nullptr);
    Answer(OpenBox(), kTextNoReadBuffers);
    ASSERT_TRUE(SettleUntil([&] { return CompareWindowShown() == nullptr && IsWindowVisible(dialog->GetHandle()); }))
        << "the dialog did not come back";
    EXPECT_EQ(dialog, Dialog());
    EXPECT_EQ(b, Field(dialog, kCompareSecondField));
}

TEST_F(CompareDialogTest, APathDroppedOnAFieldGoesIntoThatField) {
    WindowBase* dialog = Open("W:\\ONE", "");
    ASSERT_NE(nullptr, dialog);
    const struct {
        int32_t field;
        std::string path;
    } drops[] = {{kCompareSecondField, scratch}, {kCompareFirstField, scratch + "\\sub"}};
    for (const auto& drop : drops) {
        // item.data points at this string, which therefore has to live until OnDrop returns.
        const Text dropped(drop.path);
        DragItem item = {};
        item.data = const_cast<RcString*>(&static_cast<const RcString&>(dropped));
        item.kind = kDragDirectory;
        item.target = drop.field;
        item.mode = kPathIsDirectory;
        dialog->OnDrop(&item);
        EXPECT_EQ(drop.path, Field(dialog, drop.field));
    }
    EXPECT_EQ(scratch, Field(dialog, kCompareSecondField)) << "a drop on the first field leaves the second";
}

TEST_F(CompareDialogTest, ThePatternBoxOpensTheFileSetDialogWhoseCancelClearsIt) {
    WindowBase* dialog = Open("W:\\ONE", "");
    ASSERT_NE(nullptr, dialog);
    // The box is checked first, as a click would leave it, and the press then runs the handler on
    // the checked state.
    dialog->SetCheckById(kComparePatternBox, 1);
    Press(dialog, kComparePatternBox, [] { return FileSetWindow() != nullptr; });
    WindowBase* files = FileSetWindow();
    ASSERT_NE(nullptr, files);
    EXPECT_EQ(dialog, files->GetModalOwner());
    Press(files, kFileSetCancelId);
    // presses.front() is the press on the pattern box. Its handler is held up by the file set
    // dialog, so the box is read only after that handler has finished.
    ASSERT_TRUE(SettleUntil([&] { return FileSetWindow() == nullptr && presses.front()->done; }));
    EXPECT_EQ(0, dialog->GetCheckById(kComparePatternBox));
}

}  // namespace
