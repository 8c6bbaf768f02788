// The controls of the options dialog's first four pages: general, main menu
// window, program and windows. Each page stacks its groups in two columns,
// a caption over every group, check boxes in rows of the check-box height.
#include <algorithm>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/settings/options/options_layout.h"
#include "menus/settings/options/options_rules.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr int kTextTabNames = 1141;
// Captions of page 0 and the labels of its number fields.
constexpr int kTextOperationsCaption = 1148;
constexpr int kTextCopyCaption = 264;
constexpr int kTextDeleteCaption = 1149;
constexpr int kTextSizesCaption = 1150;
constexpr int kTextKilobytesLabel = 154;
constexpr int kTextFilesLabel = 467;
constexpr int kTextDirectoriesLabel = 466;
constexpr int kTextCommandLineCaption = 1154;
constexpr int kTextBehaviourCaption = 1155;
// Page 1.
constexpr int kTextPlacementCaption = 1168;
constexpr int kTextOptionsCaption = 957;
constexpr int kTextContentsCaption = 1169;
// The order matters to MainMenuBoxText: first the four placement boxes (ids 41-44), then the three
// strip boxes (ids 50-52).
constexpr int kTextMainMenuBoxes[] = {1156, 1157, 1158, 1159, 1165, 1166, 1167};
// Page 2.
constexpr int kTextStartCaption = 1183;
constexpr int kTextHelpCaption = 1184;
constexpr int kTextDesktopsCaption = 1185;
constexpr int kTextTaskbarCaption = 1186;
constexpr int kTextMouseCaption = 1187;
constexpr int kTextConfigCaption = 1188;
constexpr int kTextExitCaption = 1189;
constexpr int kTextStartEntry = 1170;
constexpr int kTextConfigBrowseTitle = 1180;
constexpr int kTextConfigBrowseFilter = 1181;
// Page 3.
constexpr int kTextPositionCaption = 1192;
constexpr int kTextMarginLabel = 1191;
constexpr int kTextRememberNow = 1196;
constexpr int kTextWindowTypeCaption = 1205;
constexpr int kTextTaskbarButtonsCaption = 1206;

constexpr int32_t kCaptionGap = 2;
constexpr int32_t kGroupGap = 6;
constexpr int32_t kIndent = 16;
// Used only for the width of the number fields; it does not limit what can be typed.
constexpr int32_t kNumberDigits = 7;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;


// A text without its accelerator mark.
RcString WithoutAccelerator(int textId) {
    RcString text;
    // Works on a copy, so the text table's own string keeps its mark.
    text.InitCopy(GetText(textId));
    // Cuts out one mark per round until none is left: "Co\bpy" has it at 2, splits into "Co" and
    // "py" and becomes "Copy". The pieces are released by hand in each round, and the finished
    // string belongs to the caller, which here puts it into an AutoString.
    for (int32_t at = text.Find(0, '\b'); at >= 0; at = text.Find(0, '\b')) {
        RcString rest = text.Mid(at + 1, text.GetLength());
        RcString front = text.Mid(0, at);
        text.Release();
        text = ConcatStr(front, rest);
        front.Release();
        rest.Release();
    }
    TrimBlanks(text);
    return text;
}

// With a widest digit of 8 pixels this is 7 * 8 + 8 = 64.
int32_t NumberFieldWidth() { return kNumberDigits * g_FontMetrics.widestDigit + 8; }
int32_t FieldRowHeight() { return g_FontMetrics.controlHeight + 4; }

// The main menu window's group boxes by id, with their texts.
int MainMenuBoxText(int32_t id) {
    // Ids 41-44 map to entries 0-3 and ids 50-52 to entries 4-6; id 51 gives 4 + 51 - 50 = 5, text
    // 1166. Any other id would index outside the array, so AddCheckBox asks IsMainMenuGroupBox
    // first.
    if (id >= kMainMenuFloatingBox && id <= kMainMenuHiddenBox) return kTextMainMenuBoxes[id - kMainMenuFloatingBox];
    return kTextMainMenuBoxes[4 + id - kMainMenuDriveButtonsBox];
}

}  // namespace

int32_t OptionsRowHeight() { return CheckBoxRowHeight() + 2; }
int32_t OptionsButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t OptionsButtonWidth() { return 6 * g_FontMetrics.lineHeight; }

int32_t OptionsDialogWidth() {
    // The tab strip sets the least width, so long tab names widen the dialog beyond its usual
    // number of lines.
    const int32_t tabs = TabWidthTotal(GetText(kTextTabNames)) + 2 * (kOptionsMargin + kOptionsPageInset);
    return std::max(tabs, kOptionsWidthLines * g_FontMetrics.lineHeight);
}

int32_t OptionsDialogHeight() {
    // The height is the same for every page: it reserves kOptionsPageRows check-box rows whatever
    // the page uses. A page whose columns need more than that would run into the buttons below.
    return TabPageTop(kOptionsMargin) + 2 * kOptionsPageInset + kOptionsPageRows * OptionsRowHeight() +
           3 * kOptionsMargin + OptionsButtonHeight();
}

