/*
 * Adds, changes and removes the program's icons in the taskbar's notification area and records in
 * g_Taskbar which of them are there. Icons go in as main, desktops, drives, then menu entries, and
 * a full rebuild takes the groups off in the opposite order. UpdateTaskbarDriveIcons compares the
 * wanted drives with that record and either refreshes the icons in place or rebuilds them along
 * with the entries behind them. Adding and refreshing drive icons uses up the list of drive texts
 * passed in. While icons are rebuilt, a window covers the taskbar.
 */
#include "app/tray/taskbar_icons.h"

#include <cstring>

#include "app/icons/icon_store.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/taskbar_drop_window.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

// The shell of Windows 95 and NT 4.0 knows the structure up to a 64-byte
// tip (kTipCapacity fits) and refuses a larger size: the 32-bit programs, which load there, hand
// it that size (the headers lay out the later, larger structure).
#ifdef _WIN64
constexpr DWORD kNotifyDataSize = sizeof(NOTIFYICONDATAA);
#else
constexpr DWORD kNotifyDataSize = NOTIFYICONDATAA_V1_SIZE;
#endif

constexpr int kTextContinuation = 163;
constexpr int kTextDesktopTip = 1915;
constexpr int kTextMainTip = 1669;
constexpr int kTextOtherDrivesTip = 1674;
constexpr UINT kTipFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
constexpr UINT kNoTipFlags = NIF_MESSAGE | NIF_ICON;
// The cover's invisible owner sits far off the screen.
constexpr int kCoverOwnerPosition = 16000;
constexpr int kCoverOwnerSize = 200;
constexpr const char* kCoverClass = "VEL_POPUP";
constexpr const char* kCoverOwnerTitle = "A Parent";

BOOL SystemNotify(DWORD message, NOTIFYICONDATAA* data) { return Shell_NotifyIconA(message, data); }
void NoMenu() {}
// With no nodes AddTaskbarMenuIcons returns at once, so the other menu defaults are not asked for
// an entry.
int32_t NoNodes() { return 0; }
int32_t RootParent(int32_t) { return 0; }
RcString NoName(int32_t) {
    RcString name;
    name.InitCStr("");
    return name;
}
int32_t NoNodeIcon(int32_t) { return -1; }
bool NotSubmenu(int32_t) { return false; }

// Positional, so the order must match the fields of TaskbarIconServices.
const TaskbarIconServices kDefaultServices = {
    SystemNotify, DropWindow, GetDriveDisplayNames, NoMenu,    NoMenu,    NoNodes,
    RootParent,   NoName,  NoNodeIcon,            NotSubmenu,
};

// Whether to shorten is decided on the full length, including characters skipped by start. A
// longer text keeps kTipKeptCharacters and gets the continuation text; a shorter one is taken
// whole from start.
RcString CutTip(const RcString& text, int32_t start, int32_t longAbove) {
    RcString tip;
    if (text.GetLength() > longAbove) {
        tip = text.Mid(start, kTipKeptCharacters);
        AppendStr(tip, GetText(kTextContinuation));
    } else {
        tip = text.Mid(start, text.GetLength());
    }
    // The continuation text comes from the text table and can have any length, so the joined tip
    // is limited once more.
    if (tip.GetLength() > kTipCapacity) {
        // Holds the long text while tip is given the shorter part, and is then released by hand.
        RcString whole = tip;
        tip = whole.Mid(0, kTipCapacity);
        whole.Release();
    }
    return tip;
}

// One notification call for an icon; the tip when the flags name it.
bool Notify(DWORD message, int32_t iconId, UINT flags, int32_t imageId, const RcString* tip) {
    NOTIFYICONDATAA data;
    memset(&data, 0, sizeof data);
    data.cbSize = kNotifyDataSize;
    // The shell knows an icon by its window and id together, so changing or deleting one needs the
    // same owner window that added it.
    data.hWnd = g_TaskbarIconServices.ownerWindow();
    data.uID = UINT(iconId);
    data.uFlags = flags;
    data.uCallbackMessage = TrayIconMessage;
    if (flags & NIF_ICON) data.hIcon = SmallIconOfId(imageId);
    // Copies at most the buffer's size and ends the text with a null.
    if ((flags & NIF_TIP) && tip) lstrcpynA(data.szTip, tip->CStr(), sizeof data.szTip);
    return g_TaskbarIconServices.notify(message, &data) != FALSE;
}

