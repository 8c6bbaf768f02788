/*
 * Lists paths from the configuration in a window and opens a context menu for the row the user
 * picks, while a wrapper round the popup tracker reports each menu's shape and the index chosen.
 * The rows are read once and moved into the window; its list box only borrows them, and list
 * events come back to the window, which works out the row and asks for the menu through an upcall.
 * InstallContextRecording has to run before OpenContextTestWindow, because the recorder pointer is
 * called without a null check.
 */
#include "tests/app/context_rec.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "fs/listing/file_set.h"
#include "menus/context/context_menu.h"
#include "tests/menus/popup_shape.h"
#include "ui/controls/control.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

constexpr const char kSection[] = "Context Test";
constexpr int32_t kListId = 1;
constexpr int32_t kMargin = 4;
constexpr int32_t kWidth = 420;
constexpr int32_t kHeight = 220;
constexpr int32_t kRightClickAction = kActionClick << kRightActionShift;
constexpr uint32_t kListActions = kActionClick | kRightClickAction | (kRightClickAction << kPostFirstShift);
constexpr int kFileMode = -3;
constexpr int kDirectoryMode = -1;

ContextRecordLine g_Record;
// The tracker that was in place before InstallContextRecording; RecordPopup forwards to it, so
// menus still work.
int32_t (*g_DefaultTrack)(HMENU popup);

struct ContextRow {
    bool directory;
    std::string path;
};

RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

// The shape is recorded before the tracker is called, so it is already on record while the menu
// waits for a choice.
int32_t RecordPopup(HMENU popup) {
    g_Record("context-popup", PopupShape(popup, PopupShapeStyle{true, false}).c_str());
    const int32_t chosen = g_DefaultTrack(popup);
    g_Record("context-chosen", std::to_string(chosen).c_str());
    return chosen;
}

// Reading stops at the first key that is missing or too short, so a gap hides what follows: with
// keys 1, 2 and 4 set, only 1 and 2 become rows.
std::vector<ContextRow> ReadRows() {
    std::vector<ContextRow> rows;
    AutoString section(Text(kSection));
    for (int number = 1;; ++number) {
        const RcString* value = FindConfigValue(section, AutoString(Text(std::to_string(number))));
        // Three characters are the least that hold the letter, the separator and one character of
        // path.
        if (!value || value->GetLength() < 3) break;
        // "D C:\Temp" gives a directory with the path "C:\Temp". A first letter other than 'D'
        // makes the row a file, and the second character is skipped unchecked.
        rows.push_back(ContextRow{value->CStr()[0] == 'D', value->CStr() + 2});
    }
    return rows;
}

// The taller of text line and small icon, plus 2 pixels: a line of 13 and an icon of 16 give 18.
int32_t RowHeight() {
    return (g_FontMetrics.lineHeight > g_SmallIconHeight ? g_FontMetrics.lineHeight : g_SmallIconHeight) + 2;
}

class ContextTestWindow;

class ContextRowList : public ListBox {
public:
    ContextRowList(ContextTestWindow* owner, const std::vector<ContextRow>* rows, int32_t right, int32_t bottom);
    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text = Text((*rows_)[size_t(item)].path);
        out->accelPosition = -1;
    }
    // Enter is claimed here so that OnEvent can act on it; other keys keep the list box's own
    // answer.
    bool WantsKey(int32_t key) override { return key == kKeyEnter || ListBox::WantsKey(key); }

private:
    // Borrowed from the window's rows_, which must stay alive and in place as long as the list
    // does.
    const std::vector<ContextRow>* rows_;
};

class ContextTestWindow : public WindowBase {
public:
    explicit ContextTestWindow(std::vector<ContextRow> rows)
        : WindowBase(100, 100, kWidth, kHeight, &Title(), kStyleResizable, kIconDialog, kNoHelpContext, -1),
          rows_(std::move(rows)) {
        // The size is the one already given to the base constructor, so the flag asks for the
        // resize regardless. It has to happen in this body: a virtual call made by the base
        // constructor could not reach this class's Layout. The focus comes after it, as it needs
        // the list.
        Resize(kWidth, kHeight, kResizeEvenUnchanged);
        FocusControlById(kListId);
        FinishConstruction();
    }
    void Layout(int32_t width, int32_t height) override {
        list_ = new ContextRowList(this, &rows_, width - kMargin - 1, height - kMargin - 1);
        list_->Configure(ListSetup{RowHeight(), 0, int32_t(rows_.size()), false, kListActions, 0, 0, 0});
    }
    // Only forgets the pointer and deletes nothing; until Layout sets a new one, OnEvent ignores
    // list events.
    void BeforeLayout() override { list_ = nullptr; }
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) {
            Delete(1);
            return 0;
        }
        if (event.id != kListId || !list_) return 0;
        const bool isKey = (event.code & kKeyEventCode) != 0;
        // A key event carries the row index itself, a mouse event the row counted from the top
        // visible one: with item 5 at the top, a click with value2 2 means row 7.
        const int32_t item = isKey ? event.value2 : list_->GetTopItem() + event.value2;
        if (item < 0 || item >= int32_t(rows_.size())) return 0;
        if (isKey && event.code - kKeyEventCode == kKeyEnter) {
            ShowMenu(rows_[size_t(item)], !rows_[size_t(item)].directory);
        } else if (!isKey && event.code == kRightClickAction) {
            list_->SetCurrent(item, false);
            ShowMenu(rows_[size_t(item)], false);
        }
        return 0;
    }

private:
    // A function's static, not a member, because the base constructor needs the address before
    // this class's members exist.
    static const RcString& Title() {
        static RcString title = Text("Context Test");
        return title;
    }
    // As a file window does: the input loop goes on and the window is free
    // while the menu waits for the user.
    void ShowMenu(const ContextRow& row, bool runDefault) {
        // Taken while the window is still locked. It may be closed while the menu is up, so
        // afterwards it is looked up by this id and not through the object.
        const WindowSerialId id = GetId();
        AutoString path(Text(row.path));
        ReleaseInputLoop();
        Lock().Unlock();
        g_UiUpcalls.showFileContextMenu(path, row.directory ? 1 : 0, row.directory ? kDirectoryMode : kFileMode,
                                        runDefault ? kContextRunDefault : kContextShowMenu,
                                        GetCaseModeForPath(path));
        LockWindowBySerial(id);
        SetTaskError(kErrHandled);
    }

    std::vector<ContextRow> rows_;
    ContextRowList* list_ = nullptr;
};

// Defined down here because turning owner into a base class pointer needs the full definition of
// ContextTestWindow.
ContextRowList::ContextRowList(ContextTestWindow* owner, const std::vector<ContextRow>* rows, int32_t right,
                               int32_t bottom)
    : ListBox(kMargin, kMargin, right, bottom, owner, kListId, kNoHelpContext), rows_(rows) {}

}  // namespace

// Call it once: a second call would save RecordPopup as the default tracker, and it would then
// call itself without end.
void InstallContextRecording(ContextRecordLine record) {
    g_Record = record;
    g_DefaultTrack = g_TrackCommandPopup;
    g_TrackCommandPopup = RecordPopup;
}

// Without rows no window opens and nothing is recorded. The window is not deleted here; its close
// request does that.
void OpenContextTestWindow() {
    std::vector<ContextRow> rows = ReadRows();
    if (rows.empty()) return;
    auto* window = new ContextTestWindow(std::move(rows));
    g_Record("context-window", std::to_string(window->GetId()).c_str());
}
