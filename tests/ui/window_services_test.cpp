/*
 * Checks how UpdateOwnerWindows, DisableAllWindows with EnableAllWindows, and
 * CollectDesktopExemptWindows act on real windows. The tests set global state, call the service
 * and compare the globals with what Win32 reports. Changing the bit in g_NumericSettings[0] is not
 * enough: the owner windows are compared after UpdateOwnerWindows has run.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/config/numeric_settings.h"
#include "tests/ui/ui_test_support.h"
#include "ui/startup/owner_windows.h"
#include "ui/startup/window_services.h"
#include "ui/window/window_lookup.h"

namespace {

// Searches just the first g_DesktopExemptCount entries, so a handle left in the array past the
// count does not count as listed.
bool Listed(HWND window) {
    return std::find(g_DesktopExemptWindows, g_DesktopExemptWindows + g_DesktopExemptCount, window) !=
           g_DesktopExemptWindows + g_DesktopExemptCount;
}

class WindowServicesTest : public WindowTest {
protected:
    void TearDown() override {
        // Clearing the bit and updating must come before the base teardown, so that a test stopped
        // by a failed ASSERT with the bit still set leaves no owner windows to the next one.
        g_NumericSettings[0] &= ~kOwnerWindowsBit;
        UpdateOwnerWindows();
        WindowTest::TearDown();
    }
};

TEST_F(WindowServicesTest, OwnerWindowsFollowTheirSettingBit) {
    g_NumericSettings[0] |= kOwnerWindowsBit;
    UpdateOwnerWindows();
    ASSERT_NE(nullptr, g_HiddenParentWindow);
    ASSERT_NE(nullptr, g_TopmostGuardWindow);
    EXPECT_EQ(g_HiddenParentWindow, GetAncestor(g_MainWindow, GA_PARENT));
    EXPECT_NE(0, GetWindowLongA(g_TopmostGuardWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(g_MainWindow, GetWindow(g_TopmostGuardWindow, GW_OWNER));
    EXPECT_FALSE(IsWindowVisible(g_HiddenParentWindow));
    const HWND parent = g_HiddenParentWindow;
    UpdateOwnerWindows();  // already there: nothing new
    EXPECT_EQ(parent, g_HiddenParentWindow);

    g_NumericSettings[0] &= ~kOwnerWindowsBit;
    UpdateOwnerWindows();
    EXPECT_EQ(nullptr, g_HiddenParentWindow);
    EXPECT_EQ(nullptr, g_TopmostGuardWindow);
    EXPECT_FALSE(IsWindow(parent));
    // Win32 destroys child windows along with their parent, so the main window survives only if it
    // leaves the hidden parent first; the desktop as its parent shows that it did.
    EXPECT_TRUE(IsWindow(g_MainWindow));
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(g_MainWindow, GA_PARENT));
}

TEST_F(WindowServicesTest, AModalSystemDialogDisablesEveryWindowUntilItEnds) {
    auto* first = new ProbeWindow(10, 10, 100, 80, 0);
    auto* second = new ProbeWindow(40, 40, 100, 80, 0);
    g_HeldButton = kHeldLeft;
    DisableAllWindows();
    EXPECT_TRUE(SystemDialogActive);
    EXPECT_EQ(kHeldNone, g_HeldButton);
    for (HWND window : {g_MainWindow, first->GetHandle(), second->GetHandle()}) EXPECT_FALSE(IsWindowEnabled(window));
    EnableAllWindows();
    EXPECT_FALSE(SystemDialogActive);
    for (HWND window : {g_MainWindow, first->GetHandle(), second->GetHandle()}) EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(WindowServicesTest, DesktopSwitchingLeavesTheTaskbarMainGuardAndAllDesktopWindowsAlone) {
    StandInTaskbar standIn;
    const HWND taskbar = standIn.handle;
    g_NumericSettings[0] |= kOwnerWindowsBit;
    UpdateOwnerWindows();
    auto* everywhere = new ProbeWindow(10, 10, 100, 80, kStyleAllDesktops);
    auto* local = new ProbeWindow(40, 40, 100, 80, 0);

    CollectDesktopExemptWindows(false);
    EXPECT_TRUE(Listed(taskbar));
    EXPECT_TRUE(Listed(g_MainWindow));
    EXPECT_TRUE(Listed(g_TopmostGuardWindow));
    EXPECT_FALSE(Listed(everywhere->GetHandle()));
    CollectDesktopExemptWindows(true);
    EXPECT_TRUE(Listed(everywhere->GetHandle()));
    EXPECT_FALSE(Listed(local->GetHandle()));
}

TEST_F(WindowServicesTest, TheExemptListStopsAtTwentyWindows) {
    // 25 windows qualify, more than the list holds, so collecting has to stop at the limit.
    for (int i = 0; i < 25; ++i) new ProbeWindow(10 + i, 10 + i, 60, 40, kStyleAllDesktops);
    CollectDesktopExemptWindows(true);
    EXPECT_EQ(kDesktopExemptMax, g_DesktopExemptCount);
}

}  // namespace
