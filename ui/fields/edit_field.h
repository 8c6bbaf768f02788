#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
#include "ui/fields/edit_model.h"
// The program's one-line text input, drawn into its window's display list:
// caret, selection, a view that scrolls with the caret, a one-step undo,
// the clipboard keys and a context menu. A path field also shows the icon
// of its path kind and owns an invisible browse button beside it that opens
// a chooser (reached through g_UiUpcalls; the default answers "cancelled").

struct DragItem;
class PushButton;

// The texts handed to the file chooser. Distinct types, so that swapping
// the two at a call cannot compile.
struct BrowseTitle {
    const RcString* text;
};
struct BrowseFilter {
    const RcString* text;
};
struct EditBrowseTexts {
    BrowseTitle title;
    BrowseFilter filter;
};

// Who gets Enter.
enum EditEnterMode : int32_t {
    kEnterToWindow = 0,
    kEnterKeptUnlessBlank = 1,
    kEnterKept = 2,
};

// Events the field posts: {value, 0, id, code}.
constexpr int32_t kEditEventCode = 0x1000;
enum EditEventValue : int32_t {
    kEditEnterPressed = 1,
    kEditTextChanged = 2,  // by a key, a menu choice or an undo
    kEditTextChosen = 3,   // a chooser put a new text in
};

// The browse filter that means "no browse button".
constexpr int kTextNoBrowseFilter = 8;

typedef int32_t (*TextMenuFunction)(const RcString& lines, bool bringForward);
// Tests answer the context menu themselves; null restores the real one.
void SetEditMenuFunctionForTesting(TextMenuFunction track);

// The context menu's text: undo, cut, copy, paste, delete and select all,
// each greyed (text 527 before it) when it cannot act; a masked field's
// text cannot be cut or copied. New string.
[[nodiscard]] RcString EditMenuText(const EditModel& model, bool clipboardHasText, bool masked = false);

class EditField : public Control {
public:
    // pathKind: null for a plain text field, else the caller's kind or
    // one of the browse kinds; browse: the chooser's texts (null: none).
    EditField(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
              const RcString& text, int32_t helpContext, int32_t enterMode, int32_t* pathKind,
              const EditBrowseTexts* browse, bool noSelect);
    ~EditField() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    bool WantsKey(int32_t key) override;
    // 1 when a chooser gave a new text.
    virtual int Browse();
    virtual int BrowseAlternate();

    [[nodiscard]] RcString GetText() const;
    void SetText(const RcString& text, bool noSelect);
    // The text replaced without a selection, the caret at a position
    // (clamped to the text).
    void SetTextWithCaret(const RcString& text, int32_t caret);
    // Text typed in at the caret (over the selection); nothing is posted.
    void InsertAtCaret(const RcString& text);
    void SetFromDrop(const DragItem& item);
    void SetBrowseKind(int32_t kind);
    int BrowseFrom(const RcString& start);
    // A secret's field: every character shows as the mask character, and
    // cut and copy give nothing away. 0 shows the text again.
    void SetMasked(char maskCharacter);
    bool IsMasked() const { return measure_.mask != 0; }

    const EditModel& Model() const { return model_; }
    int32_t GetShownIcon() const { return shownIcon_; }
    bool CanBrowse() const { return browseShift_ != 0; }
    int32_t GetBrowseButtonId() const { return GetId() + (1 << browseShift_); }

private:
    class WindowFontMeasure : public TextMeasure {
    public:
        explicit WindowFontMeasure(WindowBase* owner) : mask(0), owner_(owner) {}
        int32_t Width(const char* characters, int32_t count) const override;

        char mask;

    private:
        WindowBase* owner_;
    };

    void Setup(const RcString& text, bool noSelect);
    void AddBrowseButton();
    void Redraw(bool caretOnly);
    void RedrawAs(EditRedraw redraw);
    void DrawPiece(int32_t* x, int32_t from, int32_t to, int32_t background);
    void UpdateBrowseIcon();
    void IconPlace(int32_t* x, int32_t* y) const;
    void PostChanged(int32_t code);
    void Post(int32_t value, int32_t code);
    void Cut();
    void Copy();
    void Paste();
    bool PutSelectionOnClipboard();
    void ContextMenu();
    void RunMenuChoice(int32_t choice);
    void TrackDrag(ControlHit* hit);
    void SelectWordByDoubleClick(const ControlHit& hit);
    // The chooser's text becomes the field's (with its icon) and is posted.
    void TakeChosenText(const RcString& text, bool post);
    int BrowseMasks();
    int BrowseDrives();
    int BrowsePath(const RcString& start, bool post);
    bool WindowClosedDuringChooser();

    WindowFontMeasure measure_;
    EditModel model_;
    int32_t browseShift_;
    int32_t enterMode_;
    int32_t shownIcon_;
    int32_t* pathKind_;
    RcString browseFilter_;
    RcString browseTitle_;
};