void DeleteIcon(int32_t iconId) { Notify(NIM_DELETE, iconId, 0, 0, nullptr); }

bool AddIconWithTip(int32_t iconId, int32_t imageId, int tipTextId) {
    AutoString tip(GetText(tipTextId).Mid(0, kTipCapacity));
    return Notify(NIM_ADD, iconId, kTipFlags, imageId, &tip.Get());
}

// The current desktop takes its picture from one run of icon ids and the others from a second run,
// each offset by the desktop's index.
int32_t DesktopImage(int32_t desktop) {
    return (desktop == g_CurrentDesktop ? kFirstDesktopIconId : kOtherDesktopIconId) + desktop;
}

bool AddDesktopIcon(int32_t desktop) {
    AutoString tip(GetText(kTextDesktopTip));
    // Desktops count from 0 inside the program and from 1 in the tip, so desktop 0 reads 1.
    AppendDecimal(tip.Get(), desktop + 1);
    return Notify(NIM_ADD, kFirstDesktopTaskbarIcon + desktop, kTipFlags, DesktopImage(desktop), &tip.Get());
}

// The letter is the second character of a drive text; a text too short to have one gives 0, which
// LetterBit turns into no bit.
char LetterOf(const RcString* driveText) { return driveText->GetLength() > 1 ? driveText->CStr()[1] : 0; }

int32_t DriveImage(char letter) {
    const int32_t id = DriveIconId(letter);
    return id ? id : kFallbackIconId;
}

uint32_t LetterBit(char letter) {
    // Setting bit 0x20 folds upper case into lower: 'C' and 'c' both give index 2 and so bit 4. A
    // letter of 0 gives a negative index and no bit.
    const int index = (letter | 0x20) - 'a';
    return index >= 0 && index < kDriveLetterCount ? 1u << index : 0;
}

// Clears the strings first and then deletes the vector itself; a null list is accepted.
void FreeTexts(SortedVector* texts) {
    if (!texts) return;
    ClearStringVector(texts);
    delete texts;
}

// Adds a drive's icons as a unit: its bit enters shownDriveMask once all the icons of the current
// mode are in, and a half-added pair is taken back.
void AddOneDrive(const RcString* text) {
    const char letter = LetterOf(text);
    const uint32_t bit = LetterBit(letter);
    if (!bit) return;
    AutoString tip(DriveTipText(*text));
    bool evenAdded = false;
    if (!g_Taskbar.letterIconOnly) {
        evenAdded = Notify(NIM_ADD, DriveTaskbarIcon(letter, false), kTipFlags, DriveImage(letter), &tip.Get());
        // Without the drive icon the letter icon is not tried, and the drive counts as not shown.
        if (!evenAdded) return;
    }
    const int32_t letterImage = kFirstDriveLetterIconId + ((letter | 0x20) - 'a');
    // The letter icon carries the tip just when it stands alone; beside a drive icon the flags
    // leave the tip out, and Notify ignores the one passed.
    const UINT letterFlags = g_Taskbar.letterIconOnly ? kTipFlags : kNoTipFlags;
    if (Notify(NIM_ADD, DriveTaskbarIcon(letter, true), letterFlags, letterImage, &tip.Get())) {
        g_Taskbar.shownDriveMask |= bit;
    } else if (evenAdded) {
        // Takes the drive icon back, since no mask bit would be left for RemoveDriveIcons to find
        // it by.
        DeleteIcon(DriveTaskbarIcon(letter, false));
    }
}

uint32_t LettersOf(const SortedVector* texts) {
    uint32_t mask = 0;
    // Texts for A and C give 1 | 4 = 5; a text without a letter adds nothing.
    for (int32_t i = 0; i < texts->Count(); ++i) mask |= LetterBit(LetterOf(static_cast<RcString*>(texts->GetAt(i))));
    return mask;
}

bool MenuIconsPresent() { return g_Taskbar.menuIconsShown; }

}  // namespace

TaskbarState g_Taskbar;
TaskbarIconServices g_TaskbarIconServices = kDefaultServices;

void ResetTaskbarIconServices() { g_TaskbarIconServices = kDefaultServices; }

RcString DriveTipText(const RcString& driveText) { return CutTip(driveText, 1, kLongDriveTipLength); }

// A drive text loses its first character and an entry name loses none, so a limit lower by one
// cuts both at the same visible length.
RcString EntryTipText(const RcString& name) { return CutTip(name, 0, kLongDriveTipLength - 1); }

