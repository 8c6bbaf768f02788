// Which configuration section a window loads its options from, what the
// user is told when a section cannot be read, and where positions are saved.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int32_t kProbeCommandKind = 7;
const char kKindDefaults[] = "ProbeDefaults";

class OptionsWindow : public ProbeWindow {
public:
    OptionsWindow() : ProbeWindow(30, 30, 120, 80, 0) {}
    // A caller that passes configLocked hands over the configuration lock, so it is released here,
    // after its state has been recorded. The answer is 0 only for the section named in failing.
    // The empty section always loads, which ends the fallback.
    int LoadOptions(const RcString& section, int configLocked) override {
        loaded.push_back(section.CStr());
        lockHeld.push_back(IsConfigLocked());
        if (configLocked) UnlockConfig();
        return section.IsEmpty() || failing.empty() || failing != section.CStr();
    }
    // Writes a fixed 99 under the key that SavePosition uses for the left edge, so a test can see
    // which section was written.
    void SaveOptions(const RcString& section) override { WriteConfigInt(section, GetText(453), 99); }
    std::vector<std::string> loaded;
    std::vector<bool> lockHeld;
    std::string failing;
};

std::vector<std::pair<int, int>> g_ErrorBoxes;
void RecordErrorBox(int text, int button) { g_ErrorBoxes.push_back({text, button}); }

// Only the probe's kind has a defaults section. Any other kind gets an empty name.
RcString DefaultsOfKind(int32_t kind) {
    RcString name;
    name.InitCStr(kind == kProbeCommandKind ? kKindDefaults : "");
    return name;
}

RcString Text(const std::string& characters) {
    RcString text;
    text.InitCStr(characters.c_str());
    return text;
}

void MakeSection(const std::string& name, bool withMarker) {
    // The anonymous section's name starts with '!' and comes from MakeAnonymousSectionName, so
    // only sections with other names are created here.
    if (name[0] != '!') CreateConfigSection(AutoString(Text(name)));
    if (withMarker) WriteConfigBool(AutoString(Text(name)), GetText(41), 1);
}

class WindowOptionsTest : public WindowTest {
protected:
    // The store has to exist before the anonymous section is made. TearDown goes the other way and
    // frees the store after the section and its pairs.
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        InitConfigPairVector(&commandPairs);
        anonymous = AutoString(MakeAnonymousSectionName(&commandPairs)).CStr();
        g_ErrorBoxes.clear();
        g_Upcalls.showErrorBox1 = RecordErrorBox;
        g_UiUpcalls.defaultSectionName = DefaultsOfKind;
    }
    void TearDown() override {
        UnregisterAnonymousSection(&commandPairs);
        ClearConfigPairVector(&commandPairs);
        FreeConfigStore();
        WindowTest::TearDown();
    }
    SortedVector commandPairs;
    std::string anonymous;
};

// Without a marker the command's own section is loaded. With one, its kind's defaults are loaded
// instead, and if those are marked too, the empty section. A failed load shows one error box, 1947
// for the own section or 1948 for the defaults, and then loads the empty section.
TEST_F(WindowOptionsTest, ACommandsSectionOrItsKindsDefaultsAreLoaded) {
    struct Case {
        bool commandMarker, defaultsMarker;
        const char* failing;  // "!" = the command's own section
        std::vector<std::string> loaded;
        int errorText;  // 0 none
    } cases[] = {
        {false, false, "", {"!"}, 0},
        {true, false, "", {kKindDefaults}, 0},
        {true, true, "", {""}, 0},
        {false, false, "!", {"!", ""}, 1947},
        {true, false, kKindDefaults, {kKindDefaults, ""}, 1948},
    };
    for (const Case& c : cases) {
        // The anonymous section is only emptied, because its registered name is used again by the
        // next case. The defaults section is deleted and made anew.
        ClearConfigSection(AutoString(Text(anonymous)));
        DeleteConfigSection(AutoString(Text(kKindDefaults)));
        MakeSection(anonymous, c.commandMarker);
        MakeSection(kKindDefaults, c.defaultsMarker);
        g_ErrorBoxes.clear();
        auto* window = new OptionsWindow;
        window->SetCommandKind(kProbeCommandKind);
        window->failing = std::string(c.failing) == "!" ? anonymous : c.failing;
        window->LoadOptionsFromSection(AutoString(Text(anonymous)));
        std::vector<std::string> expected;
        for (const std::string& name : c.loaded) expected.push_back(name == "!" ? anonymous : name);
        EXPECT_EQ(window->loaded, expected) << c.commandMarker << c.defaultsMarker << c.failing;
        // The lock must be held on entry to each load, the fallback included, and be free once all
        // is done.
        for (bool held : window->lockHeld) EXPECT_TRUE(held);
        EXPECT_FALSE(IsConfigLocked());
        if (c.errorText) {
            EXPECT_EQ(g_ErrorBoxes, (std::vector<std::pair<int, int>>{{c.errorText, 1}}));
        } else {
            EXPECT_TRUE(g_ErrorBoxes.empty());
        }
        delete window;
    }
}

