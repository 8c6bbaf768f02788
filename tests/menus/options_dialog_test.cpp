// The options dialog: one dialog at a time, its pages, every box of pages
// 0-3 changing exactly its bit of the working copy, the radio groups and
// the main menu window's two groups, OK's refusals and the order in which
// it applies the settings, Cancel, the configuration path and the
// temporary drive taken back when it is refused; beside it the settings
// words' readers and the Mode popup's checks.
#include "tests/menus/options_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/text/text_table.h"
#include "menus/settings/options/options_rules.h"
#include "menus/settings/settings_words.h"
#include "ui/controls/tab_strip.h"

namespace {

TEST_F(OptionsDialogTest, OpensOnceAndASecondRequestOnlyBringsItForward) {
    OptionsDialog* dialog = OpenAt(2);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(2, dialog->page);
    EXPECT_EQ(kStyleAllDesktops | kStyleHelpItem | kStyleNoMinimizeBox, dialog->GetStyle());
    EXPECT_EQ(std::string("Settings"), dialog->GetTitle().CStr());
    ASSERT_NE(nullptr, dialog->GetTabStrip());
    EXPECT_EQ(kOptionsPageCount, dialog->GetTabStrip()->GetTabCount());
    EXPECT_EQ(dialog, OpenAt(5));
    EXPECT_EQ(2, dialog->page);
    int open = 0;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++open;
    EXPECT_EQ(1, open);
}

TEST_F(OptionsDialogTest, PageIsClampedToTheSeven) {
    struct Case {
        int32_t requested, shown;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{6, 6}, Case{7, 6}, Case{-30, 0}}) {
        OptionsDialog* dialog = OpenAt(c.requested);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.shown, dialog->page) << c.requested;
        Send(dialog, ControlEvent{0, 0, kOptionsCancelId, 0});
        EXPECT_EQ(nullptr, OptionsDialog::Current());
    }
}

TEST_F(OptionsDialogTest, CommandKindSeventeenOpensThePageOfItsMode) {
    RunNewCommand(kCommandSettings, SharedEmptyText(), 3, SharedEmptyText());
    Settle();
    ASSERT_NE(nullptr, OptionsDialog::Current());
    EXPECT_EQ(3, OptionsDialog::Current()->page);
}

}  // namespace
