#pragma once
#include <cstdint>

#include "app/palette/command_palette.h"
#include "foundation/text/rc_string.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
// The palette window and its two lists (the window's own header: the
// palette's entry points are in command_palette.h).

class CommandPaletteWindow;

// The row actions of the lists besides the left ones.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;

// One list of the palette: rows first .. first + kPaletteRowsPerList - 1 of
// the palette order. Each visible row is a drop area whose id is its
// palette entry; the areas follow every scroll and layout.
class PaletteList : public ListBox {
public:
    PaletteList(CommandPaletteWindow* palette, int32_t id, int32_t firstEntry, int32_t left, int32_t top,
                int32_t right, int32_t bottom);

    void GetItem(int32_t item, ListItem* out) override;
    // Left and right go to the window, which moves the focus to the other
    // list; the list's own horizontal scrolling keeps Shift with them.
    void OnKey(int32_t key) override;
    // Enter activates the current row rather than a default button.
    bool WantsKey(int32_t key) override;
    void OnLayoutChanged() override;
    void OnRowsRedrawn() override;

    int32_t GetFirstEntry() const { return first_; }
    // The entry of a row counted from the top row, and of an item.
    int32_t EntryOfRow(int32_t row) const { return first_ + GetTopItem() + row; }
    int32_t EntryOfItem(int32_t item) const { return first_ + item; }

private:
    void RegisterDropAreas();

    CommandPaletteWindow* palette_;
    int32_t first_;
};

class CommandPaletteWindow : public WindowBase {
public:
    CommandPaletteWindow();
    ~CommandPaletteWindow() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // A row's name ('&' before the accelerator letter) and icon.
    const RcString& EntryName(int32_t entry) const { return names_[entry]; }
    int32_t EntryIcon(int32_t entry) const { return icons_[entry]; }
    PaletteList* GetList(int32_t side) const { return lists_[side]; }

    // Client sizes, laid out with the font and icon metrics of the moment.
    static int32_t PaletteRowHeight();
    static int32_t ListsTop();

private:
    struct ListState {
        int32_t top, current, offset;
    };

    // Name and icon of a new Command of the entry's kind.
    void LoadEntry(int32_t entry);
    // After the kind's default changed: the row shows the new name.
    void RefreshEntry(int32_t entry);
    int OnListEvent(PaletteList* list, const ControlEvent& event);
    void ShowRowPopup(PaletteList* list, int32_t item);
    void EditEntry(int32_t entry);
    void ChooseEntryIcon(int32_t entry);
    void MoveFocusAcross(PaletteList* from, int32_t item);
    void SetHighlights(bool on);
    // Before a handler waits for the user: the input loop goes on.
    void LetInputGoOn();
    int32_t WidestEntry() const;

    RcString names_[kPaletteEntryCount];
    int32_t icons_[kPaletteEntryCount];
    PaletteList* lists_[2];
    ListState states_[2];
    bool loopReleased_;
};
