#pragma once
#include <cstdint>

#include "app/commands/command_runner.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// Delete: the source field, the boxes of the delete's options in three
// groups, the start button and Cancel. Started, it deletes through the
// single-line progress window; opened for a Command's properties, the start
// button reads OK and writes the options into the Command's section.

class FileSystem;

// Opens the dialog for a Command of kind 4 (the command runner's entry).
void OpenDeleteDialog(const CommandOperands& operands);
// Makes OpenDeleteDialog the command runner's entry.
void InstallDeleteDialog();

constexpr int32_t kDeleteCancelId = 0;
constexpr int32_t kDeleteSourceId = 1;
constexpr int32_t kDeleteNoSubDirsId = 2;
constexpr int32_t kDeleteContentsId = 3;
constexpr int32_t kDeleteFilterId = 4;
constexpr int32_t kDeleteEveryFileId = 5;
constexpr int32_t kDeleteAttributesId = 6;
constexpr int32_t kDeleteDirectoriesId = 7;
constexpr int32_t kDeleteUseBinId = 8;
constexpr int32_t kDeleteStartId = 9;

// One run, from the dialog to its worker.
struct DeleteRequest {
    FileSystem* fileSystem;  // one reference
    RcString innerPath;
    WindowSerialId dialog;
    uint32_t flags;          // DeleteFlags
    FileFilter filter;       // a copy of the dialog's, filled with kDeleteApplyFilter
};

class DeleteDialog : public WindowBase {
public:
    // Opened for a Command: the dialog lives on by itself.
    static DeleteDialog* New(const RcString& source, int32_t pathKind, const RcString& section,
                             const RcString& title, int32_t iconId);
    // Properties mode over the properties window (whose lock the caller
    // holds): returns when the dialog has closed, the lock the caller's
    // again.
    static void EditOptions(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId);
    ~DeleteDialog() override;

    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // The worker: builds the set, runs the walk under the progress window,
    // then closes the dialog (ran to its end) or shows it again. Frees the
    // request.
    void RunDelete(DeleteRequest* request);
    // The options word the boxes stand for.
    uint32_t FlagsFromBoxes() const;

private:
    DeleteDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                 TaskLock* creatorLock);
    void AddControls();
    void Start();
    void Close();
    void ChooseFilter();
    bool InPropertiesMode() const { return owner_ != nullptr; }

    FileFilter filter_;
    int32_t pathKind_;
    WindowBase* owner_;
    int32_t iconId_;
    // The properties window's opener, waiting for the dialog to close.
    TaskLock* creatorLock_;
};
