#pragma once
#include <cstdint>

#include "menus/settings_sets/settings_set_dialog.h"
// The properties of a Show Directory Command: its path, the window type
// (four boxes that act as one choice) and the named settings set the window
// opens with, from a list that follows the sets other dialogs make or
// delete while it is open.

struct Command;
struct DragItem;
class NativeComboBox;

class DirectoryCommandDialog : public SettingsSetDialog {
public:
    // Works on the Command (the caller's copy) and returns when the dialog
    // has closed: OK sets its path, mode and setName; Cancel sets its path
    // to the cancel marker (text 23). Centred on *centreX, *centreY when
    // both are given (kBoxDefaultCentre for none) and writes the final
    // centre back there.
    static void Run(Command& command, WindowBase* owner, int32_t* centreX, int32_t* centreY);

    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;
    void OnSettingsChanged(int32_t code, const RcString& section) override;
    ~DirectoryCommandDialog() override;

    // The names the set list shows, in order (tests read them).
    int32_t SetListCount() const;
    [[nodiscard]] RcString SetListName(int32_t index) const;
    // The selected entry, -1 for none.
    int32_t SelectedSet() const;

private:
    DirectoryCommandDialog(Command& command, WindowBase* owner, int32_t x, int32_t y, int32_t* centreX,
                           int32_t* centreY, TaskLock* creatorLock);
    void DrawLabels();
    void ChooseType(int32_t boxId);
    // The list anew from the sets, the named entry selected (none when it
    // is not there).
    void FillSetList(const RcString& selectName);
    void Accept();
    void Close();

    Command& command_;
    NativeComboBox* list_;
    SortedVector names_;  // owning RcString*, as the list shows them
    int32_t pathKind_;
    int32_t* centreX_;
    int32_t* centreY_;
    TaskLock* creatorLock_;
};

// The set family of a window type (text id of its prefix; the directory
// window's for types without sets).
int SetPrefixTextOfType(int32_t windowType);

// Control ids.
constexpr int32_t kDirectoryPathId = 1;
constexpr int32_t kDirectoryTypeBoxIds[] = {2, 3, 4, 6};
constexpr int32_t kDirectorySetListId = 7;
constexpr int32_t kDirectoryOkId = 8;
constexpr int32_t kDirectoryCancelId = 0;
constexpr int kTextDirectoryDialogTitle = 1577;
constexpr int kTextDirectoryDialogActivity = 1582;
constexpr int kTextNoSetChosen = 1583;
