// Named settings sets: the watched family prefixes, the ring's broadcast to
// the dialogs of one family, the locks a set change takes, and the dialog
// that names sets, driven through its controls with the questions it asks
// answered from the script.
#include "tests/menus/dialog_test_support.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "tests/support/question_script.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// Takes the length from the string rather than from a terminator, so tabs and line breaks go
// through as typed. The callers here wrap the result in AutoString.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

// A settings-set dialog that records what the broadcast tells it and keeps
// its list as the set dialogs do.
class FamilyDialog : public SettingsSetDialog {
public:
    // FinishConstruction comes last, in the body of this constructor, when the overrides below are
    // already in force.
    explicit FamilyDialog(const RcString& family)
        : SettingsSetDialog(family, 20, 20, 120, 60, nullptr, 0, kIconDialog, kNoHelpContext, -1) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    // Records the call first and then follows it in the list, so tests can check both. A code
    // other than kSettingsSetCreated is taken as a deletion.
    void OnSettingsChanged(int32_t code, const RcString& section) override {
        seen.push_back({code, section.CStr()});
        if (code == kSettingsSetCreated) {
            InsertSet(section);
        } else {
            RemoveSet(section);
        }
    }
    // The names in list order and without the family word: the section "Alpha new" appears as
    // "new".
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < GetSets().Count(); ++i) names.push_back(AutoString(SetNameAt(i)).CStr());
        return names;
    }
    // Code and full section name of each broadcast, in order of arrival.
    std::vector<std::pair<int32_t, std::string>> seen;
};

FamilyDialog* OpenFamily(const char* family) { return new FamilyDialog(AutoString(Text(family))); }

// The window a set dialog saves for.
class OwnerWindow : public WindowBase {
public:
    OwnerWindow() : WindowBase(300, 40, 160, 80, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }
    // Keeps the values handed back by the nested dialog; the tests expect a single 1 after a save
    // and a single 0 after a cancel.
    int AfterNestedDialog(intptr_t value) override {
        nested.push_back(int(value));
        return 0;
    }
    // Leaves the key "Saved" in the section as a mark, by which a test sees that the owner was
    // asked to save and into which set.
    void SaveOptions(const RcString& section) override {
        SetConfigPair(FindConfigSection(section), AutoString(Text("Saved")), AutoString(Text("yes")));
    }
    std::vector<int> nested;
};

bool SectionExists(const std::string& name) { return FindNamedConfigSection(AutoString(Text(name))) != nullptr; }

// A null key makes a section with no pairs, enough where a test needs only the name.
void AddSection(const std::string& name, const char* key) {
    SortedVector* pairs = CreateConfigSection(AutoString(Text(name)));
    if (key) SetConfigPair(pairs, AutoString(Text(key)), AutoString(Text("1")));
}

// Tells only whether the key is there; its value is not looked at.
bool HasKey(const std::string& section, const char* key) {
    return FindConfigValue(AutoString(Text(section)), AutoString(Text(key))) != nullptr;
}

// Shared by the test and the naming task: the test fills owner and given before the task starts,
// the task writes the rest. The other results count only once done is true.
struct NamingRun {
    WindowSerialId owner = kNoWindow;
    std::string given;
    int32_t result = 0;
    std::string section;
    bool done = false;
};

// Run returns only when the dialog is finished, so it needs a task of its own while the test works
// the controls. The owner stays locked for all that time, and done is set last, after the section
// is copied and the lock given back.
void NamingTask(void* argument) {
    NamingRun& run = *static_cast<NamingRun*>(argument);
    WindowBase* owner = LockWindowBySerial(run.owner);
    RcString section{};
    run.result = SetNameDialog::Run(AutoString(Text("Alpha")), AutoString(Text("Save set")),
                                    AutoString(Text(run.given)), owner, &section);
    // Copied into the run before Release gives up the string the dialog filled in.
    run.section = section.CStr();
    section.Release();
    UnlockWindowBySerial(run.owner);
    run.done = true;
}

class SettingsSetsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreateConfigStore();
        CreateFileWindowList();
        CreateSettingsSetRing();
    }
    // The base goes first, while the ring, the window list and the store still exist; these then
    // go in the reverse order of their creation.
    void TearDown() override {
        DialogTest::TearDown();
        DestroySettingsSetRing();
        DestroyFileWindowList();
        FreeConfigStore();
    }

    // The set dialog open over the owner, once the naming task made it.
    static WindowBase* NamingDialog() { return WindowTitled("Save set"); }
    static void TypeAndSave(WindowBase* dialog, const std::string& name) {
        Type(dialog, kSetNameFieldId, name);
        Click(dialog, kSetSaveButtonId);
    }
    // The task gets the address of run_, a member, since it goes on after this function has
    // returned. The owner is new for each run, so its nested list starts empty.
    NamingRun* StartNaming(const std::string& given = "") {
        owner_ = new OwnerWindow;
        run_.owner = owner_->GetId();
        run_.given = given;
        CreateTask(NamingTask, &run_, kTaskOrdinary);
        return &run_;
    }

    OwnerWindow* owner_ = nullptr;
    NamingRun run_;
};

// The compared length counts the blank: 5 means a word of four letters and its blank. As find
// gives the first blank, its place at the very end proves that there is none earlier.
TEST_F(SettingsSetsTest, WatchedPrefixesAreOneWordAndABlankOfTheComparedLength) {
    const struct {
        int textId;
        int32_t length;
    } expected[] = {{57, 13}, {511, 15}, {510, 16}, {1558, 12}, {1559, 17}, {1560, 13}, {1561, 5}, {1562, 17}};
    ASSERT_EQ(int32_t(sizeof(expected) / sizeof(expected[0])), kWatchedSetPrefixCount);
    for (int32_t i = 0; i < kWatchedSetPrefixCount; ++i) {
        const std::string text = GetText(kWatchedSetPrefixes[i].textId).CStr();
        SCOPED_TRACE(text);
        EXPECT_EQ(expected[i].textId, kWatchedSetPrefixes[i].textId);
        EXPECT_EQ(expected[i].length, kWatchedSetPrefixes[i].length);
        EXPECT_EQ(size_t(kWatchedSetPrefixes[i].length), text.size());
        EXPECT_EQ(text.size() - 1, text.find(' ')) << "one word, then the one blank";
        // A text of one blank would pass the check above; this one refuses an empty word.
        EXPECT_NE(' ', text[0]);
    }
}

TEST_F(SettingsSetsTest, TheBroadcastReachesTheDialogsOfTheFamilyAndTheSender) {
    // The sections are made before the dialogs, whose lists start with the sets already there.
    // "Alphabet" begins with "Alpha" but is another family, so a match on the letters alone would
    // show up in longer.
    AddSection("Alpha old", "Key");
    AddSection("Alphabet soup", nullptr);
    FamilyDialog* first = OpenFamily("Alpha");
    FamilyDialog* second = OpenFamily("Alpha");
    FamilyDialog* other = OpenFamily("Beta");
    FamilyDialog* longer = OpenFamily("Alphabet");
    EXPECT_EQ(4, CountSettingsSetDialogs());
    EXPECT_EQ(std::vector<std::string>{"old"}, second->Names());
    EXPECT_EQ(std::vector<std::string>{"soup"}, longer->Names());

    // The sender's own list is changed by the broadcast too, which is why first is expected to see
    // the same single entry as second.
    CreateSettingsSet(first, AutoString(Text("Alpha new")));
    const std::vector<std::pair<int32_t, std::string>> made = {{kSettingsSetCreated, "Alpha new"}};
    EXPECT_EQ(made, first->seen);
    EXPECT_EQ(made, second->seen);
    EXPECT_TRUE(other->seen.empty());
    EXPECT_TRUE(longer->seen.empty());
    // "new" stands before "old" though it was made later: the list is in order of name, not of
    // creation.
    EXPECT_EQ((std::vector<std::string>{"new", "old"}), second->Names());
    EXPECT_TRUE(SectionExists("Alpha new"));

    // Sent from the other dialog this time, so that first is now the one that only listens.
    DeleteSettingsSet(second, AutoString(Text("Alpha old")));
    EXPECT_FALSE(SectionExists("Alpha old"));
    EXPECT_EQ(std::vector<std::string>{"new"}, first->Names());
    EXPECT_EQ(std::vector<std::string>{"new"}, second->Names());
    EXPECT_EQ((std::pair<int32_t, std::string>{kSettingsSetDeleted, "Alpha old"}), first->seen.back());
    EXPECT_TRUE(other->seen.empty());
    EXPECT_TRUE(longer->seen.empty());
    // Creating and deleting take locks on the configuration and the other dialogs; none may be
    // left behind.
    EXPECT_FALSE(IsConfigLocked());
    EXPECT_FALSE(other->Lock().IsHeld());

    // A dialog that goes away has to leave the ring, or a later broadcast would reach a deleted
    // window.
    first->Delete(1);
    EXPECT_EQ(3, CountSettingsSetDialogs());
}

