// The view-choice popup on the test display: each of its four entries,
// chosen with the keyboard, opens the directory in its window type; Esc
// opens nothing.
#include "tests/ui/ui_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "tests/support/string_helpers.h"

namespace {

std::vector<std::string> g_Opened;

// The keys are posted, not sent, so they wait in the queue until the popup reads them. The last
// argument mimics real keys: repeat count 1, and for the release also the two top bits (was down,
// now going up).
void PostKeys(std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        PostMessageA(g_MainWindow, WM_KEYDOWN, key, 1);
        PostMessageA(g_MainWindow, WM_KEYUP, key, 0xC0000001);
    }
}

class ViewChoiceTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetCommandTargets();
        // Choices are recorded here and no real file window opens.
        g_CommandTargets.openFileWindow = [](const FileWindowRequest& request) {
            g_Opened.push_back(std::to_string(request.windowType) + " " + Str(request.path));
        };
        g_Opened.clear();
    }
    void TearDown() override {
        ResetCommandTargets();
        WindowTest::TearDown();
    }
};

// Two Downs and the letter M both expect type 2; a single Up expects 3, which no Down case
// reaches.
TEST_F(ViewChoiceTest, EachEntryOpensItsWindowTypeAndEscapeNone) {
    const struct {
        std::initializer_list<WPARAM> keys;
        std::vector<std::string> opened;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, {"5 C:\\DATA"}},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, {"2 C:\\DATA"}},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {"1 C:\\DATA"}},
        {{VK_UP, VK_RETURN}, {"3 C:\\DATA"}},
        {{'M'}, {"2 C:\\DATA"}},
        {{VK_ESCAPE}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened.empty() ? "escape" : c.opened[0]);
        // Without this the Esc case would see the windows of the cases before it.
        g_Opened.clear();
        PostKeys(c.keys);
        Text path("C:\\DATA");
        OpenDirectoryWithViewChoice(path);
        Settle();
        EXPECT_EQ(c.opened, g_Opened);
    }
}

}  // namespace
