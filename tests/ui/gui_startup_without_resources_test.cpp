/*
 * Starts the GUI twice in one process, expects the same failure both times, and checks after each
 * shutdown that windows, window classes and global handles are gone. The foundation comes up
 * first, from memory to the config store, and stays up across both rounds.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "tests/ui/startup_test_support.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/startup/gui_startup.h"
#include "ui/startup/program_resources.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

// This program links none of the program's resources: start-up must fail
// with task error 3 and shutdown must leave nothing of it behind.
namespace {

// Installed as showErrorBox1, so a message sent through that upcall is dropped.
void IgnoreMessage(int, int) {}

TEST(StartupWithoutResources, FailsWithError3AndLeavesNothingBehindTwice) {
    InitMemory();
    g_Upcalls.showErrorBox1 = IgnoreMessage;
    StartTaskSystem();
    ResetNumericSettings();
    CreateConfigStore();
    // The second round starts from whatever the first shutdown left.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // EXPECT rather than ASSERT lets GuiShutdown run even when start-up returns something
        // else.
        EXPECT_EQ(kErrSystemResource, GuiStartup(kTestNames, ""));
        GuiShutdown();
        EXPECT_EQ(std::vector<std::string>{}, OwnWindowsLeft());
        EXPECT_EQ(std::vector<std::string>{}, OwnClassesLeft());
        EXPECT_EQ(nullptr, g_MainWindow);
        EXPECT_EQ(nullptr, g_KeyAccelerators);
        EXPECT_EQ(nullptr, g_WindowFont);
        EXPECT_EQ(nullptr, g_ProgramIcon);
        for (HCURSOR cursor : g_Cursors) EXPECT_EQ(nullptr, cursor);
        for (HBRUSH brush : g_SharedBrushes) EXPECT_EQ(nullptr, brush);
    }
    FreeConfigStore();
    StopTaskSystem();
    ResetFoundationUpcalls();
}

}  // namespace
