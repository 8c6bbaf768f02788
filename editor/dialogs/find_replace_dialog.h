#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "editor/dialogs/modal_dialog.h"
// The find dialog, and with a replacement text the find and replace
// dialog: the search text (and the replacement) preset from the history,
// the option boxes preset from the last options. Runs modally over its
// owner: Run returns once it has closed, with the caller's variables
// written on OK.

// FindReplaceOptions bits besides the matcher's (editor/text/find_matcher.h):
// the bits a plain find keeps of the caller's options.
constexpr int32_t kFindKeptInFindMode = 2 | 16;

constexpr int32_t kFindDialogOk = 1;
constexpr int32_t kFindDialogCancel = 2;

// Control ids.
enum FindReplaceControl : int32_t {
    kFindCancelButton = 0,
    kFindTextField = 1,
    kReplaceTextField = 2,
    kReplaceAllBox = 3,
    kConfirmEachBox = 4,
    kCaseSensitiveBox = 5,
    kWholeWordsBox = 6,
    kBackwardsBox = 7,
    kFindOkButton = 8,
};

class FindReplaceDialog : public ModalDialog {
public:
    // replaceText null: find mode. *result becomes kFindDialogOk or
    // kFindDialogCancel, and stays as it was when memory is low (the dialog
    // then only reports that).
    static void Run(WindowBase* owner, int32_t* result, int32_t* options, const RcString& caption,
                     RcString* searchText, RcString* replaceText);

    int OnEvent(const ControlEvent& event) override;
    ~FindReplaceDialog() override;

private:
    FindReplaceDialog(WindowBase* owner, int32_t* result, int32_t* options, const RcString& caption,
                      RcString* searchText, RcString* replaceText, TaskLock* creatorLock);
    void Accept();
    void CloseWith(int32_t result);
    int32_t Checked(int32_t id) const { return GetCheckById(id) ? 1 : 0; }

    int32_t* resultOut_;
    int32_t* optionsOut_;
    RcString* searchOut_;
    RcString* replaceOut_;
    int32_t result_ = 0;
};

constexpr int kTextFindLabel = 1742;
constexpr int kTextReplaceLabel = 1743;
constexpr int kTextReplaceAll = 1744;
constexpr int kTextConfirmEach = 1745;
constexpr int kTextCaseSensitive = 1746;
constexpr int kTextWholeWords = 1747;
constexpr int kTextBackwards = 1748;
constexpr int kTextFindMemoryLow = 1749;
constexpr int kTextFindActivity = 1750;