// Answers the y at which the group's first control goes. With a line height of 16, a caption at y
// 10 answers 10 + 16 + 2 + 2 = 30.
int32_t OptionsDialog::DrawGroupCaption(int32_t x, int32_t y, int textId) {
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    AutoString caption(WithoutAccelerator(textId));
    DrawText(x, y, caption, -1, kPaneWindow);
    return y + g_FontMetrics.lineHeight + kCaptionGap + 2;
}

// Finds text and state from the id alone, trying the plain bits, the radio groups, the main menu
// window's boxes and the start entry in that order. An id in none of them would get text 0 and
// show unchecked, so a new box needs its table entry first. The answer is the y of the next row,
// which lets calls be nested.
int32_t OptionsDialog::AddCheckBox(int32_t x, int32_t y, int32_t id) {
    int textId = 0;
    bool checked = false;
    int32_t boxValue = 0;
    if (const OptionsCheckBit* bit = FindOptionsCheckBit(id)) {
        textId = bit->textId;
        checked = IsBitChecked(*bit);
    } else if (const OptionsRadioGroup* group = FindOptionsRadioGroup(id, &boxValue)) {
        textId = group->textIds[boxValue];
        // A radio box is checked when the group's field in word 0 equals the box's own value, so
        // exactly one box of a group shows checked.
        checked = RadioField(words[0], *group) == boxValue;
    } else if (IsMainMenuGroupBox(id)) {
        textId = MainMenuBoxText(id);
        checked = MainMenuGroupBoxChecked(mainMenuOptions, id);
    } else if (id == kStartEntryBoxId) {
        textId = kTextStartEntry;
        checked = startEntry;
    }
    const CheckBoxSetup setup = {x, y, this, id, checked, &GetText(textId), GetHelpContext()};
    new CheckBox(setup);
    return y + OptionsRowHeight();
}

// The label starts at x and the field at x + labelWidth, so fields stacked with the same
// labelWidth line up whatever their labels are.
int32_t OptionsDialog::AddNumberField(int32_t x, int32_t y, int32_t labelWidth, int32_t fieldWidth, int32_t id,
                                      int textId, const RcString& text) {
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    AutoString label(WithoutAccelerator(textId));
    // Two pixels lower than the field's top, to bring the label closer to the line of the field's
    // text.
    DrawText(x, y + 2, label, -1, kPaneWindow);
    new EditField(x + labelWidth, y, fieldWidth, g_FontMetrics.controlHeight, this, id, text, GetHelpContext(),
                  kEnterToWindow, nullptr, nullptr, false);
    return y + FieldRowHeight();
}

void OptionsDialog::LayoutGeneralPage(int32_t left, int32_t top, int32_t right, int32_t) {
    const int32_t middle = (left + right) / 2;
    int32_t y = DrawGroupCaption(left, top, kTextOperationsCaption);
    // The inner call runs first: box 21 is placed at y and its answer is the y of box 22. The
    // other nested pairs work the same way.
    y = AddCheckBox(left, AddCheckBox(left, y, 21), 22);
    y = DrawGroupCaption(left, y + kGroupGap, kTextCopyCaption);
    y = AddCheckBox(left, AddCheckBox(left, y, 23), 24);
    y = DrawGroupCaption(left, y + kGroupGap, kTextDeleteCaption);
    // The answer is dropped because the left column ends here.
    AddCheckBox(left, AddCheckBox(left, y, 25), 26);

    const int labels[] = {kTextKilobytesLabel, kTextFilesLabel, kTextDirectoriesLabel};
    int32_t labelWidth = 0;
    // The widest of the three labels decides where all three fields start. They are measured
    // without the accelerator mark, just as they are drawn.
    for (int textId : labels) {
        AutoString label(WithoutAccelerator(textId));
        labelWidth = std::max(labelWidth, TextWidth(label));
    }
    labelWidth += g_FontMetrics.blankWidthPlus8;
    // The right column starts again at the top; from here y no longer has anything to do with the
    // left column.
    y = DrawGroupCaption(middle, top, kTextSizesCaption);
    y = AddNumberField(middle, y, labelWidth, NumberFieldWidth(), kDeleteKilobytesFieldId, kTextKilobytesLabel,
                       deleteKilobytesText);
    y = AddNumberField(middle, y, labelWidth, NumberFieldWidth(), kDeleteFilesFieldId, kTextFilesLabel,
                       deleteFilesText);
    y = AddNumberField(middle, y, labelWidth, NumberFieldWidth(), kDeleteDirectoriesFieldId, kTextDirectoriesLabel,
                       deleteDirectoriesText);
    y = DrawGroupCaption(middle, y + kGroupGap, kTextCommandLineCaption);
    y = AddCheckBox(middle, AddCheckBox(middle, y, 30), 31);
    y = DrawGroupCaption(middle, y + kGroupGap, kTextBehaviourCaption);
    AddCheckBox(middle, y, 32);
}

