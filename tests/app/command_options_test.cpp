/*
 * Checks where StoreOptionsAsDefaults puts the options a window saves: into the default sections
 * of command kinds, or into the window's own section. A small window writes one value, Wrap, into
 * the section it is handed. The fixture builds a fresh store with marked defaults before each
 * test. The tests then read the sections back and ask the default Commands whether they still hold
 * their marker. The store, the defaults table and the flag are global, so each test has to leave
 * them as it found them.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"

namespace {

// A window whose options are one value.
class OptionsWindow : public WindowBase {
public:
    explicit OptionsWindow(const char* wrap) : WindowBase(40, 40, 120, 80, nullptr, 0, kIconDialog, kNoHelpContext, -1),
                                               wrap_(wrap) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
    // Writes into the section it is given, not a fixed one, so the place where Wrap turns up shows
    // which section was chosen.
    void SaveOptions(const RcString& section) override {
        Text key("Wrap");
        Text value(wrap_);
        WriteConfigString(section, key, value);
    }

private:
    std::string wrap_;
};

// The commands' defaults over a fresh configuration, with real windows.
class CommandOptionsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        // No stored configuration: the plain defaults, without a box.
        g_NoStoredConfig = 1;
        LoadCommandDefaults();
    }
    void TearDown() override {
        for (Command*& entry : CommandDefaults) {
            delete entry;
            // The table is global, so no freed pointer may stay behind in it.
            entry = nullptr;
        }
        FreeConfigStore();
        g_NoStoredConfig = 0;
        WindowTest::TearDown();
    }

    static std::string Option(const RcString& section, const char* key) {
        Text name(key);
        const RcString* value = FindConfigValue(section, name);
        return value ? Str(*value) : "<none>";
    }
    static std::string DefaultOption(int32_t kind, const char* key) {
        AutoString section(GetDefaultSectionName(kind));
        return Option(section, key);
    }
};

TEST_F(CommandOptionsTest, AWindowsOptionsBecomeTheDefaultsOfBothKindsOfAPair) {
    OptionsWindow* window = new OptionsWindow("Yes");
    StoreOptionsAsDefaults(kCommandEditLines, window);
    for (int32_t kind : {kCommandEditLines, kCommandEditor}) {
        EXPECT_EQ("Yes", DefaultOption(kind, "Wrap")) << kind;
        // The marker went with the old options: a new Command now loads these.
        EXPECT_FALSE(CommandDefaults[kind]->HoldsMarker()) << kind;
        EXPECT_EQ("<none>", DefaultOption(kind, "Default")) << kind;
    }
    // A kind outside the pair keeps its marker, and so does kind kCommandViewFile when only the
    // viewer is stored below.
    EXPECT_TRUE(CommandDefaults[kCommandPrint]->HoldsMarker());
    StoreOptionsAsDefaults(kCommandViewer, window);
    EXPECT_EQ("Yes", DefaultOption(kCommandViewer, "Wrap"));
    EXPECT_TRUE(CommandDefaults[kCommandViewFile]->HoldsMarker());
    window->Delete(1);
}

TEST_F(CommandOptionsTest, KindZeroStoresTheOptionsInTheWindowsOwnSection) {
    Text own("Editor Options");
    CreateConfigSection(own);
    // An old key that the window does not write: its absence afterwards shows that the section was
    // written anew and not merged.
    Text stale("Stale");
    Text value("1");
    WriteConfigString(own, stale, value);
    OptionsWindow* window = new OptionsWindow("No");
    window->SetOptionsSection(own);
    StoreOptionsAsDefaults(kCommandSeparator, window);
    EXPECT_EQ("No", Option(own, "Wrap"));
    EXPECT_EQ("<none>", Option(own, "Stale"));
    for (int32_t kind = 0; kind < kCommandKindCount; ++kind) EXPECT_TRUE(CommandDefaults[kind]->HoldsMarker()) << kind;
    window->Delete(1);
}

}  // namespace
