// The "Prog" bar in a window of its own: its range and position words
// change (and the bar repaints) only when a value changes, 0x404 adds to
// the position, and the painted fill is blue from the left up to
// width x position / range + 1 and white beyond, a range of 0 counting
// as 1. A failing pixel row keeps a picture of the bar in the build folder.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "corvex/program/progress_bar.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 20;
constexpr int kRangeWord = 0;
constexpr int kPositionWord = 2;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr char kFaultPicture[] = "corvex_progress_bar_fault.bmp";

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(RegisterProgressBarClass(instance));
        // A popup without a frame: the bar's client area is the window.
        bar_ = CreateWindowExA(WS_EX_TOPMOST, kProgressBarClass, "", WS_POPUP | WS_VISIBLE, 40, 40, kWidth, kHeight,
                               nullptr, nullptr, instance, nullptr);
        ASSERT_NE(bar_, nullptr);
        UpdateWindow(bar_);
    }
    void TearDown() override {
        if (bar_) DestroyWindow(bar_);
    }

    WORD Word(int offset) const { return static_cast<WORD>(GetWindowWord(bar_, offset)); }
    bool WaitsForPaint() const { return GetUpdateRect(bar_, nullptr, FALSE) != FALSE; }

    // A picture of the bar beside the test program, when a pixel is wrong.
    void KeepPicture() const {
        HDC window = GetDC(bar_);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP picture = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = CreateCompatibleDC(window);
        HGDIOBJ old = SelectObject(memory, picture);
        BitBlt(memory, 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD size = kWidth * kHeight * 4;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + size;
        if (FILE* out = fopen(kFaultPicture, "wb")) {
            fwrite(&file, sizeof file, 1, out);
            fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
            fwrite(bits, size, 1, out);
            fclose(out);
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(picture);
        ReleaseDC(bar_, window);
    }

    HWND bar_ = nullptr;
};

TEST_F(ProgressBarTest, TheWordsChangeAndTheBarRepaintsOnlyWhenAValueChanges) {
    const struct Step {
        const char* name;
        UINT message;
        WPARAM value;
        WORD range, position;
        bool repaints;
    } steps[] = {
        {"the range it has", kBarSetRange, 100, 100, 0, false},
        {"a new range", kBarSetRange, 200, 200, 0, true},
        {"the position it has", kBarSetPosition, 0, 200, 0, false},
        {"a new position", kBarSetPosition, 50, 200, 50, true},
        {"an addition", kBarAddPosition, 25, 200, 75, true},
        {"an addition of 0", kBarAddPosition, 0, 200, 75, false},
        {"a range of 0", kBarSetRange, 0, 0, 75, true},
    };
    EXPECT_EQ(Word(kRangeWord), 100) << "at creation";
    EXPECT_EQ(Word(kPositionWord), 0) << "at creation";
    for (const Step& step : steps) {
        ValidateRect(bar_, nullptr);
        SendMessageA(bar_, step.message, step.value, 0);
        EXPECT_EQ(Word(kRangeWord), step.range) << step.name;
        EXPECT_EQ(Word(kPositionWord), step.position) << step.name;
        EXPECT_EQ(WaitsForPaint(), step.repaints) << step.name;
    }
}

TEST_F(ProgressBarTest, TheFillIsBlueUpToItsWidthAndWhiteBeyond) {
    const struct Case {
        const char* name;
        WORD range, position;
        int lastBlue;  // the last blue column; white from the next one
    } cases[] = {
        {"a quarter", 200, 50, kWidth * 50 / 200},
        {"nothing yet: one column", 100, 0, 0},
        {"a range of 0 counts as 1: full", 0, 5, kWidth - 1},
    };
    // Away from the centred percentage.
    const int columns[] = {0, 20, 40, 49, 50, 51, 52, 150, 180, kWidth - 1};
    for (const Case& c : cases) {
        SendMessageA(bar_, kBarSetRange, c.range, 0);
        SendMessageA(bar_, kBarSetPosition, c.position, 0);
        UpdateWindow(bar_);
        HDC dc = GetDC(bar_);
        bool right = true;
        for (int x : columns) {
            for (int y : {1, kHeight - 2}) {
                const COLORREF want = x <= c.lastBlue ? kBlue : kWhite;
                const COLORREF got = GetPixel(dc, x, y);
                EXPECT_EQ(got, want) << c.name << ": pixel " << x << "," << y;
                right = right && got == want;
            }
        }
        ReleaseDC(bar_, dc);
        if (!right) KeepPicture();
    }
}

}  // namespace
