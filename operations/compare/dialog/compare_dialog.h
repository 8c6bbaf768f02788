#pragma once
#include <cstdint>

#include "foundation/paths/file_filter.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The compare dialog: the two operands (a file or a directory each, on any
// file system), which entries count (subdirectories, the contents instead
// of the directory, a file pattern) and what is compared (contents, the
// three dates, attributes). Its start checks both operands and runs the
// compare in its own task behind the compare window; a run to the end
// closes it, a cancelled or refused one brings it back unchanged. Opened
// with an owner it is the owner's option page: its start (OK) writes the
// options into the owner's section.

struct CommandOperands;
struct TaskLock;
class FileSystem;

// Opens the dialog for a Command of kind 26 (the command runner's entry);
// with an owner it waits until the option page has closed.
void OpenCompareDialog(const CommandOperands& operands);
// Makes OpenCompareDialog the command runner's entry.
void InstallCompareDialog();

// Controls by id.
constexpr int32_t kCompareCancel = 0;
constexpr int32_t kCompareFirstField = 1;
constexpr int32_t kCompareSecondField = 2;
constexpr int32_t kCompareNoSubDirsBox = 3;
constexpr int32_t kCompareContentsOnlyBox = 4;
constexpr int32_t kComparePatternBox = 5;
constexpr int32_t kCompareContentsBox = 6;
constexpr int32_t kCompareLastWriteBox = 7;
constexpr int32_t kCompareCreationBox = 8;
constexpr int32_t kCompareLastAccessBox = 9;
constexpr int32_t kCompareAttributesBox = 10;
constexpr int32_t kCompareStartButton = 11;

class CompareDialog : public WindowBase {
public:
    // owner: the dialog is its option page; creatorLock: the wait of the
    // task that made it, or null. The options of section are loaded.
    CompareDialog(const CommandOperands& operands, const RcString& title, TaskLock* creatorLock);
    ~CompareDialog() override;

    // The eight boxes, both operands (each only into an empty field) and,
    // with the pattern box set, the file filter; the empty section gives
    // the defaults (contents only, the whole filter reset). 0 when a value
    // cannot be read.
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    // A path dropped on a field goes into that field.
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // Outside an option page, once built: puts the Command's operand into
    // the fields, or lets the user choose what is missing.
    void PresetOperands(const RcString& operand, int32_t mode);
    // The compare flags the boxes give.
    int32_t BoxFlags() const;
    const FileFilter& Filter() const { return filter_; }

private:
    void Close();
    void Start();
    void StartRun();
    void Tell(int textId, int32_t helpContext);
    void AddBoxes(int32_t top, int groupTextId, int32_t firstId, int32_t lastId);
    void DrawLabel(int32_t x, int32_t y, int textId);

    WindowBase* owner_;
    TaskLock* creatorLock_;
    FileFilter filter_;
    int32_t pathKinds_[2];
};