void CoverTaskbar() {
    // Covers nest, as when SetDesktopCount calls UpdateTaskbarDriveIcons, and the first one makes
    // the windows.
    if (g_Taskbar.coverCount++ > 0) return;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    g_Taskbar.coverOwner = CreateWindowExA(WS_EX_TOPMOST, kCoverClass, kCoverOwnerTitle,
                                           WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX,
                                           kCoverOwnerPosition, kCoverOwnerPosition, kCoverOwnerSize,
                                           kCoverOwnerSize, nullptr, nullptr, instance, nullptr);
    RECT taskbar;
    HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
    // On failure the count stays raised, so the matching UncoverTaskbar still balances it and
    // destroys whatever was made.
    if (!g_Taskbar.coverOwner || !tray || !GetWindowRect(tray, &taskbar)) return;
    g_Taskbar.coverWindow = CreateWindowExA(WS_EX_TOPMOST, kCoverClass, "", WS_POPUP | WS_DISABLED, taskbar.left,
                                            taskbar.top, taskbar.right - taskbar.left, taskbar.bottom - taskbar.top,
                                            g_Taskbar.coverOwner, nullptr, instance, nullptr);
    // Shown without activation, so the user's window keeps the focus.
    if (g_Taskbar.coverWindow) ShowWindow(g_Taskbar.coverWindow, SW_SHOWNOACTIVATE);
}

void UncoverTaskbar() {
    if (g_Taskbar.coverCount <= 0 || --g_Taskbar.coverCount > 0) return;
    // The cover goes before its owner, because destroying an owner also destroys the windows it
    // owns and would leave this handle stale.
    if (g_Taskbar.coverWindow) DestroyWindow(g_Taskbar.coverWindow);
    if (g_Taskbar.coverOwner) DestroyWindow(g_Taskbar.coverOwner);
    g_Taskbar.coverWindow = g_Taskbar.coverOwner = nullptr;
}

void AddMainAndDesktopIcons() {
    if (g_NumericSettings[0] & kMainIconBit)
        g_Taskbar.mainIconShown = AddIconWithTip(kMainTaskbarIcon, kFirstResourceIconId, kTextMainTip);
    // A single desktop needs neither icons nor hotkeys.
    if (g_DesktopCount <= 1) return;
    RegisterDesktopHotkeys(g_DesktopCount);
    for (int32_t d = 0; d < g_DesktopCount; ++d) AddDesktopIcon(d);
}

// Needs the g_DesktopCount under which the icons were added, so callers change the count
// afterwards.
void RemoveMainAndDesktopIcons() {
    if (g_DesktopCount > 1) {
        UnregisterDesktopHotkeys(g_DesktopCount);
        for (int32_t d = g_DesktopCount - 1; d >= 0; --d) DeleteIcon(kFirstDesktopTaskbarIcon + d);
    }
    if (g_Taskbar.mainIconShown) DeleteIcon(kMainTaskbarIcon);
    g_Taskbar.mainIconShown = false;
}

void UpdateDesktopIcons() {
    if (g_DesktopCount <= 1) return;
    for (int32_t d = 0; d < g_DesktopCount; ++d)
        Notify(NIM_MODIFY, kFirstDesktopTaskbarIcon + d, NIF_ICON, DesktopImage(d), nullptr);
}

void SwitchDesktopAndIcons(int32_t desktop) {
    // Comes before the icon update, since DesktopImage picks pictures by g_CurrentDesktop.
    SwitchDesktop(desktop);
    UpdateDesktopIcons();
}

// Takes over driveTexts and frees it; null adds no drives. Icons from an earlier call must be
// removed first, as the recorded mode is overwritten here.
void AddDriveIcons(SortedVector* driveTexts, bool withExtraDriveIcon) {
    EnterNoSwitch();
    // The mode is recorded with the icons: a later refresh or removal must follow the mode they
    // were added in, not a setting changed since.
    g_Taskbar.letterIconOnly = (g_NumericSettings[0] & kLetterIconOnlyBit) != 0;
    for (int32_t i = 0; driveTexts && i < driveTexts->Count(); ++i)
        AddOneDrive(static_cast<RcString*>(driveTexts->GetAt(i)));
    if (withExtraDriveIcon)
        g_Taskbar.extraDriveIconShown = AddIconWithTip(kOtherDrivesTaskbarIcon, kSharedDrivesIconId, kTextOtherDrivesTip);
    LeaveNoSwitch();
    FreeTexts(driveTexts);
}

