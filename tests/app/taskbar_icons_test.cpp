/*
 * Checks which notification icons and hotkeys the program asks the system for, and in what order,
 * by putting recorders in place of the system calls. A fixture test sets bits in the numeric
 * settings, calls StartTaskbarIcons or one of the update functions, and compares the ids found in
 * g_Calls and g_Hotkeys. The settings and the menu stubs must be in place before the start call,
 * which builds the icons from them. The hotkey tests at the end use no fixture and so create and
 * free the hotkey list themselves.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/icons/icon_store.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/numeric_settings.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"

namespace {

// A copy of the fields the tests look at, because the caller's structure need not outlive the
// call.
struct NotifyCall {
    DWORD message;
    int32_t id;
    UINT flags;
    std::string tip;
    bool withImage;
};
std::vector<NotifyCall> g_Calls;
std::vector<std::string> g_DriveTexts;

BOOL RecordNotify(DWORD message, NOTIFYICONDATAA* data) {
    // The tip is read only when NIF_TIP marks it as valid; otherwise an empty string is logged.
    g_Calls.push_back({message, int32_t(data->uID), data->uFlags, (data->uFlags & NIF_TIP) ? data->szTip : "",
                       data->hIcon != nullptr});
    return TRUE;
}

// Builds a new list on each call and keeps no pointer to it. The texts carry one character before
// the drive name, which the tip leaves out: "HC:" shows as "C:".
SortedVector* StubDriveTexts() {
    SortedVector* texts = new SortedVector;
    texts->Init(0);
    for (const std::string& text : g_DriveTexts) texts->Append(NewStringFromCStr(text.c_str()));
    return texts;
}

// A Taskbar menu of a command, a submenu with one command inside, and a
// command with a long name.
const char* const kNodeNames[] = {"root", "Editor", "Tools", "Calculator"};
std::string g_LongName(70, 'n');
int32_t NodeCount() { return 5; }
int32_t NodeParent(int32_t index) { return index == 3 ? 2 : 0; }
RcString NodeName(int32_t index) {
    RcString name;
    // Index 4 has to be tested first, since kNodeNames has only four names and ends at index 3.
    name.InitCStr(index == 4 ? g_LongName.c_str() : kNodeNames[index]);
    return name;
}
int32_t NodeIcon(int32_t index) { return 9200 + index; }
bool NodeIsSubmenu(int32_t index) { return index == 2; }

struct HotkeyCall {
    bool registering;
    int id;
    UINT modifiers;
};
std::vector<HotkeyCall> g_Hotkeys;
BOOL RecordRegister(HWND, int id, UINT modifiers, UINT) {
    g_Hotkeys.push_back({true, id, modifiers});
    return TRUE;
}
BOOL RecordUnregister(HWND, int id) {
    g_Hotkeys.push_back({false, id, 0});
    return TRUE;
}

// The field holds the number of desktops less one, so 1 means two desktops and a cleared field
// means one.
constexpr int32_t kTwoDesktops = 1 << kDesktopCountShift;
constexpr int32_t kLettersCVW = (1 << 2) | (1 << 21) | (1 << 22);

std::vector<int32_t> IdsOf(DWORD message) {
    std::vector<int32_t> ids;
    for (const NotifyCall& call : g_Calls)
        if (call.message == message) ids.push_back(call.id);
    return ids;
}

class TaskbarIconsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadIconStore("nowhere\\VELWIN.ICS"));
        ASSERT_TRUE(AddStandardIcons());
        g_TaskbarIconServices.notify = RecordNotify;
        g_TaskbarIconServices.driveTexts = StubDriveTexts;
        g_HotkeySystem = {RecordRegister, RecordUnregister};
        CreateHotkeyList();
        g_Calls.clear();
        g_Hotkeys.clear();
        g_DriveTexts = {"HA:", "HC:", "HV:", "HW:"};
        // The reset comes before the bits are set, as it would wipe them out. Word 0 is then only
        // added to, while the drive set word is replaced as a whole.
        ResetNumericSettings();
        g_NumericSettings[0] |= kMainIconBit | kTwoDesktops;
        g_NumericSettings[kTaskbarDriveSetWord] = kLettersCVW | kOtherDrivesIconBit;
        g_CurrentDesktop = 0;
    }
    void TearDown() override {
        // Closing runs with the recorders still installed, so the removals are logged and do not
        // reach the system. The cover count must be back at zero by then, whatever the test did.
        CloseTaskbarItems();
        EXPECT_EQ(0, g_Taskbar.coverCount) << "every cover is taken away again";
        FreeHotkeyList();
        ResetHotkeySystem();
        ResetTaskbarIconServices();
        SaveIconStore("nowhere\\VELWIN.ICS");
    }
    // Has to be called before StartTaskbarIcons. Tests that leave it out get no entry icons.
    void UseMenu() {
        g_TaskbarIconServices.menuNodeCount = NodeCount;
        g_TaskbarIconServices.menuNodeParent = NodeParent;
        g_TaskbarIconServices.menuNodeName = NodeName;
        g_TaskbarIconServices.menuNodeIcon = NodeIcon;
        g_TaskbarIconServices.menuNodeIsSubmenu = NodeIsSubmenu;
    }
};

TEST_F(TaskbarIconsTest, IconsAreAddedMainDesktopsDrivesOtherDrivesEntries) {
    UseMenu();
    StartTaskbarIcons();
    // Main icon 56, desktops 52 and 53, a pair for each of C, V and W, then 57 for the other
    // drives. Entry n is 57 + n, and 60 is missing because node 3 lies inside the submenu.
    EXPECT_EQ(std::vector<int32_t>({56, 52, 53, 4, 5, 42, 43, 44, 45, 57, 58, 59, 61}), IdsOf(NIM_ADD));
    EXPECT_EQ(0, g_Taskbar.coverCount);
    for (const NotifyCall& call : g_Calls) {
        EXPECT_TRUE(call.withImage) << call.id;
        // Both icons of a drive: only the drive's own carries the tip.
        const bool letterBesideDrive = call.id < kDriveTaskbarIconCount && call.id % 2 == 1;
        EXPECT_EQ(letterBesideDrive ? UINT(NIF_MESSAGE | NIF_ICON) : UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP), call.flags)
            << call.id;
    }
    // Positions follow the order of the ids above: 3 is id 4, the drive icon of C, and 11 is id
    // 59, the submenu.
    EXPECT_EQ("C:", g_Calls[3].tip);
    EXPECT_EQ("Tools", g_Calls[11].tip);
}

TEST_F(TaskbarIconsTest, OneDesktopAndNoOtherDrivesIconLeaveThoseOut) {
    g_NumericSettings[0] &= ~kDesktopCountMask;
    g_NumericSettings[0] |= kLetterIconOnlyBit;
    g_NumericSettings[kTaskbarDriveSetWord] = kLettersCVW;
    StartTaskbarIcons();
    EXPECT_EQ(std::vector<int32_t>({56, 5, 43, 45}), IdsOf(NIM_ADD));
    EXPECT_TRUE(g_Hotkeys.empty()) << "with one desktop there are no desktop hotkeys";
    // The letter icon alone carries the drive's tip.
    EXPECT_EQ(UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP), g_Calls[1].flags);
    EXPECT_EQ("C:", g_Calls[1].tip);
}

struct TipCase {
    bool drive;
    size_t length;
    std::string tip;
};

// The longest tip kept whole has 63 characters; a longer text becomes its first 61 and two dots. A
// drive text loses its first character before it is measured, so 64 still fits and 65 is cut,
// while an entry is already cut at 64.
TEST(TaskbarTips, LongTextsAreCutToTheNotificationTip) {
    const std::string n61(61, 'x');
    const TipCase cases[] = {
        {true, 70, n61 + ".."}, {true, 65, n61 + ".."}, {true, 64, std::string(63, 'x')},
        {true, 3, "xx"},        {false, 64, n61 + ".."}, {false, 63, std::string(63, 'x')},
        {false, 0, ""},
    };
    for (const TipCase& c : cases) {
        RcString text;
        // The check for zero keeps the unsigned length from wrapping round when 1 is taken off.
        text.InitCStr(("H" + std::string(c.length ? c.length - 1 : 0, 'x')).c_str());
        if (!c.drive) text.AssignCStr(std::string(c.length, 'x').c_str());
        RcString tip = c.drive ? DriveTipText(text) : EntryTipText(text);
        EXPECT_EQ(c.tip, std::string(tip.CStr())) << (c.drive ? "drive " : "entry ") << c.length;
        tip.Release();
        text.Release();
    }
}

TEST_F(TaskbarIconsTest, UnchangedDriveOptionsOnlyModifyTheIconsInPlace) {
    StartTaskbarIcons();
    g_Calls.clear();
    UpdateTaskbarDriveIcons();
    EXPECT_TRUE(IdsOf(NIM_ADD).empty());
    EXPECT_TRUE(IdsOf(NIM_DELETE).empty());
    // Only the drives' own icons are modified; the letter icons 5, 43 and 45 are left alone.
    EXPECT_EQ(std::vector<int32_t>({4, 42, 44}), IdsOf(NIM_MODIFY));

    g_Calls.clear();
    // Without V the icons no longer match, so the drive part is taken down from the end, 57 back
    // to 4, and added again in order. The main and desktop icons in front of it stay.
    g_NumericSettings[kTaskbarDriveSetWord] &= ~(1 << 21);
    UpdateTaskbarDriveIcons();
    EXPECT_EQ(std::vector<int32_t>({57, 45, 44, 43, 42, 5, 4}), IdsOf(NIM_DELETE));
    EXPECT_EQ(std::vector<int32_t>({4, 5, 44, 45, 57}), IdsOf(NIM_ADD));
    EXPECT_EQ(0, g_Taskbar.coverCount);
}

TEST_F(TaskbarIconsTest, DesktopHotkeysFollowTheDesktopCount) {
    StartTaskbarIcons();
    // Two general keys come first, then three for each desktop n: 4112 + n, 4128 + n and 4160 + n.
    // A third desktop therefore brings 4162.
    const int expected[] = {4096, 4097, 4112, 4128, 4160, 4113, 4129, 4161};
    ASSERT_EQ(sizeof expected / sizeof *expected, g_Hotkeys.size());
    for (size_t i = 0; i < g_Hotkeys.size(); ++i) {
        EXPECT_TRUE(g_Hotkeys[i].registering);
        EXPECT_EQ(expected[i], g_Hotkeys[i].id);
        // The mask ignores further modifier bits and checks that Alt and Ctrl are set and the
        // Windows key is not.
        EXPECT_EQ(UINT(MOD_ALT | MOD_CONTROL), g_Hotkeys[i].modifiers & UINT(MOD_ALT | MOD_CONTROL | MOD_WIN));
    }
    SetDesktopCount(3);
    EXPECT_NE(nullptr, FindProgramHotkey(4162));
    const std::vector<int32_t> added = IdsOf(NIM_ADD);
    ASSERT_LE(14u, added.size());
    // The log still holds the ten icons added by the start, so the ones from SetDesktopCount begin
    // at position 10. The size is asserted first because the iterators would otherwise run past
    // the end.
    EXPECT_EQ(std::vector<int32_t>({56, 52, 53, 54}), std::vector<int32_t>(added.begin() + 10, added.begin() + 14));
    SetDesktopCount(1);
    for (int id : {4096, 4097, 4112, 4128, 4160, 4113, 4114, 4162}) EXPECT_EQ(nullptr, FindProgramHotkey(id)) << id;
    EXPECT_EQ(1, g_DesktopCount);
}

TEST_F(TaskbarIconsTest, TheCurrentDesktopShowsItsOwnPicture) {
    StartTaskbarIcons();
    g_Calls.clear();
    g_CurrentDesktop = 1;
    UpdateDesktopIcons();
    EXPECT_EQ(std::vector<int32_t>({52, 53}), IdsOf(NIM_MODIFY));
    // Only the picture is sent; the tip and the message settings are not touched.
    for (const NotifyCall& call : g_Calls) EXPECT_EQ(UINT(NIF_ICON), call.flags);
    g_CurrentDesktop = 0;
}

TEST(Hotkeys, ChangingTheModifierOptionRegistersEveryListedKeyAgain) {
    g_HotkeySystem = {RecordRegister, RecordUnregister};
    g_Hotkeys.clear();
    CreateHotkeyList();
    ResetNumericSettings();
    RegisterProgramHotkeys();
    g_Hotkeys.clear();
    g_NumericSettings[kHotkeyOptionWord] |= kWindowsKeyHotkeysBit;
    ReregisterHotkeys();
    // Five listed keys with two calls each: the old registration is removed, then the same id is
    // registered with the new modifier. The loop below walks these pairs.
    ASSERT_EQ(10u, g_Hotkeys.size());
    for (size_t i = 0; i < g_Hotkeys.size(); i += 2) {
        EXPECT_FALSE(g_Hotkeys[i].registering);
        EXPECT_TRUE(g_Hotkeys[i + 1].registering);
        EXPECT_EQ(g_Hotkeys[i].id, g_Hotkeys[i + 1].id);
        EXPECT_EQ(UINT(MOD_WIN), g_Hotkeys[i + 1].modifiers);
    }
    UnregisterProgramHotkeys();
    EXPECT_EQ(nullptr, FindProgramHotkey(kHotkeyCdDoor));
    FreeHotkeyList();
    ResetHotkeySystem();
    ResetNumericSettings();
}

}  // namespace

namespace {

// Logs the attempt but reports failure, as RegisterHotKey does when the combination is already
// taken.
BOOL RefuseRegister(HWND window, int id, UINT modifiers, UINT key) {
    RecordRegister(window, id, modifiers, key);
    return FALSE;
}

TEST(Hotkeys, ARefusedRegistrationStaysListedAndIsTriedAgain) {
    g_HotkeySystem = {RefuseRegister, RecordUnregister};
    g_Hotkeys.clear();
    CreateHotkeyList();
    ResetNumericSettings();
    RegisterProgramHotkey(kHotkeyCdDoor, 0, VK_F12);
    const HotkeyEntry* entry = FindProgramHotkey(kHotkeyCdDoor);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(VK_F12, entry->virtualKey);
    EXPECT_FALSE(entry->registered) << "the key another program holds";
    g_HotkeySystem = {RecordRegister, RecordUnregister};
    ReregisterHotkeys();
    // The refused attempt is the first call and trying again adds two more, so the new
    // registration is at index 2.
    ASSERT_EQ(3u, g_Hotkeys.size());
    EXPECT_TRUE(g_Hotkeys[2].registering);
    EXPECT_EQ(kHotkeyCdDoor, g_Hotkeys[2].id);
    EXPECT_TRUE(FindProgramHotkey(kHotkeyCdDoor)->registered);
    FreeHotkeyList();
    ResetHotkeySystem();
}

}  // namespace