// The sender is of the family "Alpha" throughout, so it is the section's name that counts and not
// the dialog's family. "Treetop Work" begins with "Tree" but has no blank after it, and so must
// not count as watched.
TEST_F(SettingsSetsTest, AWatchedFamilyAdvancesTheSettingsGenerationOnce) {
    FamilyDialog* dialog = OpenFamily("Alpha");
    const struct {
        const char* section;
        int32_t advance;
    } cases[] = {{"Directories Work", 1},    {"TreeAndDirectory Work", 1}, {"Tree Work", 1},
                 {"SelectionSet Work", 1},   {"ListViewLayout Work", 1},   {"MultiViewLayout Work", 1},
                 {"SearchResult Work", 1},   {"MultiDirectories Work", 1}, {"Alpha Work", 0},
                 {"Treetop Work", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const int32_t before = g_SettingsGeneration;
        CreateSettingsSet(dialog, AutoString(Text(c.section)));
        EXPECT_EQ(before + c.advance, g_SettingsGeneration);
        DeleteSettingsSet(dialog, AutoString(Text(c.section)));
        // Creation and deletion advance by one each, so a watched section ends two above the start
        // and an unwatched one at the start.
        EXPECT_EQ(before + 2 * c.advance, g_SettingsGeneration);
        Settle();
    }
}

TEST_F(SettingsSetsTest, ASetChangeWaitsUntilNoOtherDialogIsInUse) {
    FamilyDialog* self = OpenFamily("Alpha");
    FamilyDialog* busy = OpenFamily("Beta");
    BusyHold hold = {busy, 20};
    CreateTask(HoldLockTask, &hold, kTaskOrdinary);
    // Lets the other task run and take the lock; without this the call below would find the dialog
    // free and the wait would go untested.
    YieldTask();
    ASSERT_TRUE(busy->Lock().IsHeld());
    LockOtherSettingsSets(self);
    // The call may return only after the other task has let go. From then on this task owns the
    // lock of busy and the configuration's, while its own dialog stays unlocked.
    EXPECT_TRUE(hold.released);
    EXPECT_EQ(CurrentTask(), busy->Lock().owner);
    EXPECT_TRUE(IsConfigLocked());
    EXPECT_FALSE(self->Lock().IsHeld());
    UnlockOtherSettingsSets(self);
    EXPECT_FALSE(IsConfigLocked());
    EXPECT_FALSE(busy->Lock().IsHeld());
}

// The limit counts the typed name alone: 60 characters pass although the section with "Alpha "
// before them has 66, and 61 are refused. Outer blanks are cut before the name is judged, so three
// blanks count as empty, while blanks inside stay.
TEST_F(SettingsSetsTest, SetNamesTheConfigurationCannotKeepAreRefused) {
    const std::string sixty(60, 'x');
    const struct {
        std::string typed;
        int message;          // 0: saved
        std::string section;  // when saved
    } cases[] = {
        {sixty, 0, "Alpha " + sixty},
        {sixty + "y", kTextSetNameTooLong, ""},
        {"", kTextSetNameEmpty, ""},
        {"   ", kTextSetNameEmpty, ""},
        {"tab\there", kTextSetNameUnusable, ""},
        {"line\nbreak", kTextSetNameUnusable, ""},
        {"line\r\nbreak", kTextSetNameUnusable, ""},
        {"[bracketed] and ]reversed[", 0, "Alpha [bracketed] and ]reversed["},
        {"  blanks around  ", 0, "Alpha blanks around"},
        {"Case", 0, "Alpha Case"},
        {"case", 0, "Alpha case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.typed << "]");
        // Clears done, result and section of the case before, which would otherwise pass for
        // results of this one.
        run_ = NamingRun{};
        StartNaming();
        WindowBase* dialog = NamingDialog();
        ASSERT_NE(nullptr, dialog);
        // Queued before the click, because the message comes up while the click is being handled.
        if (c.message != 0) Questions().Expect(QuestionKind::Message, c.message, 1);
        TypeAndSave(dialog, c.typed);
        if (c.message != 0) {
            ASSERT_EQ(dialog, NamingDialog()) << "the dialog stays after the message";
            EXPECT_FALSE(run_.done);
            // A refused name leaves the task waiting in the dialog; closing it lets the task
            // finish, and the result is then a cancel with no section.
            Send(dialog, ControlEvent{0, 0, kSetCloseButtonId, kActionClick});
            EXPECT_EQ(kSetNameCancelled, run_.result);
            EXPECT_EQ("", run_.section);
            EXPECT_EQ(std::vector<int>{0}, owner_->nested);
        } else {
            EXPECT_EQ(kSetNameSaved, run_.result);
            EXPECT_EQ(c.section, run_.section);
            EXPECT_TRUE(HasKey(c.section, "Saved")) << "the owner saved its options into the set";
            EXPECT_EQ(std::vector<int>{1}, owner_->nested);
        }
        EXPECT_TRUE(run_.done);
        EXPECT_EQ(nullptr, NamingDialog());
        EXPECT_FALSE(IsConfigLocked());
        // Each case makes its own owner, so this one goes before the next starts.
        owner_->Delete(1);
    }
    // Only the accepted names became sections, "Case" and "case" apart.
    SortedVector* sets = ListConfigSectionsByPrefix(AutoString(Text("Alpha ")));
    // The five are the sixty letters, the bracketed name, the trimmed one, "Case" and "case"; a
    // refused name that still left a section would raise the count.
    EXPECT_EQ(5, sets->Count());
    // The list belongs to the caller: its entries are cleared first, then the vector itself is
    // deleted.
    ClearConfigSectionVector(sets);
    delete sets;
}

// The old key tells the two answers apart: after No it is still there, after Yes it is gone and
// only the owner's new pair is found. The set is emptied and not made anew, so the watcher must
// hear of no creation.
TEST_F(SettingsSetsTest, AnExistingNameAsksBeforeItIsEmptiedAndSavedAgain) {
    AddSection("Alpha keep", "Old");
    FamilyDialog* watcher = OpenFamily("Alpha");
    StartNaming("keep");
    WindowBase* dialog = NamingDialog();
    ASSERT_NE(nullptr, dialog);
    // The last argument is the scripted answer: 2 stands for No here and 1 below for Yes.
    Questions().Expect(QuestionKind::Confirm, kTextReplaceSetQuestion, 2);
    TypeAndSave(dialog, "keep");
    EXPECT_EQ(dialog, NamingDialog()) << "No leaves the dialog open";
    EXPECT_TRUE(HasKey("Alpha keep", "Old"));

    Questions().Expect(QuestionKind::Confirm, kTextReplaceSetQuestion, 1);
    TypeAndSave(dialog, "keep");
    EXPECT_TRUE(run_.done);
    EXPECT_EQ(kSetNameSaved, run_.result);
    EXPECT_FALSE(HasKey("Alpha keep", "Old"));
    EXPECT_TRUE(HasKey("Alpha keep", "Saved"));
    EXPECT_TRUE(watcher->seen.empty()) << "the set was there all along";
}

TEST_F(SettingsSetsTest, DelOnTheListAsksAndDeletesTheSetFromEveryListOfTheFamily) {
    AddSection("Alpha one", nullptr);
    AddSection("Alpha two", nullptr);
    FamilyDialog* watcher = OpenFamily("Alpha");
    FamilyDialog* other = OpenFamily("Beta");
    // The given name fills the field, and the Del key sent to the list below acts on that same
    // set.
    StartNaming("two");
    WindowBase* dialog = NamingDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("two", std::string(AutoString(dialog->GetEditTextById(kSetNameFieldId)).CStr()));
    // One event is sent twice, so only the scripted answer decides between keeping and deleting
    // the set.
    const ControlEvent del = {0, 1, kSetListId, kKeyDelete + kKeyEventCode};
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 2);
    Send(dialog, del);
    EXPECT_TRUE(SectionExists("Alpha two"));
    Questions().Expect(QuestionKind::Confirm, kTextDeleteSetQuestion, 1);
    Send(dialog, del);
    EXPECT_FALSE(SectionExists("Alpha two"));
    // The watcher is not the sender, so its shorter list shows that the deletion was broadcast to
    // the family.
    EXPECT_EQ(std::vector<std::string>{"one"}, watcher->Names());
    EXPECT_TRUE(other->seen.empty());
    // The question shows the short name in quotes on a line of its own, without the family word.
    EXPECT_EQ("Delete this set?\n\"two\"", Questions().Recorded().back().text);
    Send(dialog, ControlEvent{0, 0, kEventCloseRequest, 0});
    EXPECT_TRUE(run_.done);
    // Deleting a set is not saving one, so closing afterwards still counts as a cancel.
    EXPECT_EQ(kSetNameCancelled, run_.result);
}

}  // namespace
