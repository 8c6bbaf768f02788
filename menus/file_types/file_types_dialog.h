#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
// The file-type associations dialog: the file types registered with the
// system, one row per extension, and the defining, changing and removing
// of an extension's open command. At most one is open. Every change goes to
// the registry at once; there is no OK step.

class FileTypesDialog;
struct RegisteredFileType;

// Opens the dialog for an extension: non-modal without an owner (an open
// dialog then only shows the extension), modal over the owner otherwise
// (an open non-modal dialog is closed first). The modal form returns when
// the dialog has closed; the caller holds the owner's lock.
void OpenFileTypesDialog(const RcString& extension, WindowBase* owner, const RcString& title, int32_t iconId);

// The entry command kind 12 runs; installed at start.
void InstallFileTypesDialog();

// The open dialog, or null.
FileTypesDialog* OpenedFileTypesDialog();

// The list: per row the type's icon, its extension in a column of eight
// widest characters, then the description and the command in brackets.
class FileTypeList : public ListBox {
public:
    FileTypeList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileTypesDialog* owner, int32_t id);
    // The extension: what typing finds a row by.
    void GetItem(int32_t item, ListItem* out) override;
    void DrawItem(int32_t item, int32_t y) override;
    int32_t ItemWidth(int32_t item) override;
    void OnCurrentChanged() override;

private:
    FileTypesDialog* dialog_;
};

class FileTypesDialog : public WindowBase {
public:
    ~FileTypesDialog() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    bool IsModal() const { return creatorLock_ != nullptr; }
    ListBox* GetList() const { return list_; }
    // The record of a row, or null.
    static RegisteredFileType* TypeAt(int32_t item);
    // The fields filled from the current row's record.
    void ShowCurrentType();
    // What a second non-modal request shows: the extension's row made
    // current, or only the extension when it has none.
    void ShowExtension(const RcString& extension);

    // Button 5 and the removal of a row, with their questions and messages.
    void Define();
    void Remove(int32_t item);

private:
    friend void OpenFileTypesDialog(const RcString&, WindowBase*, const RcString&, int32_t);
    FileTypesDialog(const RcString& extension, WindowBase* owner, const RcString& title, int32_t iconId,
                    TaskLock* creatorLock);
    void OnListEvent(const ControlEvent& event);
    void RemoveFromPopup();
    void AskAndRemoveCurrent();
    // The list's rows counted again after the registry changed; the row of
    // the extension made current when it has one.
    void RefreshRows(const RcString& extension);
    void PutCommand(const RcString& path);
    void SetField(int32_t id, RcString& kept, const RcString& text);

    ListBox* list_;
    int32_t listTop_, listCurrent_, listOffset_;
    RcString description_;
    RcString extension_;
    RcString command_;
    int32_t commandKind_;
    TaskLock* creatorLock_;
    bool layingOut_;
};

// Control ids.
constexpr int32_t kTypesCloseId = 0;
constexpr int32_t kTypesListId = 1;
constexpr int32_t kTypesDescriptionId = 2;
constexpr int32_t kTypesExtensionId = 3;
constexpr int32_t kTypesCommandId = 4;
constexpr int32_t kTypesDefineId = 5;

// Texts.
constexpr int kTextTypesActivity = 1315;
constexpr int kTextTypesCommandLabel = 1316;
constexpr int kTextTypesDefine = 1317;
constexpr int kTextTypesClose = 1318;
constexpr int kTextTypesDescriptionLabel = 1319;
constexpr int kTextTypesExtensionLabel = 1320;
constexpr int kTextMaskPrefix = 1321;
constexpr int kTextBadExtensionEnd = 1322;
constexpr int kTextNoCommandStart = 1323;
constexpr int kTextExtensionQuoteEnd = 1324;
constexpr int kTextDescriptionSuffix = 1325;
constexpr int kTextTypeQuestionStart = 1326;
constexpr int kTextChangeCommandMiddle = 1327;
constexpr int kTextChangeCommandNew = 1328;
constexpr int kTextQuestionEnd = 1329;
constexpr int kTextTypesPopup = 1331;
constexpr int kTextRegisterFailedMiddle = 1330;
constexpr int kTextRemoveQuestion = 1332;
constexpr int kTextForeignClassMiddle = 1333;
constexpr int kTextForeignClassEnd = 1334;
constexpr int kTextRemoveFailedStart = 1335;
constexpr int kTextBadExtensionStart = 158;
constexpr int kTextProgramMask = 1271;
