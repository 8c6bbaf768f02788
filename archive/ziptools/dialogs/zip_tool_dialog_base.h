#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_base.h"
// What the self-extractor, span and join dialogs share: two labelled path
// rows with choosers that take dropped files, the checks of a typed path,
// one-button messages over the dialog, and the end of a dialog that may be
// an owner's option page.

struct CommandOperands;
struct DragItem;
struct TaskLock;
class ZipToolHost;

// The two path rows every ZIP tool dialog has, by control id.
constexpr int32_t kZipToolSourceField = 1;
constexpr int32_t kZipToolTargetField = 2;
constexpr int32_t kZipToolCancelButton = 0;

// The control ids of a dialog's start button and option boxes (0: none).
struct ZipToolControls {
    int32_t startButton;
    int32_t numberedBox;  // numbered disk images: option bit 0
    int32_t labelBox;     // labels: option bit 1
};

class ZipToolDialogBase : public WindowBase {
public:
    ~ZipToolDialogBase() override;
    // A path dropped on a row's drop area goes into that row.
    void OnDrop(DragItem* item) override;
    // Span and join: the rows' paths and the option bits, and the dialog's
    // own options (ReadOwnOptions, SaveOwnOptions); 0 when a value is
    // malformed.
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    // Cancel and the close request end the dialog; Enter in a row and the
    // start button start.
    int OnEvent(const ControlEvent& event) override;
    // The label column's width for the labels of the two rows.
    static int32_t LabelColumn(int sourceLabelTextId, int targetLabelTextId);

protected:
    // owner: the dialog is its modal child (an option page); creatorLock:
    // the wait of the task that made it, or null.
    ZipToolDialogBase(int32_t width, int32_t height, const RcString& title, uint32_t style, int32_t iconId,
                      int32_t helpContext, WindowBase* owner, TaskLock* creatorLock, int32_t x = kCentredPosition,
                      int32_t y = kCentredPosition);

    // The start button (labelled OK on an option page) and Cancel at top.
    void AddButtons(const ZipToolControls& controls, int32_t top, int startTextId);
    // The two option boxes below a group label (ZipToolOptionBoxesHeight).
    void AddOptionBoxes(int32_t top, int numberedTextId, int32_t numberedHelp, int labelTextId, int32_t labelHelp);
    // The option bits of the boxes.
    uint32_t OptionBits() const;
    // On an option page the options go to the owner's section and the page
    // closes; otherwise StartRun checks the rows and runs.
    virtual void Start();
    virtual void StartRun() {}
    // A dialog's options besides the rows and the bits.
    virtual bool ReadOwnOptions(const RcString& section) {
        (void)section;
        return true;
    }
    virtual void SaveOwnOptions(const RcString& section) { (void)section; }

    // A path row: label, field with its chooser, drop area of the same id.
    void AddPathRow(int32_t id, int32_t top, int32_t labelColumn, int labelTextId, const EditBrowseTexts& browse,
                    int32_t helpContext);
    // Span and join: the rows preset from the archive path the command was
    // given, as loaded from the options; targetPrefixTextId is put before
    // the archive's file name to make the target.
    void PresetFromArchive(const RcString& archivePath, int targetPrefixTextId);
    // The row's path, blanks trimmed and normalised with flags; a final ':'
    // removed. False after the message when it is no valid path or a bare
    // drive.
    bool TakePath(int32_t id, uint32_t flags, int messageTextId, int32_t helpContext, RcString* path);
    // A one-button message over the dialog.
    void Tell(const RcString& text, int32_t helpContext);
    // Deletes the dialog; the handler's task error says it closed itself.
    void Close();
    // Span and join: the dialog steps aside (minimised, the task's activity
    // naming it) while RunTool runs; then it closes after success or comes
    // back for another attempt.
    void RunAside(int activityTextId);
    // The run of RunAside: 1 done, 0 failed or cancelled (told already).
    virtual int RunTool(ZipToolHost& host) {
        (void)host;
        return 0;
    }
    // Reads an option number of the section into *value (kept when the key
    // is missing); false when the value is malformed.
    static bool ReadOption(const RcString& section, int keyTextId, int32_t max, int32_t* value);

    WindowBase* owner_;

private:
    TaskLock* creatorLock_;
    int32_t pathKinds_[2];
    ZipToolControls controls_;
};

// Opens a span or join dialog for the command runner: with an owner as
// its option page and waits until it has closed; else as a dialog of its
// own, whose source chooser opens at once when no source is known.
// makeDialog builds the dialog (creatorLock: the wait, or null).
typedef ZipToolDialogBase* (*ZipToolDialogMaker)(const CommandOperands& operands, const RcString& title,
                                                 TaskLock* creatorLock);
void OpenZipToolDialog(const CommandOperands& operands, ZipToolDialogMaker makeDialog);

// A command's name as a dialog title: its accelerator mark taken out.
[[nodiscard]] RcString ZipToolDialogTitle(const RcString& commandName);

// The dialogs' common metrics.
constexpr int32_t kZipToolMargin = 4;
// The width of a dialog with the two rows so labelled, and the second
// row's top (the first is at 2).
int32_t ZipToolDialogWidth(int sourceLabelTextId, int targetLabelTextId);
int32_t ZipToolSecondRowTop();
int32_t ZipToolOptionBoxesHeight();
constexpr int32_t kZipToolFirstRowTop = 2;
int32_t ZipToolRowHeight();
int32_t ZipToolButtonHeight();
int32_t ZipToolButtonWidth();
