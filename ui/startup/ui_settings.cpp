/*
 * Moves fonts and colours between the configuration and g_UiSettings, filling gaps with defaults
 * that depend on screen width and resolution. LoadUiSettings reads fonts, then colours, under one
 * lock and reports failures afterwards; StoreUiSettings writes the same sections back. Errors are
 * taken after each single read, so a failure is charged to the key that caused it. FreeUiSettings
 * leaves the faces unset, which SetFace relies on when it chooses between assigning and
 * initialising.
 */
#include "ui/startup/ui_settings.h"

#include <windows.h>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"

UiSettings g_UiSettings;

namespace {

constexpr int kTextOkButton = 1;
constexpr int32_t kColourComponentWidth = 4;
constexpr int32_t kSmallestHeight = -30;
constexpr int32_t kLargestHeight = 45;
constexpr int32_t kHeaviestWeight = 900;
constexpr int32_t kPointsPerInch = 72;

// Screens narrower than these get the smaller default fonts.
constexpr int32_t kMediumScreenWidth = 800;
constexpr int32_t kLargeScreenWidth = 1024;

struct SizeByScreen {
    int32_t windowPoints, fixedPoints, limitPoints;
};
constexpr SizeByScreen kSmallScreen = {8, 8, 9};
constexpr SizeByScreen kMediumScreen = {8, 9, 11};
constexpr SizeByScreen kLargeScreen = {9, 10, 14};

// Both bounds are exclusive: a width of 799 is small, 800 to 1023 medium, and 1024 or more large.
const SizeByScreen& SizesFor(const ScreenFacts& screen) {
    if (screen.width < kMediumScreenWidth) return kSmallScreen;
    return screen.width < kLargeScreenWidth ? kMediumScreen : kLargeScreen;
}

// MulDiv rounds to the nearest pixel: 10 points at 96 pixels per inch are 960 / 72 = 13.33, so 13.
int32_t PointsToPixels(int32_t points, const ScreenFacts& screen) {
    return MulDiv(points, screen.logPixelsY, kPointsPerInch);
}

// Faces start unset (before the first start-up and after FreeUiSettings).
void SetFace(FontSetting* font, const RcString& face) {
    if (font->face.text)
        font->face.Assign(face);
    else
        font->face.InitCopy(face);
}

void SetDefaultFont(FontSetting* font, bool fixedFont, const ScreenFacts& screen) {
    SetFace(font, GetText(fixedFont ? kTextDefaultFixedFace : kTextDefaultWindowFace));
    font->height = DefaultFontHeight(fixedFont, screen);
    font->weight = 0;
}

// Each key on its own: a bad one takes its default, the others stay.
bool ReadFontSection(FontSetting* font, int sectionText, bool fixedFont, const ScreenFacts& screen) {
    const RcString& section = GetText(sectionText);
    bool good = true;
    AutoString face(ReadConfigString(section, GetText(kTextFontFaceKey)));
    // An empty face counts as bad even when the read itself succeeded.
    if (TakeTaskError(1) != 0 || face->IsEmpty()) {
        face->Assign(GetText(fixedFont ? kTextDefaultFixedFace : kTextDefaultWindowFace));
        good = false;
    }
    SetFace(font, face);
    font->height = ReadConfigInt(section, GetText(kTextFontHeightKey), kSmallestHeight, kLargestHeight);
    if (TakeTaskError(1) != 0) {
        font->height = DefaultFontHeight(fixedFont, screen);
        good = false;
    }
    font->weight = ReadConfigInt(section, GetText(kTextFontWeightKey), 0, kHeaviestWeight);
    if (TakeTaskError(1) != 0) {
        font->weight = 0;
        good = false;
    }
    return good;
}

// The key is the prefix text followed directly by the index in decimal, without padding. The
// caller owns the new string.
[[nodiscard]] RcString ColourKey(int32_t index) {
    RcString key;
    key.InitCopy(GetText(kTextColourKeyPrefix));
    AppendDecimal(key, index);
    return key;
}

void WriteFontSection(const FontSetting& font, int sectionText) {
    const RcString& section = GetText(sectionText);
    CreateConfigSection(section);
    WriteConfigString(section, GetText(kTextFontFaceKey), font.face);
    WriteConfigInt(section, GetText(kTextFontHeightKey), font.height);
    WriteConfigInt(section, GetText(kTextFontWeightKey), font.weight);
}

}  // namespace

ScreenFacts MeasureScreenFacts() {
    HDC desktop = GetDC(nullptr);
    ScreenFacts facts = {GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(desktop, LOGPIXELSY)};
    ReleaseDC(nullptr, desktop);
    return facts;
}

// Only the first four indices have colours of their own; any other index, negative ones included,
// gives white.
RgbColour DefaultColour(int32_t index) {
    static const RgbColour kFirstColours[] = {{166, 202, 240}, {192, 220, 192}, {255, 255, 0}, {128, 0, 0}};
    constexpr int32_t kFirstCount = sizeof(kFirstColours) / sizeof(kFirstColours[0]);
    if (index >= 0 && index < kFirstCount) return kFirstColours[index];
    return RgbColour{255, 255, 255};
}

