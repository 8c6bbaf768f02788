#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
// The two small modal dialogs of the copy driver. The target-directory
// dialog opens when the engine cannot go on into the target (disk full, a
// directory not creatable): it proposes the target again, or the next
// numbered disk image, and opens the file system of what the user names.
// The source-path-part dialog lists the levels the sources share at their
// end; the chosen level and those below it are rebuilt below the target.
// Both keep the creating task waiting until they close.

class FileSystem;

// What the target-directory dialog answers when the user cancels (a new
// target: kTargetDirectoryChosen, copy_dialog.h).
constexpr int32_t kTargetDirectoryCancelled = 1;
constexpr int32_t kTargetDirectoryField = 1;
constexpr int32_t kTargetDirectoryOk = 2;
constexpr int32_t kTargetDirectoryCancel = 0;
constexpr int32_t kSourcePathPartList = 1;
constexpr int32_t kSourcePathPartOk = 2;
constexpr int32_t kSourcePathPartCancel = 0;

class TargetDirectoryDialog : public WindowBase {
public:
    // Behind the copy driver's g_OpenTargetDirectoryDialog (copy_dialog.h).
    static int Run(WindowBase* owner, FileSystem** targetFs, const RcString& targetPath, bool numberImages,
                   RcString* chosenTarget);

    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

private:
    TargetDirectoryDialog(int* result, FileSystem** targetFs, RcString* chosenTarget, const RcString& proposal,
                          int32_t oldDriveIndex, WindowBase* owner, TaskLock* creatorLock);
    ~TargetDirectoryDialog() override;
    void Accept();

    int* resultOut_;
    int result_;
    FileSystem** targetFs_;
    RcString* chosenTarget_;
    int32_t oldDriveIndex_;
    int32_t pathKind_;
    TaskLock* creatorLock_;
};

class SourcePathPartDialog;

class SourcePathPartList : public ListBox {
public:
    SourcePathPartList(int32_t left, int32_t top, int32_t right, int32_t bottom, SourcePathPartDialog* owner);
    void GetItem(int32_t item, ListItem* out) override;
    void DrawItem(int32_t item, int32_t y) override;
    int32_t ItemWidth(int32_t item) override;

private:
    SourcePathPartDialog* dialog_;
};

class SourcePathPartDialog : public WindowBase {
public:
    // Behind the copy driver's g_ChooseSourcePathPart (copy_dialog.h).
    static RcString* Choose(const RcString& part, WindowBase* owner);

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int OnEvent(const ControlEvent& event) override;
    const RcString& GetPart() const { return part_; }
    SourcePathPartList* GetList() const { return list_; }

private:
    SourcePathPartDialog(const RcString& part, int32_t* result, WindowBase* owner, TaskLock* creatorLock);
    ~SourcePathPartDialog() override;
    void Close(int32_t result);

    RcString part_;
    int32_t* resultOut_;
    int32_t result_;
    SourcePathPartList* list_;
    // The list's place, kept across layouts.
    int32_t savedCurrent_;
    int32_t savedTop_;
    int32_t savedOffset_;
    TaskLock* creatorLock_;
};

// Makes both dialogs the copy driver's entries.
void InstallTargetDirectoryDialog();
