#pragma once
#include <cstddef>
#include <cstdint>
// Where the parts of a message box and a confirm box go, from the text's
// measures and the program's metrics. Free of windows, so the sizes and the
// button ids are checked anywhere.

struct BoxMetrics {
    int32_t lineHeight;
    int32_t blankWidth;
    int32_t buttonHeight;         // line height + 8
    int32_t standardButtonWidth;  // "Diskcopy" + blank + 8
    int32_t iconWidth, iconHeight;  // 0 when the box shows no icon
    int32_t checkBoxRowHeight;
    int32_t confirmMinWidth;      // blank + box + do-not-ask label + 6
    int32_t confirmExtraHeight;   // below the question: a line, the check box, the buttons
};

// The measures of a text of '\n'-separated lines: an empty line takes half
// the line height.
struct BoxText {
    int32_t width;  // the widest line as a text block
    int32_t lines;
    int32_t emptyLines;
};

constexpr int32_t kMaxBoxButtons = 5;

// The spacing of the boxes: the text and the icon keep a line height from
// the frame (and half of it between them); the buttons keep half a line
// height from the frame and from each other, and stand as a centred row.
int32_t BoxButtonSpacing(const BoxMetrics& metrics);

struct BoxButtonPlace {
    int32_t x, y, width, height;
    int32_t id;
};

struct MessageBoxLayout {
    int32_t width, height;  // client area
    int32_t count;
    BoxButtonPlace buttons[kMaxBoxButtons];
    int32_t iconX, iconY;
    int32_t textX, textY;
};

// count 1 to 5 buttons of a label width (the widest label, at least the
// standard button width). Button i has id (i + 1) mod count, so the last
// one's id is 0: the id that Esc and the close box give. Without an icon
// the text starts at the margin.
void LayOutMessageBox(const BoxMetrics& metrics, const BoxText& text, int32_t count, int32_t labelWidth,
                      MessageBoxLayout* layout);

// The button number (1 to count) of a box's button id.
int32_t ButtonNumberOfId(int32_t id, int32_t count);

struct ConfirmBoxLayout {
    int32_t width, height;
    int32_t iconX, iconY;
    int32_t textX, textY;
    int32_t checkX, checkY;
    BoxButtonPlace yes, no;
};

void LayOutConfirmBox(const BoxMetrics& metrics, const BoxText& text, ConfirmBoxLayout* layout);

// The window corner for a box centred on (centreX, centreY); a centre of
// kBoxDefaultCentre (either coordinate) gives the default position in both.
constexpr int32_t kBoxDefaultCentre = int32_t(0x80000000u);
void BoxCorner(int32_t centreX, int32_t centreY, int32_t width, int32_t height, int32_t* x, int32_t* y);

// The number of empty lines of a '\n'-separated text.
int32_t CountEmptyLines(const char* text, size_t length);
