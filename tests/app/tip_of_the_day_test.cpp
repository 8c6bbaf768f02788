/*
 * Runs the tip shown at start through a table of situations and checks which help popups it asks
 * for and which tip number it leaves in the registry. WinHelp and the file-exists check are
 * replaced by functions here that work on g_Popups and g_HelpFileThere. The registry is the real
 * one, so each case sets its keys and option bit before ShowTipOfTheDay runs, and the end of the
 * test removes them and restores the option word.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/tip_of_the_day.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/help_context.h"

namespace {

constexpr int kTextProductUserKey = 37;
constexpr int kTextProductMachineKey = 170;

std::vector<std::string> g_Popups;

BOOL RecordHelp(HWND, const char* file, UINT command, ULONG_PTR data) {
    // Only the file name is kept, so the expectation does not depend on the directory. Without a
    // backslash rfind gives npos, and npos + 1 is 0, so the whole name stays.
    g_Popups.push_back(std::string(file).substr(std::string(file).rfind('\\') + 1) + " " +
                       (command == HELP_CONTEXTPOPUP ? "popup " : "other ") + std::to_string(data));
    return TRUE;
}

// The stored next tip, or -100 when there is none.
int32_t StoredTip() {
    HKEY key = nullptr;
    if (!RegOpenKeyPath(HKEY_CURRENT_USER, GetText(kTextProductUserKey), KEY_READ, &key)) return -100;
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG result =
        RegQueryValueExA(key, kNextTipValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type counts as none. The cast makes a stored 0xFFFFFFFE read as -2.
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int32_t>(value) : -100;
}

void StoreTip(int32_t tip) {
    HKEY key = nullptr;
    ASSERT_TRUE(RegCreateKeyPath(HKEY_CURRENT_USER, GetText(kTextProductUserKey), KEY_WRITE, &key));
    if (tip == -100) {
        RegDeleteValueA(key, kNextTipValue);
    } else {
        const DWORD value = static_cast<DWORD>(tip);
        RegSetValueExA(key, kNextTipValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    RegCloseKey(key);
}

void SetInstalled(bool installed) {
    // The key's existence alone stands for an installed program; no value is written below it.
    if (installed) {
        HKEY key = nullptr;
        ASSERT_TRUE(RegCreateKeyPath(HKEY_LOCAL_MACHINE, GetText(kTextProductMachineKey), KEY_WRITE, &key));
        RegCloseKey(key);
    } else {
        RegDeleteKeyTree(HKEY_LOCAL_MACHINE, GetText(kTextProductMachineKey));
    }
}

bool g_HelpFileThere;
bool HelpFileThere(const RcString& path) {
    const std::string name(path.CStr());
    return g_HelpFileThere && name.substr(name.rfind('\\') + 1) == "VELWIN.HLP";
}

struct TipCase {
    const char* name;
    bool noTipOption;
    bool installed;
    bool helpFileThere;
    int32_t storedBefore;  // -100: none
    std::vector<std::string> popups;
    int32_t storedAfter;
};

const std::string kTip = "VELWIN.HLP popup ";

TEST(TipOfTheDay, EachStartShowsTheNextTipAndRemembersTheOneAfter) {
    BuildTextTable();
    SetWinHelpFunctionForTesting(RecordHelp);
    // Tips run from 0 to 15: 15 is followed by 0, 40 is taken as 15, and -2 is taken as 0 and
    // leaves 1. With no number stored nothing is shown, but 0 is stored for the next start. A
    // missing help file still moves 3 on to 4, while a program not installed or the option against
    // tips leaves the number alone.
    const TipCase cases[] = {
        {"first start", false, true, true, -100, {}, 0},
        {"a tip", false, true, true, 3, {kTip + std::to_string(kFirstTipTopic + 3)}, 4},
        {"the last tip, then the first", false, true, true, 15, {kTip + std::to_string(kFirstTipTopic + 15)}, 0},
        {"a number beyond the last", false, true, true, 40, {kTip + std::to_string(kFirstTipTopic + 15)}, 0},
        {"a negative number", false, true, true, -2, {kTip + std::to_string(kFirstTipTopic)}, 1},
        {"not installed", false, false, true, 5, {kTip + std::to_string(kNotInstalledTopic)}, 5},
        {"no tip at start", true, true, true, 5, {}, 5},
        // The help program is never started for a file that is not there
        // (it would stay behind after the program).
        {"not installed, no help file", false, false, false, 5, {}, 5},
        {"a tip, no help file", false, true, false, 3, {}, 4},
    };
    g_ConfigUpcalls.isExistingFile = HelpFileThere;
    const int32_t word = g_NumericSettings[0];
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_Popups.clear();
        // Only the one bit changes; the other settings in the word stay as they were.
        g_NumericSettings[0] = c.noTipOption ? word | kNoTipAtStartBit : word & ~kNoTipAtStartBit;
        SetInstalled(c.installed);
        g_HelpFileThere = c.helpFileThere;
        StoreTip(c.storedBefore);
        ShowTipOfTheDay();
        EXPECT_EQ(c.popups, g_Popups);
        EXPECT_EQ(c.storedAfter, StoredTip());
    }
    g_NumericSettings[0] = word;
    SetInstalled(false);
    StoreTip(-100);
    SetWinHelpFunctionForTesting(nullptr);
    ResetConfigUpcalls();
}

}  // namespace
