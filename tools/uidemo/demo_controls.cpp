/*
 * Shows a page of tipped cells, drop areas and a drag source, and logs what the tool tip control
 * and the drop delivery do with them. OpenTipsAndDropsDemo stores the log function and creates the
 * shared tool tip before the window, whose Layout registers the tips and areas. A drag that starts
 * on the source becomes a DragItem handed to the delivery task, and drops that reach the window
 * arrive in OnDrop. Tips are not reported to the page, so a timer polls the shared control and
 * logs changes.
 */
#include "tools/uidemo/demo_controls.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/tasks.h"
#include "ui/controls/control.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/controls/drop_areas.h"
#include "ui/controls/tool_tips.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_event.h"
#include "ui/input/input_loop.h"
#include "ui/input/listing_text.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

void (*g_LogLine)(const char* format, ...);

constexpr uint32_t kEveryDropKind = kDropFile | kDropDirectory | kDropTextLines | kDropCommands | kDropBareCommand |
                                    kDropNormalizedFileList | kDropFileList;

// The texts of a list of strings joined by '|'.
void AppendJoined(char* line, size_t size, const CountedList* list) {
    // line must already hold a terminated string, since the texts go after it. The strings "a" and
    // "b" add "a|b"; a null or empty list adds nothing, and the loop stops when only the
    // terminator still fits.
    size_t used = strlen(line);
    for (int32_t i = 0; list && i < list->Count() && used + 1 < size; ++i) {
        const char* text = static_cast<const RcString*>(list->GetAt(i))->CStr();
        snprintf(line + used, size - used, "%s%s", i ? "|" : "", text);
        // Measured again because snprintf returns the length it wanted to write, which is too
        // large once the text has been cut.
        used = strlen(line);
    }
}

// One line per drop: the window, the item's kind, mode, target and point,
// then its paths or lines.
void LogDragItem(int32_t window, const DragItem* item) {
    char line[2048];
    snprintf(line, sizeof(line), "dragitem %d %d %d %d %d %d ", window, item->kind, item->mode, item->target, item->x,
             item->y);
    // The kind decides what data points to: one string for a file or directory, a list of strings
    // for a file list, a ListingText for text lines. A cast that doesn't match the kind would read
    // the wrong type. For other kinds the line ends after the point.
    if (item->kind == kDragFile || item->kind == kDragDirectory) {
        const size_t used = strlen(line);
        snprintf(line + used, sizeof(line) - used, "%s", static_cast<const RcString*>(item->data)->CStr());
    } else if (item->kind == kDragFileList) {
        AppendJoined(line, sizeof(line), static_cast<const CountedList*>(item->data));
    } else if (item->kind == kDragTextLines) {
        AppendJoined(line, sizeof(line), static_cast<const ListingText*>(item->data)->lines);
    }
    g_LogLine("%s", line);
}

// toolId is the number WatchToolTip later reads back as uId, which is how a tipshown line is
// matched to its cell.
struct TipCell {
    uintptr_t toolId;
    int32_t left, top, right, bottom;
    const char* text;  // null: asked of the window when shown
};
// The last entry has no text, so Layout registers it through AddCallbackToolTip; its id is the
// drive base plus the letter Q. The ampersand in the first text lets the log show what the control
// makes of it.
const TipCell kTips[] = {
    {1, 10, 10, 99, 39, "Tip &one"},
    {2, 110, 10, 199, 39, "Second tip"},
    {kDriveToolTipBase + 'Q', 210, 10, 299, 39, nullptr},
};

// kinds is a mask of the drops the area accepts, and colour serves only to paint it. Areas 1 and 2
// in the table below share x 90 to 139 and y 110 to 159, so a file dropped at (100, 120) belongs
// to area 2.
struct DropCell {
    int32_t id;
    uint32_t kinds;
    int32_t left, top, right, bottom;
    int32_t colour;
};
// The second overlaps the first and is added after it: it takes the overlap.
const DropCell kDropCells[] = {
    {1, kDropFile, 10, 60, 139, 159, kColourHighlight},
    {2, kDropFile, 90, 110, 219, 209, kColourButtonShadow},
    {3, kDropDirectory, 230, 60, 309, 159, kColourBlack},
};

constexpr int32_t kSourceId = 1;
constexpr int32_t kSourceLeft = 10, kSourceTop = 240, kSourceRight = 89, kSourceBottom = 279;
const char kDraggedPath[] = "C:\\demo\\dragged.txt";

// Drags a file: released anywhere, the drop goes through the delivery task.
class DragSource : public Control {
public:
    explicit DragSource(WindowBase* owner)
        : Control(kSourceLeft, kSourceTop, kSourceRight, kSourceBottom, kSourceId, owner, false, false,
                  kNoHelpContext) {}
    // The whole control is a single part that offers a drag and no click.
    void HitTest(ControlHit* hit) override {
        hit->part = 0;
        hit->actions = kActionDrag;
    }
    void TrackMouse(ControlHit*) override {
        InputEvent release;
        // Blocks until the button is released; the release point, wherever it lies, becomes the
        // drop point.
        WaitInputEvent(&release, kInputRelease);
        g_LogLine("released %d %d", release.x, release.y);
        // Allocated on the heap because the delivery task may still need the item after this
        // function has returned. No target is given here.
        auto* item = new DragItem{NewStringFromCStr(kDraggedPath), release.x, release.y, kDragFile, kNoDropIcon,
                                  kPathIsFile};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        ReleaseInputLoop();
    }
};

