#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/config/numeric_settings.h"
#include "menus/settings/drive_lists/options_drive_state.h"
#include "ui/window/window_base.h"
// The options dialog: the one editor of the program's settings words and of
// the values kept beside them (the main menu window's options, the start
// entry, the configuration path, fonts, colours, drive sets and recent
// directories). Seven pages on a tab strip; the dialog works on copies and
// writes them back only when OK finds every number valid. Colours and fonts
// change live while it is open and come back on Cancel. One dialog at a
// time: a second request brings the open one forward.

struct DragItem;
struct OptionsCheckBit;

// The pages.
constexpr int32_t kOptionsPageGeneral = 0;
constexpr int32_t kOptionsPageMainMenu = 1;
constexpr int32_t kOptionsPageProgram = 2;
constexpr int32_t kOptionsPageWindows = 3;
constexpr int32_t kOptionsPageDriveSets = 4;
constexpr int32_t kOptionsPageDirectories = 5;
constexpr int32_t kOptionsPageAppearance = 6;
constexpr int32_t kOptionsPageCount = 7;

// Control ids shared by every page.
constexpr int32_t kOptionsCancelId = 0;
constexpr int32_t kOptionsTabStripId = 161;
constexpr int32_t kOptionsOkId = 162;

class OptionsDialog : public WindowBase {
public:
    // Opens the dialog at a page (clamped to the seven), or brings the open
    // one to the front and ignores the page.
    static void Open(const RcString& title, int32_t iconId, int32_t page);
    // The open dialog, or null.
    static OptionsDialog* Current();
    ~OptionsDialog() override;

    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    // The working copy the controls edit.
    int32_t words[kNumericSettingsCount];
    // The number texts of words 1, 2, 3 and 9.
    RcString deleteKilobytesText, deleteFilesText, deleteDirectoriesText, marginText;
    uint32_t mainMenuOptions;
    uint32_t mainMenuOptionsAtOpening;
    bool startEntry;
    RcString configPath;
    int32_t page;
    // Drive sets, recent directories, fonts and colours.
    OptionsDriveState drives;

    // The page that shows a control's value (check boxes, radio boxes,
    // fields) of pages 0-3; -1 for another id.
    static int32_t PageOfControl(int32_t id);
    // Shows a page as if its tab had been chosen.
    void ShowPage(int32_t newPage);

private:
    OptionsDialog(const RcString& title, int32_t iconId, int32_t page);

    // general, main menu, program and windows pages, OK and Cancel:
    void LayoutGeneralPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayoutMainMenuPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayoutProgramPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayoutWindowsPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A caption over a group; answers the top of the group's first row.
    int32_t DrawGroupCaption(int32_t x, int32_t y, int textId);
    // A check box of the table (showing its bit of the working copy) at a
    // row; answers the next row's top.
    int32_t AddCheckBox(int32_t x, int32_t y, int32_t id);
    // A labelled number field; answers the next row's top.
    int32_t AddNumberField(int32_t x, int32_t y, int32_t labelWidth, int32_t fieldWidth, int32_t id, int textId,
                           const RcString& text);
    bool IsBitChecked(const OptionsCheckBit& bit) const;
    // The check marks of every shown box of pages 0-3 from the working copy.
    void ShowChecks();
    void OnCheckBoxEvent(int32_t id, bool checked);
    void ApplyAndClose();
    void CancelAndClose();
    // OK's number checks and path check (steps 2 and 3): false after the
    // message, the faulty page shown.
    bool CheckNumbersAndPath(int32_t* parsed);
    void Close();

    int32_t configPathKind_;

    // drive lists and colours: pages 4 to 6, their events and drops, and
    // the fonts and colours given back on Cancel.
public:
    void LayoutDriveSetsPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayoutDirectoriesPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayoutAppearancePage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Fills the drive state from the program's at opening.
    void OpenDriveState();
    // Keeps the visible page 4 or 5 list positions (BeforeLayout).
    void KeepDriveListPositions();
    // Events of every control of pages 4 to 6 (101-107, 121-130, 141-148:
    // check boxes toggle their bits here); false for others. Key and mouse
    // press events show or hide the lists' current row and answer false.
    bool OnDriveListOrAppearanceEvent(const ControlEvent& event);
    // A drop on the recent-directory list.
    void DropOnRecentDirectories(DragItem* item);
    // Cancel: fonts and colours of the opening back, windows redrawn.
    void RestoreFontsAndColours();
    // OK: whether a font differs from its value at opening.
    bool FontsChanged() const;
    // OK: whether a colour differs from its value at opening.
    bool ColoursChanged() const;
    // OK: the 260 recent directories copied back; true when any differed.
    bool StoreRecentDirectories();
    // OK's all-drives rule: whether every drive row of drive set word
    // (4-7) carries the same mark (*marked tells which); the second-list
    // row does not count. False when no drive is listed.
    bool AllDriveRowsAgree(int32_t word, bool* marked) const;
    // A directory (a dropped file, an archive path: the directory that
    // holds it) put into the recent-directory copy at a row of the shown
    // drive's list; a full list refuses it with a message.
    void InsertRecentDirectory(const RcString& path, int32_t row);

private:
    void OnRecentListEvent(const ControlEvent& event);
    void PopUpRecentMenu(int32_t row, bool belowEntries);
    void AskRecentDirectory(int32_t row);
    void ShowRecentEntries(int32_t current);
    void OnFontButton(bool fixedFont);
    void OnStandardFontsBox();
    void ChooseTemporaryDrive();
};

// The help context of a page, which its controls carry too.
int32_t OptionsPageHelpContext(int32_t page);

// The entry command kind 17 runs; installed at start.
void InstallOptionsDialog();
