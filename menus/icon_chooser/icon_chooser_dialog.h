#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The icon chooser: a file field, a name field, one scrolling row of icon
// cells with a preview of the selected icon, and the sources to take icons
// from (the file in the field, the program's own icons, three system
// files). The chosen icon comes back as an icon-store id; an icon taken
// from a file joins the store when OK takes it.

struct IconRecord;

// Where the icons come from; the numbers are the source boxes' ids.
enum IconSource : int32_t {
    kSourceFileField = 4,
    kSourceStore = 5,
    kSourceExplorer = 6,
    kSourceShellLibrary = 7,
    kSourceDosPrograms = 8,
};

// Control ids.
constexpr int32_t kChooserFileFieldId = 1;
constexpr int32_t kChooserNameFieldId = 2;
constexpr int32_t kChooserScrollBarId = 3;
constexpr int32_t kChooserOkId = 9;
constexpr int32_t kChooserCancelId = 0;
constexpr int32_t kChooserFirstCellId = 10;

// The result before OK or Cancel decided it.
constexpr int32_t kChooserResultOpen = -2;
constexpr int32_t kChooserCancelled = -1;
// The texts of the chooser.
constexpr int kTextChooserTitle = 1645;
constexpr int kTextChooserActivity = 1654;
constexpr int kTextNoIconsInFile = 1658;
// Where the store's icons open when nothing else is selected.
constexpr int32_t kChooserStoreStartIcon = 9045;

struct IconChooserRequest {
    int32_t* result;
    const RcString* file;
    int32_t currentIcon;  // -1: none
    WindowBase* owner;
    RcString* name;       // null: the name field starts empty and is not handed back
    int32_t* centreX;     // null or kNoChooserCentre: centred by default
    int32_t* centreY;
    TaskLock* creatorLock;
};

class IconChooserDialog : public WindowBase {
public:
    // Made with the creator's lock held; FinishConstruction comes from the
    // creator's wait.
    explicit IconChooserDialog(const IconChooserRequest& request);
    ~IconChooserDialog() override;
    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    // The icons of a file (a shortcut: of its icon location); the store's
    // icons instead when the file cannot give any.
    void LoadFileIcons(const RcString& path, int32_t source);
    // The store's icons with that id's icon selected and in view.
    void ShowStoreIcons(int32_t iconId);

    bool InStoreMode() const { return storeMode_; }
    int32_t GetSource() const { return source_; }
    int32_t GetIconCount() const { return icons_.Count(); }
    int32_t GetCellCount() const { return cells_; }
    int32_t GetFirstVisible() const { return firstVisible_; }
    int32_t GetSelected() const { return selected_; }
    const IconRecord* IconAt(int32_t index) const;

private:
    void MakeControls();
    void ClearGrid();
    void SetSourceBoxes();
    void DrawCells();
    void DrawPreview();
    void Select(int32_t index);
    void ShowIconsFromIndex(int32_t index);
    void LoadFromField(int32_t source);
    void LoadSystemFile(bool windowsDirectory, int textId, int32_t source);
    void TakeSelected();
    void Close(int32_t result);

    SortedVector icons_;  // never owning: the store's records or FreeFileIcons'
    bool storeMode_;
    int32_t source_;
    int32_t cells_;
    int32_t gridLeft_;
    int32_t firstVisible_;
    int32_t selected_;
    int32_t* result_;
    int32_t* centreX_;
    int32_t* centreY_;
    RcString* name_;
    TaskLock* creatorLock_;
    int32_t pathKind_;
};

// The client size the chooser opens with.
int32_t IconChooserWidth();
int32_t IconChooserHeight();