void OptionsDialog::LayoutMainMenuPage(int32_t left, int32_t top, int32_t right, int32_t) {
    const int32_t middle = (left + right) / 2;
    int32_t y = DrawGroupCaption(left, top, kTextPlacementCaption);
    for (int32_t id = 41; id <= 44; ++id) y = AddCheckBox(left, y, id);
    y = DrawGroupCaption(left, y + kGroupGap, kTextOptionsCaption);
    y = AddCheckBox(left, AddCheckBox(left, y, 45), 46);
    // Boxes 47 and 48 are indented to show that they belong to box 46 above them.
    AddCheckBox(left + kIndent, AddCheckBox(left + kIndent, y, 47), 48);
    y = DrawGroupCaption(middle, top, kTextContentsCaption);
    // Box 49 is a plain bit while 50-52 depend on each other; AddCheckBox tells them apart by id,
    // so one loop serves both.
    for (int32_t id = 49; id <= 52; ++id) y = AddCheckBox(middle, y, id);
}

void OptionsDialog::LayoutProgramPage(int32_t left, int32_t top, int32_t right, int32_t) {
    const int32_t middle = (left + right) / 2;
    int32_t y = DrawGroupCaption(left, top, kTextStartCaption);
    y = AddCheckBox(left, AddCheckBox(left, y, 61), 62);
    y = DrawGroupCaption(left, y + kGroupGap, kTextHelpCaption);
    y = AddCheckBox(left, y, 63);
    y = DrawGroupCaption(left, y + kGroupGap, kTextTaskbarCaption);
    // Kept because y is reused for the right column, and the part below needs the ends of both.
    const int32_t leftEnd = AddCheckBox(left, y, 68);
    y = DrawGroupCaption(middle, top, kTextDesktopsCaption);
    for (int32_t id = 64; id <= 67; ++id) y = AddCheckBox(middle, y, id);
    y = DrawGroupCaption(middle, y + kGroupGap, kTextMouseCaption);
    y = AddCheckBox(middle, AddCheckBox(middle, y, 69), 70);

    // The configuration group spans both columns, so it starts under the longer one: with the left
    // ending at 220 and the right at 300, the caption goes to 306.
    y = DrawGroupCaption(left, std::max(y, leftEnd) + kGroupGap, kTextConfigCaption);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextConfigBrowseTitle)},
                                    BrowseFilter{&GetText(kTextConfigBrowseFilter)}};
    // The + 1 makes the field cover the right edge as well, since left and right are both counted
    // as part of the page.
    new EditField(left, y, right - left + 1, g_FontMetrics.controlHeight, this, kConfigPathFieldId, configPath,
                  GetHelpContext(), kEnterToWindow, &configPathKind_, &browse, false);
    AddControlDropArea(kConfigPathFieldId, kDropFile | kDropDirectory, kConfigPathFieldId);
    // An EditField answers no next y as the Add methods do, so its row height is added by hand.
    y = DrawGroupCaption(left, y + FieldRowHeight() + kGroupGap, kTextExitCaption);
    AddCheckBox(left, y, 72);
}

void OptionsDialog::LayoutWindowsPage(int32_t left, int32_t top, int32_t right, int32_t) {
    const int32_t middle = (left + right) / 2;
    int32_t y = DrawGroupCaption(left, top, kTextPositionCaption);
    y = AddCheckBox(left, AddCheckBox(left, y, 81), 82);
    // The margin of the halves beside their box, at the column's end.
    AutoString marginLabel(WithoutAccelerator(kTextMarginLabel));
    // Laid out from the right: the field ends one margin before the middle and the label ends
    // where the field begins. With a middle of 300, a margin of 8 and a field of 64 the field
    // starts at 228.
    const int32_t fieldLeft = middle - kOptionsMargin - NumberFieldWidth();
    const int32_t labelWidth = TextWidth(marginLabel) + g_FontMetrics.blankWidth;
    // The answer is dropped on purpose: y stays where it is, so box 83 lands on the same row as
    // this field.
    AddNumberField(fieldLeft - labelWidth, y, labelWidth, NumberFieldWidth(), kMarginFieldId, kTextMarginLabel,
                   marginText);
    y = AddCheckBox(left, y, 83);
    // The fourth box of this radio group has id 85, not 84, so the group cannot be placed by a
    // counting loop like the others.
    y = AddCheckBox(left, y, 85);
    // Twice the usual button width, but never more than the left column has free after the indent
    // and a margin, so the button cannot reach into the right column.
    new PushButton(left + kIndent, y, std::min(OptionsButtonWidth() * 2, middle - left - kIndent - kOptionsMargin),
                   OptionsButtonHeight(), this, kRememberPositionsId, GetText(kTextRememberNow), kButtonTakesFocus,
                   GetHelpContext());
    y = DrawGroupCaption(middle, top, kTextWindowTypeCaption);
    for (int32_t id = 87; id <= 90; ++id) y = AddCheckBox(middle, y, id);
    y = DrawGroupCaption(middle, y + kGroupGap, kTextTaskbarButtonsCaption);
    for (int32_t id = 91; id <= 94; ++id) y = AddCheckBox(middle, y, id);
}