// A section chosen by name has its own error text, 564, but falls back to the empty section in the
// same way.
TEST_F(WindowOptionsTest, AnUnreadableNamedSectionIsReportedAndTheDefaultsLoaded) {
    auto* window = new OptionsWindow;
    window->SetOptionsPrefix(AutoString(Text("Probe")));
    window->failing = "Probe Other";
    window->LoadOptionsFromSection(AutoString(Text("Probe Other")));
    EXPECT_EQ(window->loaded, (std::vector<std::string>{"Probe Other", ""}));
    EXPECT_EQ(g_ErrorBoxes, (std::vector<std::pair<int, int>>{{564, 1}}));
    delete window;
}

TEST_F(WindowOptionsTest, PositionsAreSavedRelativeToTheWorkAreaAtTheEnd) {
    auto* window = new OptionsWindow;
    CreateConfigSection(AutoString(Text("Placed")));
    for (bool ending : {false, true}) {
        g_UserInterfaceEnding = ending;
        window->SavePosition(AutoString(Text("Placed")));
        const int32_t left = ReadConfigInt(AutoString(Text("Placed")), GetText(453), -100000, 100000);
        const int32_t top = ReadConfigInt(AutoString(Text("Placed")), GetText(454), -100000, 100000);
        // While the interface is ending, the work area's origin is taken off the saved position.
        // Otherwise the window's own coordinates are written as they are.
        const int32_t shift = ending ? 1 : 0;
        EXPECT_EQ(left, window->GetLeft() - shift * g_WorkArea.originLeft);
        EXPECT_EQ(top, window->GetTop() - shift * g_WorkArea.originTop);
        // Compared with the 30 the window was made at as well, so a wrong GetLeft can't hide a
        // wrong saved value.
        EXPECT_EQ(left, 30 - shift * g_WorkArea.originLeft);
    }
    // The flag is global and would change how later tests save.
    g_UserInterfaceEnding = false;
    delete window;
}

TEST_F(WindowOptionsTest, AModalOptionsDialogWritesItsOwnersSection) {
    auto* owner = new OptionsWindow;
    owner->SetOptionsSection(AutoString(Text("Owner")));
    owner->Lock().Lock();
    auto* dialog = new OptionsWindow;
    dialog->SetModalOwner(owner);
    // The call goes to the owner, but the dialog's options are written, and into the owner's
    // section. The 99 read back shows that.
    owner->SaveModalChildOptions();
    EXPECT_TRUE(owner->OptionsSaved());
    EXPECT_EQ(ReadConfigInt(AutoString(Text("Owner")), GetText(453), 0, 1000), 99);
    // The dialog still has the owner's lock on loan, so saving must leave the count at 0.
    // ReleaseModalOwner then gives the lock back, and it has to be released before the owner is
    // deleted.
    EXPECT_EQ(owner->Lock().count, 0);
    dialog->ReleaseModalOwner();
    delete dialog;
    owner->Lock().Unlock();
    delete owner;
}

}  // namespace