// Frees the list as AddDriveIcons does, and expects it to name the drives already shown.
void RefreshDriveIcons(SortedVector* driveTexts) {
    for (int32_t i = 0; driveTexts && i < driveTexts->Count(); ++i) {
        const RcString* text = static_cast<RcString*>(driveTexts->GetAt(i));
        const char letter = LetterOf(text);
        AutoString tip(DriveTipText(*text));
        // The icon that carries the tip is the one changed. In letter-only mode its picture is the
        // letter itself, so just the tip is renewed.
        if (g_Taskbar.letterIconOnly)
            Notify(NIM_MODIFY, DriveTaskbarIcon(letter, true), NIF_TIP, 0, &tip.Get());
        else
            Notify(NIM_MODIFY, DriveTaskbarIcon(letter, false), NIF_ICON | NIF_TIP, DriveImage(letter), &tip.Get());
    }
    FreeTexts(driveTexts);
}

void RemoveDriveIcons() {
    EnterNoSwitch();
    if (g_Taskbar.extraDriveIconShown) DeleteIcon(kOtherDrivesTaskbarIcon);
    g_Taskbar.extraDriveIconShown = false;
    // Goes from the last letter to the first and takes each letter icon before its drive icon, the
    // reverse of how a pair is added.
    for (int32_t index = kDriveLetterCount - 1; index >= 0; --index) {
        if (!(g_Taskbar.shownDriveMask & (1u << index))) continue;
        const char letter = char('a' + index);
        DeleteIcon(DriveTaskbarIcon(letter, true));
        if (!g_Taskbar.letterIconOnly) DeleteIcon(DriveTaskbarIcon(letter, false));
    }
    g_Taskbar.shownDriveMask = 0;
    LeaveNoSwitch();
}

// Keeps the drives whose bit is set in the settings word; the rest move to otherList or, when that
// is null, are removed. With A and C set (5), a list of A, C and D loses D, and the result is true
// if the word also has kOtherDrivesIconBit.
bool FilterDriveList(SortedVector* driveTexts, SortedVector* otherList, int settingsWordIndex) {
    const int32_t word = g_NumericSettings[settingsWordIndex];
    bool removed = false;
    // Runs backwards, so that a removal does not shift the entries still to be visited.
    for (int32_t i = driveTexts->Count() - 1; i >= 0; --i) {
        RcString* text = static_cast<RcString*>(driveTexts->GetAt(i));
        if (uint32_t(word) & LetterBit(LetterOf(text))) continue;
        removed = true;
        if (otherList) {
            driveTexts->RemoveAt(i);
            otherList->Append(text);
        } else {
            RemoveStringAt(driveTexts, i);
        }
    }
    return removed && (word & kOtherDrivesIconBit);
}

void UpdateTaskbarDriveIcons() {
    SortedVector* texts = g_TaskbarIconServices.driveTexts();
    // No list means that the drives are unknown, so the present icons stay.
    if (!texts) return;
    const bool withExtra = FilterDriveList(texts, nullptr, kTaskbarDriveSetWord);
    const bool letterOnly = (g_NumericSettings[0] & kLetterIconOnlyBit) != 0;
    // A drive whose icon could not be added is missing from the mask, so the next update differs
    // here and tries again with a rebuild.
    if (LettersOf(texts) == g_Taskbar.shownDriveMask && withExtra == g_Taskbar.extraDriveIconShown &&
        letterOnly == g_Taskbar.letterIconOnly) {
        RefreshDriveIcons(texts);
        return;
    }
    TaskbarCover cover;
    // Read before the removal, which clears the flag.
    const bool menuIcons = MenuIconsPresent();
    RemoveTaskbarMenuIcons();
    RemoveDriveIcons();
    AddDriveIcons(texts, withExtra);
    if (menuIcons) AddTaskbarMenuIcons();
}

