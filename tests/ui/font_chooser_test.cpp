// The font choosers: the dialog gets the whole CHOOSEFONTA record with the
// flags and sizes of its font, runs on a thread of its own under a hidden
// "FontParent" owner while a hidden blocker covers the owner window, and a
// chosen font comes back with its height kept within the size bound.
#include "tests/ui/ui_test_support.h"

#include <cstring>
#include <string>

#include "ui/boxes/font_chooser.h"
#include "ui/boxes/info_window.h"

namespace {

struct SeenDialog {
    DWORD structSize, flags;
    INT sizeMin, sizeMax;
    std::string ownerClass, ownerTitle;
    bool ownerVisible, ownerOnOtherThread;
    int calls;
};
SeenDialog g_Seen;
DWORD g_TestThread;
BOOL g_Answer;

// Runs in place of the system's font dialog, on whatever thread the chooser uses. It writes its
// font into lpLogFont even when g_Answer is FALSE, so a cancelled choice that leaks into the
// result shows up as Courier New. The height -500 lies far beyond the bound the test computes, so
// it has to come back limited.
BOOL AnswerFontDialog(CHOOSEFONTA* choice) {
    char name[64] = "", title[64] = "";
    GetClassNameA(choice->hwndOwner, name, sizeof(name));
    GetWindowTextA(choice->hwndOwner, title, sizeof(title));
    // The right side is evaluated before g_Seen is overwritten, so calls + 1 still reads the old
    // count.
    g_Seen = {choice->lStructSize, choice->Flags, choice->nSizeMin, choice->nSizeMax, name, title,
              IsWindowVisible(choice->hwndOwner) != FALSE,
              GetWindowThreadProcessId(choice->hwndOwner, nullptr) != g_TestThread, g_Seen.calls + 1};
    strcpy(choice->lpLogFont->lfFaceName, "Courier New");
    choice->lpLogFont->lfHeight = -500;
    choice->lpLogFont->lfWeight = FW_BOLD;
    return g_Answer;
}

struct Choosing {
    WindowBase* owner;
    bool fixed;
    bool done;
    int result;
    ChosenFont chosen;
};

void ChooseTask(void* argument) {
    Choosing& c = *static_cast<Choosing*>(argument);
    LockWindowBySerial(c.owner->GetId());
    c.result = c.fixed ? ChooseFixedFont(c.owner, &c.chosen) : ChooseWindowFont(c.owner, &c.chosen);
    UnlockWindowBySerial(c.owner->GetId());
    // Set last, since the test reads result and chosen as soon as it sees done.
    c.done = true;
}

class FontChooserTest : public WindowTest {
protected:
    void TearDown() override {
        // gtest also runs this after a failed ASSERT, so the replacement does not stay installed
        // for later tests.
        SetChooseFontFunctionForTesting(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(FontChooserTest, TheDialogRunsOnItsOwnThreadWithTheWholeRecord) {
    g_TestThread = GetCurrentThreadId();
    SetChooseFontFunctionForTesting(AnswerFontDialog);
    auto* owner = new ProbeWindow(100, 100, 400, 300, 0);
    Settle();
    HDC screen = GetDC(nullptr);
    // Points to pixels with rounding: 14 points at 96 dots per inch give 14 * 96 / 72 = 18.67, so
    // 19.
    const int32_t bound = MulDiv(FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN)), GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    const struct {
        bool fixed;
        BOOL answer;
        DWORD pitchFlag;
    } cases[] = {{false, TRUE, CF_ANSIONLY}, {true, TRUE, CF_FIXEDPITCHONLY}, {false, FALSE, CF_ANSIONLY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " answer " << c.answer);
        g_Answer = c.answer;
        g_Seen = {};
        // The result -1 is neither of the answers checked below, and the face "unchanged" must
        // survive a cancelled dialog.
        Choosing choosing = {owner, c.fixed, false, -1, {"unchanged", 1, 2}};
        CreateTask(ChooseTask, &choosing, kTaskOrdinary);
        // Bounded, so a dialog that never returns fails the assertion below instead of hanging the
        // run.
        for (int round = 0; round < 200 && !choosing.done; ++round) Settle();
        ASSERT_TRUE(choosing.done);
        EXPECT_EQ(1, g_Seen.calls);
        EXPECT_EQ(sizeof(CHOOSEFONTA), g_Seen.structSize);
        EXPECT_EQ(DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_FORCEFONTEXIST) | c.pitchFlag,
                  g_Seen.flags);
        EXPECT_EQ(8, g_Seen.sizeMin);
        EXPECT_EQ(FontSizeBoundPoints(GetSystemMetrics(SM_CXSCREEN)), g_Seen.sizeMax);
        EXPECT_EQ("VEL_POPUP", g_Seen.ownerClass);
        EXPECT_EQ(kFontParentTitle, g_Seen.ownerTitle);
        EXPECT_TRUE(g_Seen.ownerOnOtherThread);
        EXPECT_EQ(nullptr, owner->GetModalChild()) << "the blocker is gone afterwards";
        if (c.answer) {
            EXPECT_EQ(1, choosing.result);
            EXPECT_STREQ("Courier New", choosing.chosen.face);
            EXPECT_EQ(-bound, choosing.chosen.height);
            EXPECT_EQ(FW_BOLD, choosing.chosen.weight);
        } else {
            EXPECT_EQ(0, choosing.result);
            EXPECT_STREQ("unchanged", choosing.chosen.face);
        }
    }
}

TEST(FontChooser, SizeBoundAndHeightLimits) {
    EXPECT_EQ(9, FontSizeBoundPoints(640));
    EXPECT_EQ(11, FontSizeBoundPoints(800));
    EXPECT_EQ(11, FontSizeBoundPoints(1023));
    EXPECT_EQ(14, FontSizeBoundPoints(1024));
    // A negative height is limited to the bound, a positive one to one and a half times the bound,
    // rounded down: with 15 that limit is 15 * 3 / 2 = 22, so 20 passes and 30 becomes 22.
    const struct {
        int32_t height, bound, limited;
    } cases[] = {{-12, 15, -12}, {-40, 15, -15}, {20, 15, 20}, {30, 15, 22}, {0, 15, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.limited, LimitFontHeight(c.height, c.bound)) << c.height;
}

}  // namespace
