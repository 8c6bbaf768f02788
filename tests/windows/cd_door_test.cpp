/*
 * Runs the CD door thread against a scripted media control library and compares the exact sequence
 * of library calls it makes. RunDoor copies a script into the globals, clears the call log,
 * installs Load, Unload and Ticks as the door's services and calls CdDoorThread directly; the door
 * gets Send from Load and drives the device through it. The fakes, apart from the clock, log each
 * call in g_Calls before they answer. The globals are shared by the cases, so a scripted run must
 * start through RunDoor.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

#include "windows/items/cd_door.h"

namespace {

// The stand-in media control library: what it is asked, in order, and how
// it answers.
struct MciScript {
    bool loads = true;
    int openFailures = 0;  // so many opens fail before one succeeds
    bool canEject = true;
    DWORD mode = MCI_MODE_STOP;
    std::vector<DWORD> ticks;  // read in turn
};
MciScript g_Script;
std::vector<std::string> g_Calls;
size_t g_TickReads = 0;
int g_Loaded = 0;

constexpr MCIDEVICEID kDevice = 3;

DWORD WINAPI Send(UINT device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
    switch (message) {
    case MCI_OPEN: {
        auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
        // With MCI_OPEN_TYPE_ID the device type field carries a number, not a string pointer, so
        // it is compared as an integer. An open that lacks one of the three flags is logged as
        // "other" and fails the expected list.
        const bool cdAudio = reinterpret_cast<UINT_PTR>(open->lpstrDeviceType) == MCI_DEVTYPE_CD_AUDIO &&
                             (flags & (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_WAIT)) ==
                                 (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_WAIT);
        g_Calls.push_back(std::string("open") + (cdAudio ? " cd" : " other") +
                          ((flags & MCI_OPEN_SHAREABLE) ? " shared" : ""));
        // A failed open is already in the log, so openFailures = 1 gives "open cd" and then a
        // second entry for the retry.
        if (g_Script.openFailures > 0) {
            --g_Script.openFailures;
            return MCIERR_DEVICE_OPEN;
        }
        open->wDeviceID = kDevice;
        return 0;
    }
    case MCI_GETDEVCAPS: {
        auto* caps = reinterpret_cast<MCI_GETDEVCAPS_PARMS*>(parameters);
        g_Calls.push_back(caps->dwItem == MCI_GETDEVCAPS_CAN_EJECT && device == kDevice ? "can-eject" : "caps?");
        caps->dwReturn = g_Script.canEject ? TRUE : FALSE;
        return 0;
    }
    case MCI_STATUS: {
        auto* status = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
        g_Calls.push_back(status->dwItem == MCI_STATUS_MODE ? "mode" : "status?");
        status->dwReturn = g_Script.mode;
        return 0;
    }
    case MCI_SET:
        // A set without the closed flag counts as opening. The wait flag is logged because only a
        // waited close can be timed.
        g_Calls.push_back(std::string((flags & MCI_SET_DOOR_CLOSED) ? "close-door" : "open-door") +
                          ((flags & MCI_WAIT) ? " wait" : ""));
        return 0;
    case MCI_CLOSE: g_Calls.push_back(device == kDevice ? "close" : "close?"); return 0;
    // An unexpected message enters the log too, so it breaks the comparison instead of passing
    // unseen.
    default: g_Calls.push_back("message " + std::to_string(message)); return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MciSendCommandFunction Load() {
    g_Calls.push_back("load");
    if (!g_Script.loads) return nullptr;
    ++g_Loaded;
    return Send;
}
void Unload() {
    g_Calls.push_back("unload");
    --g_Loaded;
}
// Past the scripted readings the clock answers 0 rather than reading out of bounds.
DWORD Ticks() { return g_TickReads < g_Script.ticks.size() ? g_Script.ticks[g_TickReads++] : 0; }

std::vector<std::string> RunDoor(const MciScript& script) {
    g_Script = script;
    g_Calls.clear();
    g_TickReads = 0;
    g_Loaded = 0;
    g_CdDoorServices = CdDoorServices{Load, Unload, Ticks};
    EXPECT_EQ(0u, CdDoorThread(nullptr));
    ResetCdDoorServices();
    // A failed load is not counted, so this catches both a missing unload (1) and an unload
    // without a load (-1).
    EXPECT_EQ(0, g_Loaded) << "the library stays loaded";
    return g_Calls;
}

using Calls = std::vector<std::string>;

TEST(CdDoor, WithoutTheLibraryNothingHappens) {
    MciScript script;
    script.loads = false;
    EXPECT_EQ(Calls{"load"}, RunDoor(script));
}

TEST(CdDoor, ADeviceThatOpensNeitherWayEndsTheThread) {
    MciScript script;
    script.openFailures = 2;
    EXPECT_EQ((Calls{"load", "open cd", "open cd shared", "unload"}), RunDoor(script));
}

TEST(CdDoor, ASharedOpenIsTriedWhenThePlainOneFails) {
    MciScript script;
    script.openFailures = 1;
    EXPECT_EQ((Calls{"load", "open cd", "open cd shared", "can-eject", "mode", "open-door", "close", "unload"}),
              RunDoor(script));
}

// "close" here releases the device, not the door: without eject the mode is not even asked.
TEST(CdDoor, ADriveThatCannotEjectIsOnlyClosed) {
    MciScript script;
    script.canEject = false;
    EXPECT_EQ((Calls{"load", "open cd", "can-eject", "close", "unload"}), RunDoor(script));
}

TEST(CdDoor, AClosedDoorOpens) {
    MciScript script;
    EXPECT_EQ((Calls{"load", "open cd", "can-eject", "mode", "open-door", "close", "unload"}), RunDoor(script));
}

// An open door is closed; when that took under 250 ms nothing was out to
// close, so the door opens again. The clock may wrap between the readings.
TEST(CdDoor, AnOpenDoorClosesAndReopensOnlyWhenClosingWasQuick) {
    // Differences are unsigned: 0x10 - 0xFFFFFF00 is 0x110, 272 ms. The second row is exactly 250
    // ms and must not reopen.
    const struct {
        DWORD before, after;
        bool reopens;
    } cases[] = {
        {1000, 1100, true},
        {1000, 1250, false},
        {0x7FFFFFF0u, 0x80000050u, true},   // past 2^31
        {0xFFFFFF00u, 0x00000010u, false},  // across 2^32, 272 ms
        {0xFFFFFFF0u, 0x00000050u, true},   // across 2^32, 96 ms
    };
    for (const auto& c : cases) {
        MciScript script;
        script.mode = MCI_MODE_OPEN;
        script.ticks = {c.before, c.after};
        Calls expected = {"load", "open cd", "can-eject", "mode", "close-door wait"};
        if (c.reopens) expected.push_back("open-door");
        expected.push_back("close");
        expected.push_back("unload");
        EXPECT_EQ(expected, RunDoor(script)) << c.before << " to " << c.after;
    }
}

// Under Wine there is no CD audio device: the real library ends the thread
// at the open.
TEST(CdDoor, TheRealLibraryEndsQuietlyWithoutACdDrive) {
    ResetCdDoorServices();
    EXPECT_EQ(0u, CdDoorThread(nullptr));
}

}  // namespace
