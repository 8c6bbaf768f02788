#pragma once
#include <cstdint>

#include "app/commands/command_runner.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// Copy and move on screen: the dialog with its source, target and pattern
// fields, the attribute buttons, ten option boxes and the archive-type
// menu; its copy or move button builds a CopyJob and runs the copy driver,
// which hands each source set to the copy engine under a progress report.
// In properties mode (a Command's properties) the dialog only edits the
// Command's options section.

class FileSystem;
struct CopyJob;

// Control ids.
constexpr int32_t kCopySourceField = 1;
constexpr int32_t kCopyTargetField = 2;
constexpr int32_t kCopyPatternField = 3;
constexpr int32_t kCopyFirstAttributeButton = 4;  // 4 to 7
constexpr int32_t kCopyFirstOptionBox = 8;        // 8 to 17
constexpr int32_t kCopyFilterBox = 10;
constexpr int32_t kCopyAllToOneBox = 12;
constexpr int32_t kCopyOptionBoxCount = 10;
constexpr int32_t kCopyButton = 18;
constexpr int32_t kMoveButton = 19;
constexpr int32_t kArchiveTypeButton = 20;
constexpr int32_t kCopyCancelButton = 0;

// What the target-directory dialog answers: 2 when the job holds a new
// target file system and path, anything else when cancelled.
constexpr int32_t kTargetDirectoryChosen = 2;
// Another target for a run that ran out of room: the target-directory
// dialog (target_directory_dialog.h) installs itself here. The dialog takes
// the job's target file system over (and may release it and leave the
// job's pointer null). Default: cancelled.
typedef int32_t (*OpenTargetDirectoryDialogFunction)(CopyJob* job, WindowBase* owner);
extern OpenTargetDirectoryDialogFunction g_OpenTargetDirectoryDialog;
void ResetOpenTargetDirectoryDialog();

// The part of the source path rebuilt below the target: the source-path-part
// dialog (target_directory_dialog.h) lets the user pick it and installs
// itself here. part holds the common trailing part of the source
// directories and receives the choice; 0 when cancelled. Default: the
// whole common part.
typedef int32_t (*ChooseSourcePathPartFunction)(RcString* part, WindowBase* owner);
extern ChooseSourcePathPartFunction g_ChooseSourcePathPart;
void ResetChooseSourcePathPart();

// One run: built by the start button, destroyed by the driver at its end.
struct CopyJob {
    SortedVector* sourceFileSystems;  // one reference and lock each
    SortedVector* sourcePaths;        // RcString*, as ParsePathList gave them
    FileSystem* targetFileSystem;     // null when nothing is held
    RcString targetPath;              // inside the target file system
    WindowSerialId dialog;
    uint32_t options;                 // kCopyOption... bits plus kCopyJobAlways
    uint32_t attributeChanges;
    bool hasFilter;
    FileFilter filter;                // filled only with the pattern box set
    RcString namePattern;

    CopyJob();
    ~CopyJob();
    CopyJob(const CopyJob&) = delete;
    CopyJob& operator=(const CopyJob&) = delete;
    // Locks and releases the target file system when one is still held.
    void ReleaseTarget();
};

// Bits every job's options word carries.
constexpr uint32_t kCopyJobAlways = 0x1 | 0x10;

class CopyDialog : public WindowBase {
public:
    // source and target as the Command gives them (its path and arguments);
    // pathKind is the source's path kind (a window's serial id when not
    // negative); an empty section name loads the defaults.
    static CopyDialog* New(const RcString& source, const RcString& target, int32_t pathKind,
                           const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                           bool move, bool propertiesMode);
    ~CopyDialog() override;

    int OnEvent(const ControlEvent& event) override;
    void OnDrop(DragItem* item) override;

    int LoadOptions();
    void SaveOptions();
    void UpdateAttributeButtons();
    // The driver; runs in the dialog's event task.
    void RunCopy(CopyJob* job, const RcString& targetContainer);

    uint32_t GetAttributeChangeWord() const { return attributeWord_; }
    int32_t GetSourcePathKind() const { return pathKind_; }

private:
    CopyDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId, bool move,
               bool propertiesMode);
    void FillFields(const RcString& source, const RcString& target);
    void AskContainersThemselves();
    void OnAttributeButton(const ControlEvent& event);
    void OnArchiveTypeMenu();
    void Start(bool move);
    bool AskReadOnlyFromCdRom(const SortedVector* fileSystems);

    RcString section_;
    int32_t pathKind_;
    int32_t globalKind_;
    int32_t patternKind_;
    uint32_t attributeWord_;
    FileFilter filter_;
    bool move_;
    bool propertiesMode_;
};

// Opens the dialog for a Command of the copy kind (the runner's entry); in
// properties mode operands.mode is kPropertiesMode.
void OpenCopyDialog(const CommandOperands& operands, const RcString& target, bool move);
// Makes OpenCopyDialog the command runner's entry.
void InstallCopyDialog();