// The result is negative, which asks for a character height rather than a cell height. On a screen
// 1024 wide at 96 pixels per inch the window font's 9 points give -12 and the fixed font's 10
// points give -13.
int32_t DefaultFontHeight(bool fixedFont, const ScreenFacts& screen) {
    const SizeByScreen& sizes = SizesFor(screen);
    return -PointsToPixels(fixedFont ? sizes.fixedPoints : sizes.windowPoints, screen);
}

// With a large screen at 96 pixels per inch the limit is 14 points, or 19 pixels. A height of -25
// then becomes -19, and 40 becomes 19 * 3 / 2 = 28 in integer arithmetic. Cell heights get half as
// much again because they include more than the characters. Zero and heights within the limits
// pass unchanged.
int32_t LimitFontHeight(int32_t height, const ScreenFacts& screen) {
    const int32_t limit = PointsToPixels(SizesFor(screen).limitPoints, screen);
    if (height < 0 && height < -limit) return -limit;
    if (height > 0 && height > limit * 3 / 2) return limit * 3 / 2;
    return height;
}

bool ReadFontSettings(const ScreenFacts& screen) {
    bool good = ReadFontSection(&g_UiSettings.windowFont, kTextWindowFontSection, false, screen);
    // The call stands before "&& good" so that the fixed font is read even when the window font
    // failed.
    good = ReadFontSection(&g_UiSettings.fixedFont, kTextFixedFontSection, true, screen) && good;
    // Setting the bit before it is tested makes this same call take the defaults. The bit stays
    // set afterwards, so a later call takes them too, whatever face it reads.
    if (g_UiSettings.windowFont.face.Equals(GetText(kTextDefaultFontsFace))) g_NumericSettings[0] |= kDefaultFontsBit;
    if (g_NumericSettings[0] & kDefaultFontsBit) {
        SetDefaultFont(&g_UiSettings.windowFont, false, screen);
        SetDefaultFont(&g_UiSettings.fixedFont, true, screen);
        // Errors in the sections no longer matter here, since both fonts have just been replaced.
        return true;
    }
    return good;
}

bool ReadColourSettings() {
    const RcString& section = GetText(kTextColourSection);
    bool good = true;
    for (int32_t index = 0; index < kConfiguredColourCount; ++index) {
        AutoString key(ColourKey(index));
        int32_t components[3] = {0, 0, 0};
        // Each component must lie in 0 to 255, which makes the narrowing to uint8_t below
        // lossless.
        ReadConfigInts(section, key, components, 3, 0, 255);
        RgbColour& colour = g_UiSettings.colours[index];
        if (TakeTaskError(1) != 0) {
            // One bad component costs the whole colour, not just that component, but the loop goes
            // on to the next index.
            colour = DefaultColour(index);
            good = false;
            continue;
        }
        colour = RgbColour{uint8_t(components[0]), uint8_t(components[1]), uint8_t(components[2])};
    }
    return good;
}

void LoadUiSettings(const ScreenFacts& screen) {
    LockConfig();
    const bool fontsGood = ReadFontSettings(screen);
    const bool coloursGood = ReadColourSettings();
    // The lock is given up before the message boxes, so it is not held while they wait for the
    // user.
    UnlockConfig();
    if (g_StartWithoutConfig) return;
    if (!fontsGood) g_Upcalls.showErrorBox1(kTextBadFontSettings, kTextOkButton);
    if (!coloursGood) g_Upcalls.showErrorBox1(kTextBadColourSettings, kTextOkButton);
}

// Three digits at most in a field of four leave a blank before each number, which keeps them
// apart: {166, 202, 240} gives " 166 202 240", and a 0 takes three blanks.
RcString FormatColourValue(const RgbColour& colour) {
    const uint8_t components[] = {colour.red, colour.green, colour.blue};
    RcString value;
    value.InitCopy(SharedEmptyText());
    for (uint8_t component : components) {
        RcString field;
        field.InitNumber(component, kColourComponentWidth);
        AppendOwned(value, field);
    }
    return value;
}

void StoreUiSettings() {
    LockConfig();
    // The previous tracking value is put back at the end rather than a fixed one, so a caller that
    // had already turned tracking off keeps it off.
    const int32_t tracking = g_ConfigTrackChanges;
    SetConfigChangeTracking(0);
    WriteFontSection(g_UiSettings.windowFont, kTextWindowFontSection);
    WriteFontSection(g_UiSettings.fixedFont, kTextFixedFontSection);
    const RcString& section = GetText(kTextColourSection);
    CreateConfigSection(section);
    for (int32_t index = 0; index < kConfiguredColourCount; ++index) {
        AutoString key(ColourKey(index));
        AutoString value(FormatColourValue(g_UiSettings.colours[index]));
        WriteConfigString(section, key, value);
    }
    SetConfigChangeTracking(tracking);
    UnlockConfig();
}

void FreeUiSettings() {
    FontSetting* fonts[] = {&g_UiSettings.windowFont, &g_UiSettings.fixedFont};
    for (FontSetting* font : fonts) {
        if (font->face.text) font->face.Release();
        // A null text tells SetFace to initialise the face instead of assigning to a released
        // string.
        font->face = RcString{nullptr, 0};
    }
}
