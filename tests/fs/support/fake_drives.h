#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fs/drives/drive_table.h"
// The system as the drive table sees it through its seam (g_DriveSeam), held
// in memory for the tests of the layer: the type of each drive letter, the
// QueryDosDeviceA target of each letter (SUBST drives), and the connected
// disk resources the network library would enumerate. Every letter starts
// missing. One fake is installed at a time; Uninstall (or the destructor)
// puts the system's seam back.
struct FakeDrives {
    // DRIVE_NO_ROOT_DIR: the letter does not exist.
    UINT types[kDriveCount];
    // Device targets by upper-case letter, e.g. "\\??\\C:\\DIR" for a SUBST drive.
    std::map<char, std::string> devices;
    // Connected disk resources: local name ("N:") and remote name ("\\\\SERVER\\SHARE").
    std::vector<std::pair<std::string, std::string>> connections;

    // What the network library answers.
    int networkLibrary = 1;        // 0: MPR cannot be used
    DWORD openAnswer = NO_ERROR;   // of WNetOpenEnumA
    bool askForMoreFirst = false;  // the first enumeration asks for a larger buffer
    // The enumeration never reports its end: every call hands out the
    // connections again (a provider that misbehaves). The fake itself gives
    // up after kEndlessCallLimit calls, so a test cannot hang on it.
    bool endless = false;
    static constexpr int kEndlessCallLimit = 100000;

    // Calls seen, and the scope and type of the last WNetOpenEnumA.
    int enumCalls = 0;
    int closeCalls = 0;
    DWORD openScope = 0;
    DWORD openType = 0;

    FakeDrives();
    ~FakeDrives();
    FakeDrives(const FakeDrives&) = delete;
    FakeDrives& operator=(const FakeDrives&) = delete;

    // Replaces every entry of g_DriveSeam with this fake.
    void Install();
    // ResetDriveSeam, when this fake is the installed one.
    void Uninstall();

    // The letter exists with that GetDriveTypeA type (DRIVE_NO_ROOT_DIR
    // removes it); device, when given, becomes its QueryDosDeviceA target.
    void Set(char letter, UINT type, const char* device = nullptr);
    // The letter no longer exists (its device target stays).
    void Remove(char letter) { types[letter - 'A'] = DRIVE_NO_ROOT_DIR; }
    // The 26-bit mask of the letters that exist.
    uint32_t Mask() const;
};
