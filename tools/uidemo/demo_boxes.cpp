/*
 * Walks a user through a fixed series of dialogs on a task of its own and logs where their buttons
 * and ticks stand and what was answered. OpenBoxDemo stores the log function, keeps a copy of the
 * framework's control makers, puts logging ones in their place and only then starts BoxDemoTask.
 * The task runs its steps strictly in turn, and a running number ties each "asking" line to the
 * answer lines of the same step. The rectangle lines come from the makers while a box is being
 * built, so they fall between those two.
 */
#include "tools/uidemo/demo_boxes.h"
#include "tools/uidemo/demo_colours.h"

#include <windows.h>

#include <initializer_list>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/boxes/font_chooser.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/control.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/startup/ui_settings.h"
#include "ui/window/window_list.h"

namespace {

DemoLogFunction g_BoxLog;
// The framework's own makers, which the logging ones below call.
BoxControlMakers g_RealMakers;

// The bit the demo's "do not ask again" questions set.
constexpr SuppressBit kDemoSuppressBit = {0, 0x100};
// Also the longest that a press of Cancel normally goes unnoticed.
constexpr uint32_t kInfoPollMs = 50;

// Shifts a rectangle from the box's client coordinates to the screen. The right and bottom logged
// are exclusive: with the client origin at (100, 200), a button at x 10 that is 80 wide gives 110
// to 190, and 190 is the first column past it.
void LogScreenRect(const char* kind, WindowBase* box, int32_t id, int32_t x, int32_t y, int32_t width,
                   int32_t height) {
    POINT origin = {0, 0};
    ClientToScreen(box->GetHandle(), &origin);
    g_BoxLog("%s %d %ld %ld %ld %ld", kind, id, origin.x + x, origin.y + y, origin.x + x + width,
             origin.y + y + height);
}

// The real controls, their screen rectangles logged, so the check can
// click them where the X server shows them.
void MakeLoggedButton(WindowBase* box, const BoxButtonPlace& place, const RcString& label, uint32_t flags) {
    g_RealMakers.pushButton(box, place, label, flags);
    LogScreenRect("boxbutton", box, place.id, place.x, place.y, place.width, place.height);
}

void MakeLoggedCheckBox(WindowBase* box, int32_t x, int32_t y, int32_t id, const RcString& label) {
    g_RealMakers.checkBox(box, x, y, id, label);
    // The maker is told only a position, so the size has to be read back from the finished
    // control, found by its id. Its right and bottom edges are inclusive, hence the + 1: 10 to 99
    // is 90 wide.
    Control* made = box->FindControlById(id);
    if (made)
        LogScreenRect("boxcheck", box, id, made->GetLeft(), made->GetTop(), made->GetRight() - made->GetLeft() + 1,
                      made->GetBottom() - made->GetTop() + 1);
}

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// Message boxes of 2, 3 and 5 buttons through the same centre variables.
void AskMessageBox(int n, int32_t count, int32_t* centreX, int32_t* centreY) {
    // A box takes the first count labels, so 2 gives Yes and No and 5 gives them all. count may
    // exceed neither this table nor kMaxBoxButtons.
    static const char* const kLabels[] = {"\bYes", "\bNo", "\bRetry", "\bSkip", "\bCancel"};
    AutoString text(Text("The demo asks.\n\nDrag this box, then answer."));
    AutoString labels[kMaxBoxButtons];
    // These point into labels, which must therefore live until ShowMessageButtons has returned.
    const RcString* buttons[kMaxBoxButtons];
    for (int32_t i = 0; i < count; ++i) {
        labels[i].Reset(Text(kLabels[i]));
        buttons[i] = &labels[i].Get();
    }
    g_BoxLog("asking %d message %d", n, count);
    // The box gets the addresses of the caller's centre variables, so a box that was dragged can
    // decide where the next one opens.
    const BoxPlace place = {nullptr, centreX, centreY, false, kNoHelpContext};
    const int32_t answer = ShowMessageButtons(text, buttons, count, place);
    g_BoxLog("answer %d %d %d %d", n, answer, *centreX, *centreY);
}

void AskSuppressibleQuestion(int n) {
    AutoString question(Text("Delete the demo file for good?")), yes(Text("\bYes")), no(Text("\bNo"));
    g_BoxLog("asking %d confirm", n);
    const int32_t answer = ConfirmUnlessSuppressed(question, yes, no, kDemoSuppressBit, nullptr, kNoHelpContext);
    // Read back after the answer, so the log shows whether the tick reached the setting: mask
    // 0x100 in word 0.
    const bool bit = (g_NumericSettings[kDemoSuppressBit.word] & kDemoSuppressBit.mask) != 0;
    g_BoxLog("confirmed %d %d %d", n, answer, bit ? 1 : 0);
}

void AskConfirmBox(int n) {
    AutoString question(Text("Overwrite the demo file?")), yes(Text("\bYes")), no(Text("\bNo"));
    g_BoxLog("asking %d confirm", n);
    // Starting at -1 makes an output that Ask leaves untouched stand out in the log.
    int32_t answer = -1, tick = -1;
    ConfirmBox::Ask(question, yes, no, &answer, &tick, nullptr, kNoHelpContext);
    g_BoxLog("confirmbox %d %d %d", n, answer, tick);
}

// A please-wait window whose Cancel the demo polls, as a long job would.
void ShowInfoWindow(int n) {
    AutoString lines(Text("Reading the demo archive\nplease wait"));
    g_BoxLog("asking %d info", n);
    auto* info = new InfoWindow(lines, nullptr, true);
    // The id is kept instead of the pointer, because the window may be gone after any sleep. Each
    // round looks it up again and holds the lock only while it reads the flag.
    const WindowSerialId id = info->GetId();
    bool cancelled = false;
    while (!cancelled) {
        SleepTask(kInfoPollMs);
        WindowBase* window = LockWindowBySerial(id);
        // No window means nothing was locked, so the loop ends without an unlock and cancelled
        // stays false, which is logged as 0.
        if (!window) break;
        cancelled = static_cast<InfoWindow*>(window)->IsCancelled();
        UnlockWindowBySerial(id);
    }
    if (WindowBase* window = LockWindowBySerial(id)) {
        UnlockWindowBySerial(id);
        window->Delete(1);
    }
    g_BoxLog("info %d %d", n, cancelled ? 1 : 0);
}

void LogFontSetting(int n) {
    const FontSetting& font = g_UiSettings.windowFont;
    g_BoxLog("fontsetting %d %d %d %s", n, font.height, font.weight, font.face.CStr());
}

// The system font dialog: a choice becomes the window font's setting.
void ChooseFontSetting(int n) {
    HDC screen = GetDC(nullptr);
    // The vertical dots per inch relate point sizes to pixels: 12 points at 96 dots is 16 pixels.
    g_BoxLog("asking %d font %d", n, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    LogFontSetting(n);
    ChosenFont chosen = {};
    const int chose = ChooseWindowFont(nullptr, &chosen);
    // A dialog that was dismissed leaves the setting alone, so the two fontsetting lines around it
    // then show the same values.
    if (chose) {
        g_UiSettings.windowFont.face.AssignCStr(chosen.face);
        g_UiSettings.windowFont.height = chosen.height;
        g_UiSettings.windowFont.weight = chosen.weight;
    }
    g_BoxLog("font %d %d", n, chose);
    LogFontSetting(n);
}

// With the counts below, steps 1 to 5 are message boxes, 6 to 8 the suppressible question, 9 the
// confirm box, 10 the info window and 11 and 12 the font dialog. The centre variables live here so
// that they last through all five message boxes.
void BoxDemoTask(void*) {
    int32_t centreX = kBoxDefaultCentre, centreY = kBoxDefaultCentre;
    g_BoxLog("boxcolours face %06lx black %06lx light %06lx", RgbOf(kColourButtonFace), RgbOf(kColourBlack),
             RgbOf(kColour3dLight));
    int n = 0;
    for (int32_t count : {2, 2, 3, 3, 5}) AskMessageBox(++n, count, &centreX, &centreY);
    // Cleared once, before the rounds, so that a bit left from earlier cannot silence the first
    // question. The later rounds run with whatever the answers before them stored.
    g_NumericSettings[kDemoSuppressBit.word] &= ~kDemoSuppressBit.mask;
    for (int round = 0; round < 3; ++round) AskSuppressibleQuestion(++n);
    AskConfirmBox(++n);
    ShowInfoWindow(++n);
    ChooseFontSetting(++n);
    ChooseFontSetting(++n);
    g_BoxLog("boxes done");
}

}  // namespace

void OpenBoxDemo(DemoLogFunction log) {
    g_BoxLog = log;
    // The copy must be taken before the entries are replaced, or the logging makers would call
    // themselves without end.
    g_RealMakers = g_BoxControlMakers;
    g_BoxControlMakers.pushButton = MakeLoggedButton;
    g_BoxControlMakers.checkBox = MakeLoggedCheckBox;
    CreateTask(BoxDemoTask, nullptr, kTaskOrdinary);
}
