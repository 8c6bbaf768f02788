#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/startup/outside_names.h"
// What start-up tests share: outside names of their own, and what a
// shutdown must leave behind (nothing of the program's).

inline const UiOutsideNames kTestNames = {"VEL_MAIN_startup_test", "Velmora startup test",
                                   "Velmora startup test Start Semaphore", "VEL_ENDSESSION_startup_test"};
inline const char* const kOwnClasses[] = {"VEL_MAIN_startup_test", "VEL_POPUP", "VEL_CHILD", "VEL_SUB"};


// Windows of this thread whose class is one of the program's or the tool tips'.
inline std::vector<std::string> OwnWindowsLeft() {
    std::vector<std::string> left;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            char name[64] = "";
            GetClassNameA(window, name, sizeof(name));
            const std::string className = name;
            if (className.rfind("VEL_", 0) == 0 || className == TOOLTIPS_CLASSA)
                reinterpret_cast<std::vector<std::string>*>(list)->push_back(className);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&left));
    return left;
}

inline std::vector<std::string> OwnClassesLeft() {
    std::vector<std::string> left;
    WNDCLASSA info;
    for (const char* name : kOwnClasses)
        if (GetClassInfoA(GetModuleHandleA(nullptr), name, &info)) left.push_back(name);
    return left;
}