class TipsAndDropsWindow : public WindowBase {
public:
    explicit TipsAndDropsWindow(const RcString& title)
        : WindowBase(690, 40, 320, 300, &title, 0, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        Relayout();
    }
    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        ClientToScreen(GetHandle(), &origin);
        g_LogLine("page %d client %ld %ld size %d %d", GetId(), origin.x, origin.y, width, height);
        for (const TipCell& tip : kTips) {
            Fill(tip.left, tip.top, tip.right, tip.bottom, kColourWindow);
            if (tip.text) {
                AutoString text(RcString{});
                text->InitCStr(tip.text);
                AddToolTip(tip.toolId, text, tip.left, tip.top, tip.right, tip.bottom, kPaneWindow);
            } else {
                AddCallbackToolTip(tip.toolId, tip.left, tip.top, tip.right, tip.bottom, kPaneWindow);
            }
            g_LogLine("tip %lu %d %d %d %d", static_cast<unsigned long>(tip.toolId), tip.left, tip.top, tip.right,
                tip.bottom);
        }
        // Table order matters twice: it settles which area gets the overlap and which colour is
        // painted on top there. Reordering the table changes both together.
        for (const DropCell& cell : kDropCells) {
            Fill(cell.left, cell.top, cell.right, cell.bottom, cell.colour);
            AddDropArea(cell.id, cell.kinds, cell.left, cell.top, cell.right, cell.bottom);
            g_LogLine("droparea %d %d %#x %d %d %d %d", GetId(), cell.id, cell.kinds, cell.left, cell.top, cell.right,
                cell.bottom);
        }
        // Elsewhere the window takes every kind, so that drops from other
        // programs show what arrived.
        AddControlDropArea(kWholeWindowArea, kEveryDropKind, kWholeWindowArea);
        g_LogLine("droparea %d %d %#x whole", GetId(), kWholeWindowArea, kEveryDropKind);
        Fill(kSourceLeft, kSourceTop, kSourceRight, kSourceBottom, kColourWhite);
        new DragSource(this);
        g_LogLine("dragsource %d %d %d %d %d", GetId(), kSourceLeft, kSourceTop, kSourceRight, kSourceBottom);
    }
    void OnDrop(DragItem* item) override {
        // A file or directory logs two lines, this short one and the general dragitem line; other
        // kinds log only the latter.
        if (item->kind == kDragFile || item->kind == kDragDirectory) {
            const auto* path = static_cast<const RcString*>(item->data);
            g_LogLine("drop %d %d %d %d %d %s", GetId(), item->target, item->x, item->y, item->kind, path->CStr());
        }
        LogDragItem(GetId(), item);
    }
    int OnEvent(const ControlEvent& event) override {
        // Nothing may touch a member after the delete; the constant return does not.
        if (event.id == kEventCloseRequest) delete this;
        return 0;
    }

private:
    void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour) {
        // FillRect takes no colour of its own, so the pane's colours have to be set first.
        SetColors(kNoColour, colour, kPaneWindow);
        FillRect(left, top, right, bottom, kPaneWindow);
    }
};

// The tip the shared control shows now, logged once per showing with the
// text the control holds for it and where it stands on the screen.
uintptr_t g_ShownTool;
// g_ShownTool means something only together with this flag. It keeps its value until the tip is
// found hidden, so that tiphidden can name the right tool.
bool g_TipShown;

// Compares the control with the last state logged and writes a line only on a change. Going
// straight from tool 1 to tool 2 gives two tipshown lines with no tiphidden between them. A tip
// that comes and goes between two ticks is not seen.
void CALLBACK WatchToolTip(HWND, UINT, UINT_PTR, DWORD) {
    const bool visible = g_ToolTipControl && IsWindowVisible(g_ToolTipControl);
    if (!visible) {
        if (g_TipShown) g_LogLine("tiphidden %lu", static_cast<unsigned long>(g_ShownTool));
        g_TipShown = false;
        return;
    }
    TTTOOLINFOA info = {};
    // The control checks this size to tell which version of the structure it was given, so it must
    // be set before the message is sent.
    info.cbSize = sizeof(info);
    if (!SendMessageA(g_ToolTipControl, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&info))) return;
    // The same tool is still showing, and its line has been written already.
    if (g_TipShown && info.uId == g_ShownTool) return;
    char text[128] = {};
    // The message before has filled in the tool's window and id, which TTM_GETTEXTA uses to find
    // the tool; it copies the text to the buffer set here.
    info.lpszText = text;
    SendMessageA(g_ToolTipControl, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
    RECT frame;
    GetWindowRect(g_ToolTipControl, &frame);
    g_ShownTool = info.uId;
    g_TipShown = true;
    g_LogLine("tipshown %lu %ld %ld %ld %ld %s", static_cast<unsigned long>(info.uId), frame.left, frame.top, frame.right,
        frame.bottom, text);
}

unsigned long RgbOfSystemColour(int index) {
    // A COLORREF keeps red in its lowest byte, so the bytes are swapped round: 0x00E1FFFF becomes
    // FFFFE1.
    const COLORREF value = GetSysColor(index);
    return (GetRValue(value) << 16) | (GetGValue(value) << 8) | GetBValue(value);
}

}  // namespace

WindowSerialId OpenTipsAndDropsDemo(void (*log)(const char* format, ...)) {
    g_LogLine = log;
    CreateSharedToolTip(g_MainWindow);
    g_LogLine("tipcolours %06lx %06lx", RgbOfSystemColour(COLOR_INFOBK), RgbOfSystemColour(COLOR_INFOTEXT));
    AutoString title(RcString{});
    title->InitCStr("Velwin demo tips and drops");
    const WindowSerialId page = (new TipsAndDropsWindow(title))->GetId();
    constexpr UINT kWatchMs = 50;
    // With no window given, the callback runs when this thread dispatches its messages. It
    // therefore needs a running message loop here, and the g_ variables it shares with the page
    // need no lock.
    SetTimer(nullptr, 0, kWatchMs, WatchToolTip);
    return page;
}
