#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The window font, the fixed font and the 20 configurable colours as the
// configuration stores them. Each key that is missing or bad takes its own
// default and the others keep their values, so one damaged line never costs
// the rest of the user's choices; shutdown writes them all back.

constexpr int32_t kConfiguredColourCount = 20;

// Texts naming the sections and keys, and the messages.
constexpr int kTextFontFaceKey = 104;
constexpr int kTextWindowFontSection = 1928;
constexpr int kTextFontHeightKey = 1929;
constexpr int kTextFontWeightKey = 1930;
constexpr int kTextFixedFontSection = 1931;
constexpr int kTextDefaultFontsFace = 1932;  // a window-font face asking for the default fonts
constexpr int kTextBadFontSettings = 1933;
constexpr int kTextDefaultWindowFace = 1934;
constexpr int kTextDefaultFixedFace = 1935;
constexpr int kTextColourSection = 1936;
constexpr int kTextColourKeyPrefix = 1937;
constexpr int kTextBadColourSettings = 1938;

// Word 0 of the numeric settings: the default fonts are used whatever the
// font sections say.
constexpr int32_t kDefaultFontsBit = 0x80000;

struct FontSetting {
    RcString face;
    int32_t height;  // negative: character height; positive: cell height
    int32_t weight;
};

struct RgbColour {
    uint8_t red, green, blue;
};

struct UiSettings {
    FontSetting windowFont;
    FontSetting fixedFont;
    RgbColour colours[kConfiguredColourCount];
};

extern UiSettings g_UiSettings;

// What the default font sizes and the height limits depend on.
struct ScreenFacts {
    int32_t width;
    int32_t logPixelsY;
};
ScreenFacts MeasureScreenFacts();

RgbColour DefaultColour(int32_t index);
// The default character height of the window font or the fixed font.
int32_t DefaultFontHeight(bool fixedFont, const ScreenFacts& screen);
// A negative height raised to the screen's smallest, a positive one lowered
// to its largest.
int32_t LimitFontHeight(int32_t height, const ScreenFacts& screen);

// Reads both font sections; false when a key was missing or bad. The default
// fonts bit, or a window-font face equal to text 1932 (which sets the bit),
// gives the defaults of everything without counting as a failure.
bool ReadFontSettings(const ScreenFacts& screen);
// Reads the 20 colours; false when a key was missing or bad.
bool ReadColourSettings();
// Start-up: both reads under the configuration lock, each failure told
// (texts 1933, 1938) unless the program runs without its stored
// configuration.
void LoadUiSettings(const ScreenFacts& screen);
// Shutdown: the three sections emptied and written, without marking the
// configuration changed.
void StoreUiSettings();
// The stored form of a colour: each component right-aligned in 4 characters.
[[nodiscard]] RcString FormatColourValue(const RgbColour& colour);
void FreeUiSettings();
