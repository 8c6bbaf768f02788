#pragma once
#include <cstdint>

#include "app/commands/command_runner.h"
#include "foundation/text/file_name_string.h"
#include "ui/window/window_base.h"
// Create Directory: one path field; the create button makes the directory
// and every missing level above it in whatever file system the path leads
// to (drive, SUBST drive, disk image or archive). Nothing is loaded or
// saved, and there is no progress window.

class FileSystem;
class EditField;
class DirEntry;

// Opens the dialog for a Command of kind 13 (the command runner's entry).
void OpenCreateDirectoryDialog(const CommandOperands& operands);
// Makes OpenCreateDirectoryDialog the command runner's entry.
void InstallCreateDirectoryDialog();

constexpr int32_t kCreateDirectoryField = 1;
constexpr int32_t kCreateDirectoryButton = 2;
constexpr int32_t kCreateDirectoryCancel = 0;

class CreateDirectoryDialog : public WindowBase {
public:
    // The field shows path followed by '\' (empty for no path), the caret at
    // its end, so the user types the new name after it.
    static CreateDirectoryDialog* New(const RcString& path, const RcString& title, int32_t iconId);

    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // Creates path (inside fileSystem, its case rule applied) with every
    // missing level: 1 when made. An entry already there is shown with its
    // description and gives 0. Consumes the reference on fileSystem.
    int CreateEntry(FileSystem* fileSystem, const FileNameString& path);

private:
    CreateDirectoryDialog(const RcString& path, const RcString& title, int32_t iconId);
    void CreateFromField();
    void ReportExistingEntry(const RcString& fullPath, const DirEntry& entry);

    int32_t pathKind_;
};