// Expects no entry icons to be present, since it sets up the index vector anew.
void AddTaskbarMenuIcons() {
    const int32_t count = g_TaskbarIconServices.menuNodeCount();
    if (count <= 0) return;
    EnterNoSwitch();
    // The elements are node indices stored as pointer values, so the vector must not try to free
    // them.
    g_Taskbar.menuIconIndices.Init(kVectorNotOwning);
    // Set even if no icon gets in, so that RemoveTaskbarMenuIcons frees the vector.
    g_Taskbar.menuIconsShown = true;
    // Node 0 is the root; the nodes with parent 0 are the top level, and those get an icon.
    for (int32_t i = 1; i < count; ++i) {
        if (g_TaskbarIconServices.menuNodeParent(i) != 0) continue;
        const int32_t image = g_TaskbarIconServices.menuNodeIsSubmenu(i) ? kClosedFolderIconId
                                                                        : g_TaskbarIconServices.menuNodeIcon(i);
        AutoString name(g_TaskbarIconServices.menuNodeName(i));
        AutoString tip(EntryTipText(name));
        // Records just the indices whose icon was accepted, which TaskbarMenuIconShown and the
        // removal rely on.
        if (Notify(NIM_ADD, i + kEntryTaskbarIconBase, kTipFlags, image, &tip.Get()))
            g_Taskbar.menuIconIndices.Append(reinterpret_cast<void*>(intptr_t(i)));
    }
    LeaveNoSwitch();
}

void RemoveTaskbarMenuIcons() {
    if (!g_Taskbar.menuIconsShown) return;
    for (int32_t i = 0; i < g_Taskbar.menuIconIndices.Count(); ++i)
        DeleteIcon(int32_t(intptr_t(g_Taskbar.menuIconIndices.GetAt(i))) + kEntryTaskbarIconBase);
    g_Taskbar.menuIconIndices.FreeArray();
    g_Taskbar.menuIconsShown = false;
}

bool TaskbarMenuIconShown(int32_t nodeIndex) {
    if (!g_Taskbar.menuIconsShown) return false;
    for (int32_t i = 0; i < g_Taskbar.menuIconIndices.Count(); ++i)
        if (int32_t(intptr_t(g_Taskbar.menuIconIndices.GetAt(i))) == nodeIndex) return true;
    return false;
}

void RebuildTaskbarMenuIcons() {
    TaskbarCover cover;
    // The icon ids come from node indices of the old menu, so the icons go before that menu is
    // freed.
    RemoveTaskbarMenuIcons();
    g_TaskbarIconServices.freeMenu();
    g_TaskbarIconServices.rebuildMenu();
    AddTaskbarMenuIcons();
}

void FreeTaskbarMenu() { g_TaskbarIconServices.freeMenu(); }

void SetDesktopCount(int32_t count) {
    if (count < 1 || count > kDesktopCount) return;
    const bool mainWanted = (g_NumericSettings[0] & kMainIconBit) != 0;
    // The main icon's setting is compared too, so a change of that setting alone also leads to a
    // rebuild.
    if (count == g_DesktopCount && mainWanted == g_Taskbar.mainIconShown) return;
    // Leaves a desktop that is about to disappear while the old count still holds.
    if (g_CurrentDesktop >= count) SwitchDesktop(count - 1);
    for (int32_t d = count; d < g_DesktopCount; ++d) ShowDesktopWindows(d, false);
    TaskbarCover cover;
    RemoveTaskbarMenuIcons();
    RemoveDriveIcons();
    RemoveMainAndDesktopIcons();
    // Set between removal and adding, as each of those loops over the count in force.
    g_DesktopCount = count;
    AddMainAndDesktopIcons();
    // The removal cleared the mask, so any wanted drive now differs from the record and is added
    // again.
    UpdateTaskbarDriveIcons();
    // The entry icons were already gone when UpdateTaskbarDriveIcons looked, so it did not restore
    // them.
    if (!MenuIconsPresent()) AddTaskbarMenuIcons();
}

void StartTaskbarIcons() {
    TaskbarCover cover;
    // The setting holds the count less one: a field of 0 means one desktop, 3 means four.
    g_DesktopCount = ((g_NumericSettings[0] & kDesktopCountMask) >> kDesktopCountShift) + 1;
    AddMainAndDesktopIcons();
    SortedVector* texts = g_TaskbarIconServices.driveTexts();
    if (texts) {
        const bool withExtra = FilterDriveList(texts, nullptr, kTaskbarDriveSetWord);
        AddDriveIcons(texts, withExtra);
    }
    // Comes last, so the entry icons follow the drives, and builds the menu itself before adding
    // them.
    RebuildTaskbarMenuIcons();
}

void CloseTaskbarItems() {
    {
        TaskbarCover cover;
        RemoveTaskbarMenuIcons();
        RemoveDriveIcons();
        RemoveMainAndDesktopIcons();
        ShowEveryDesktopsWindows();
        // Lowered after the icons are gone, because RemoveMainAndDesktopIcons loops over the old
        // count.
        g_DesktopCount = 1;
    }
    // The menu is freed once its icons are removed.
    FreeTaskbarMenu();
}
