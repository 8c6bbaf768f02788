#pragma once
#include <cstdint>

#include "editor/dialogs/dialog_parts.h"
#include "windows/selection/file_selection_dialog.h"
// The editor's and the viewer's file dialog: the program's file selection
// with a kind of its own. Open and save add a tab-width row, save also the
// three TabFormat boxes, which act as radio buttons. A confirmed name is
// normalised (as a name to write for save and write block) and refused
// when it is no valid path or names a drive or container root only.
//
// Like every file-selection dialog it runs inside its constructor: the
// constructing task waits until it has closed. Cancel leaves the caller's
// path, tab width and format as they were.

enum FileNameDialogKind : int32_t {
    kFileNameOpen = 0,
    kFileNameSave = 1,
    kFileNameReadBlock = 2,
    kFileNameWriteBlock = 3,
};

// TabFormat: how a saved text holds tabs.
enum TabFormat : int32_t {
    kTabFormatNoTabs = 0,
    kTabFormatLeading = 1,
    kTabFormatEverywhere = 2,
};

// Control ids of the rows below the file selection.
constexpr int32_t kFileNameTabBar = 22;
constexpr int32_t kFileNameFirstFormatBox = 23;  // + TabFormat

class FileNameDialog : public FileSelectionDialog {
public:
    // path: the start path, the chosen name on confirmation; tabWidth and
    // format: the caller's, or null; confirmed: 0 now, 1 on confirmation.
    FileNameDialog(RcString* path, int32_t kind, const RcString& caption, int32_t* tabWidth, int32_t* confirmed,
                   WindowBase* owner, int32_t* format);
    ~FileNameDialog() override = default;

    void Layout(int32_t width, int32_t height) override;
    int OnEvent(const ControlEvent& event) override;
    bool AcceptSelection() override;

    int32_t TabWidth() const { return tabWidth_; }
    int32_t Format() const { return format_; }
    int32_t Kind() const { return kind_; }

private:
    bool HasTabRow() const { return kind_ == kFileNameOpen || kind_ == kFileNameSave; }
    void OnFormatBox(int32_t id);

    int32_t* tabWidthOut_;
    int32_t* formatOut_;
    int32_t tabWidth_;
    int32_t format_;
    int32_t kind_;
    TabWidthSlider slider_ = {};
};

constexpr int kTextFileNameRefused = 1767;
constexpr int kTextNoTabs = 1768;
constexpr int kTextLeadingTabs = 1769;
constexpr int kTextTabsEverywhere = 1770;
constexpr int kTextTabWidthLabel = 1771;
