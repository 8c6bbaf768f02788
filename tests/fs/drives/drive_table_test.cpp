/*
 * Checks how drives are classified, named and probed, and how floppy reservations and volume
 * labels behave, with the system's answers supplied by fakes. Most tests set up fake drives or
 * network connections, probe them into the shared drive table and compare what the table gives
 * back. Others feed display texts straight into the functions that parse them. Floppy and dialog
 * calls go to hooks that count them and return answers chosen by the test. Expected messages are
 * built from the text table by number. Strings returned by the tested functions belong to the
 * caller, so the helpers copy them and release the originals.
 */
#include "fs/drives/drive_table.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_drives.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

// Storage for the static clock member; the program that links this file must not contain a second
// definition.
uint32_t FakeClock::now = 0;

namespace {

// What the floppy and window hooks saw.
struct HookLog {
    int opens = 0;
    int locks = 0;
    int unlocks = 0;
    int closes = 0;
    // 1 lets the device open succeed and 0 makes it fail; lockAnswer works the same way for the
    // volume lock.
    int openAnswer = 1;
    int lockAnswer = 1;
    std::vector<std::string> restored;
    RcString* dialogAnswer = nullptr;  // handed out once
    std::string dialogInitial;
    int dialogCalls = 0;
};
HookLog* g_Hooks = nullptr;

// The comma expression counts the call first and then returns the prepared answer.
int HookOpen(int) { return ++g_Hooks->opens, g_Hooks->openAnswer; }
int HookLock(int) { return ++g_Hooks->locks, g_Hooks->lockAnswer; }
void HookUnlock(int) { ++g_Hooks->unlocks; }
void HookClose(int) { ++g_Hooks->closes; }
void HookRestore(const RcString& key, int) { g_Hooks->restored.push_back(Str(key)); }
// Leaves the result null when no answer was prepared, which the caller takes as a cancelled
// dialog.
void HookDialog(RcString** result, const RcString& initial, void*) {
    ++g_Hooks->dialogCalls;
    g_Hooks->dialogInitial = Str(initial);
    *result = g_Hooks->dialogAnswer;
    // The string now belongs to the caller. Clearing the pointer keeps TearDown from deleting it a
    // second time and makes the next dialog a cancelled one.
    g_Hooks->dialogAnswer = nullptr;
}

// A memory file system with the display name a test gives it.
class DisplayFileSystem : public MemoryFileSystem {
public:
    // Registers itself so that code looking for a file system by its root finds it. The creating
    // test owns the first reference and has to release it.
    DisplayFileSystem(const char* root, const std::string& display)
        : MemoryFileSystem(root), display_(display) {
        RegisterFileSystem(this);
    }
    RcString GetDisplayName() override {
        RcString name;
        name.InitBuffer(display_.data(), int32_t(display_.size()));
        return name;
    }

private:
    std::string display_;
};

// Copies a text into a std::string so that expected messages can be put together with +, without
// fixing their wording in the tests.
std::string T(int id) { return GetText(id).CStr(); }

class DriveTableTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);  // the character tables come with the text table
        ResetFsErrorTextBox();
        InstallPathNormalizer();
        ResetDriveTable();
        fake_.Install();
        g_Hooks = &hooks_;
        // From here on no test reaches a real floppy device, window or dialog.
        g_DriveTableHooks.openFloppyDevice = HookOpen;
        g_DriveTableHooks.lockFloppyVolume = HookLock;
        g_DriveTableHooks.unlockFloppyVolume = HookUnlock;
        g_DriveTableHooks.closeFloppyDevice = HookClose;
        g_DriveTableHooks.restoreSavedWindow = HookRestore;
        g_DriveTableHooks.lineInputDialog = HookDialog;
    }
    void TearDown() override {
        // Frees an answer that no dialog collected; after a collected one the pointer is already
        // null.
        DeleteString(hooks_.dialogAnswer);
        ResetDriveTable();
        fake_.Uninstall();
        ResetDriveTableHooks();
        g_Hooks = nullptr;
        TaskSystemTest::TearDown();
    }

    void Drive(char letter, UINT type, const char* device = nullptr) { fake_.Set(letter, type, device); }

    // 1 and the target, or 0 and "".
    std::pair<int, std::string> Subst(const char* root) {
        RcString target;
        int subst = GetSubstTarget(Text(root), &target);
        std::string text = Str(target);
        target.Release();
        return {subst, text};
    }

    // Asks the network enumeration directly. The name stored in the table by a probe is read with
    // GetDriveNetworkName instead.
    std::string NetworkName(char letter) {
        RcString name = GetNetworkDriveName(letter - 'A');
        std::string text = Str(name);
        name.Release();
        return text;
    }

    FakeDrives fake_;
    HookLog hooks_;
};

// A drive has two classifications: kind is what GetDriveKind answers, code is what a probe stores
// in the table.
struct KindCase {
    UINT type;
    const char* device;
    int32_t kind;
    int32_t code;
};

TEST_F(DriveTableTest, DriveKindFollowsTheSystemTypeAndSubstTargets) {
    const KindCase cases[] = {
        {DRIVE_REMOVABLE, nullptr, kDriveRemovable, kDriveKindRemovable},
        {DRIVE_FIXED, "\\Device\\HarddiskVolume3", kDriveFixed, kDriveKindFixed},
        {DRIVE_REMOTE, nullptr, kDriveNetwork, kDriveKindNetwork},
        {DRIVE_CDROM, nullptr, kDriveCdRom, kDriveKindCdRom},
        {DRIVE_RAMDISK, nullptr, kDriveRamDisk, kDriveKindRamDisk},
        {DRIVE_FIXED, "\\??\\C:\\DATA", kDriveSubst, kDriveKindSubst},
        {DRIVE_REMOTE, "\\??\\C:\\DATA", kDriveSubst, kDriveKindSubst},
        {DRIVE_UNKNOWN, "\\??\\C:\\DATA", kDriveNone, kDriveKindNone},
        {DRIVE_NO_ROOT_DIR, nullptr, kDriveNone, kDriveKindNone},
    };
    Drive('C', DRIVE_FIXED, "\\Device\\HarddiskVolume1");
    for (const KindCase& c : cases) {
        // Removes the device text of the row before, so that a row with a null device really has
        // none.
        fake_.devices.erase('K');
        Drive('K', c.type, c.device);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.kind, GetDriveKind('K' - 'A'));
        // The probe answers 1 for fixed, CD-ROM, RAM and SUBST drives. Removable and network
        // drives give 0 although they are present, so the result must not be read as presence.
        EXPECT_EQ(c.kind != kDriveNone && c.kind != kDriveRemovable && c.kind != kDriveNetwork,
                  DriveTable::ProbeDrive('K' - 'A') == 1);
        // Has to come after the probe above, which is what fills the table for K:.
        EXPECT_EQ(c.code, GetDriveTableKind('K' - 'A'));
        EXPECT_EQ(c.kind != kDriveNone, IsDriveIndexPresent('K' - 'A') == 1);
    }
}

struct SubstCase {
    const char* name;
    std::map<char, std::string> devices;
    const char* root;
    int subst;
    const char* target;
};

// Each step puts the rest of the path behind the next target. In the three-level row W: gives
// X:\A, then Y:\B\A, then C:\C\B\A. Drives that lead back to themselves end with 0 and an empty
// target instead of looping.
TEST_F(DriveTableTest, SubstTargetsFollowSubstDrivesToTheRealDrive) {
    const SubstCase cases[] = {
        {"plain", {{'Y', "\\??\\C:\\DIR"}}, "Y:", 1, "C:\\DIR"},
        {"onto a root", {{'Y', "\\??\\C:\\"}}, "Y:", 1, "C:"},
        {"lower-case prefix and drive", {{'Y', "\\??\\c:\\DIR"}}, "y:", 1, "C:\\DIR"},
        {"second spelling", {{'Y', "\\DosDevices\\C:\\DIR"}}, "Y:", 1, "C:\\DIR"},
        {"onto a SUBST drive", {{'X', "\\??\\Y:\\SUB"}, {'Y', "\\??\\C:\\DIR"}}, "X:", 1, "C:\\DIR\\SUB"},
        {"three levels", {{'W', "\\??\\X:\\A"}, {'X', "\\??\\Y:\\B"}, {'Y', "\\??\\C:\\C"}}, "W:", 1,
         "C:\\C\\B\\A"},
        {"onto each other", {{'X', "\\??\\Y:\\A"}, {'Y', "\\??\\X:\\B"}}, "X:", 0, ""},
        {"onto itself", {{'X', "\\??\\X:\\A"}}, "X:", 0, ""},
        {"device", {{'Y', "\\Device\\HarddiskVolume2"}}, "Y:", 0, ""},
        {"prefix only inside", {{'Y', "\\Device\\??\\C:\\DIR"}}, "Y:", 0, ""},
        {"network path", {{'Y', "\\??\\UNC\\server\\share"}}, "Y:", 0, ""},
        {"no device", {}, "Y:", 0, ""},
        {"not a drive", {{'Y', "\\??\\C:\\DIR"}}, "Y:\\DIR", 1, "C:\\DIR"},
        {"no letter", {{'Y', "\\??\\C:\\DIR"}}, "1:", 0, ""},
    };
    for (const SubstCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.devices = c.devices;
        // C: is a real device, so a chain that arrives there stops.
        fake_.devices['C'] = "\\Device\\HarddiskVolume1";
        // Only the letter of the root counts. Y:\DIR gives the target of Y: itself, C:\DIR, and
        // its own \DIR is not added.
        auto result = Subst(c.root);
        EXPECT_EQ(c.subst, result.first);
        EXPECT_EQ(c.target, result.second);
    }
}

TEST_F(DriveTableTest, TheDevicePrefixIsComparedWithTheTextsOwnLength) {
    // Text 775 holds the short prefix; a target that only shares its first
    // characters with a longer form must not be cut wrongly.
    ASSERT_EQ("\\??\\", T(775));
    fake_.devices['Y'] = "\\??\\D:\\X";
    EXPECT_EQ(std::make_pair(1, std::string("D:\\X")), Subst("Y:"));
    // Here the prefix has one question mark and three characters, so it must not match even though
    // the rest looks like a drive path.
    fake_.devices['Y'] = "\\?\\D:\\X";
    EXPECT_EQ(0, Subst("Y:").first);
}

struct NetworkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> connections;
    char letter;
    std::string expected;
};

// The server ends at the first backslash after the leading two, and everything behind that is the
// share. \\SRV\SHARE\SUB therefore gives SHARE\SUB, text 658 and SRV; without such a backslash the
// name is empty.
TEST_F(DriveTableTest, NetworkNamesComeFromTheConnectedResources) {
    const std::string at = T(658);
    const NetworkCase cases[] = {
        {"share and server", {{"N:", "\\\\SERVER\\SHARE"}}, 'N', "SHARE" + at + "SERVER"},
        {"lower-case local name", {{"n:", "\\\\srv\\docs"}}, 'N', "docs" + at + "srv"},
        {"deeper share path", {{"N:", "\\\\SRV\\SHARE\\SUB"}}, 'N', "SHARE\\SUB" + at + "SRV"},
        {"no backslash after the server", {{"N:", "\\\\SERVER"}}, 'N', ""},
        {"other drives only", {{"M:", "\\\\A\\B"}}, 'N', ""},
        {"second of two", {{"M:", "\\\\A\\B"}, {"N:", "\\\\C\\D"}}, 'N', "D" + at + "C"},
        {"nothing connected", {}, 'N', ""},
    };
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.connections = c.connections;
        EXPECT_EQ(c.expected, NetworkName(c.letter));
        // Checked in every row, also when nothing is connected: only connected disk resources may
        // be enumerated.
        EXPECT_EQ(DWORD(RESOURCE_CONNECTED), fake_.openScope);
        EXPECT_EQ(DWORD(RESOURCETYPE_DISK), fake_.openType);
    }
}

TEST_F(DriveTableTest, NetworkEnumerationGrowsItsBufferWhenAskedAndClosesAlways) {
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    // The first enumeration call asks for a larger buffer and delivers nothing.
    fake_.askForMoreFirst = true;
    EXPECT_EQ("SHARE" + T(658) + "SERVER", NetworkName('N'));
    // One refused call and one repeated with more room, both on the same open enumeration, which
    // is closed once.
    EXPECT_EQ(2, fake_.enumCalls);
    EXPECT_EQ(1, fake_.closeCalls);

    fake_.networkLibrary = 0;
    EXPECT_EQ("", NetworkName('N'));
    fake_.networkLibrary = 1;
    fake_.openAnswer = ERROR_NO_NETWORK;
    EXPECT_EQ("", NetworkName('N'));
    // Still 1 from the first lookup: when the enumeration could not be opened there is no handle
    // to close.
    EXPECT_EQ(1, fake_.closeCalls);
}

TEST_F(DriveTableTest, AnEnumerationThatNeverEndsIsGivenUp) {
    // The provider hands out the same other drive's record for ever.
    fake_.connections = {{"M:", "\\\\A\\B"}};
    fake_.endless = true;
    EXPECT_EQ("", NetworkName('N'));
    // Staying below the fake's own limit shows that the lookup gave up by itself and was not
    // stopped by the fake.
    EXPECT_LT(fake_.enumCalls, FakeDrives::kEndlessCallLimit);
    EXPECT_EQ(1, fake_.closeCalls);
}

TEST_F(DriveTableTest, ProbingStoresKindNetworkNameAndPresence) {
    Drive('C', DRIVE_FIXED);
    Drive('N', DRIVE_REMOTE);
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    EXPECT_EQ(1, DriveTable::ProbeDrive(2));
    // 0 although N: exists, because a network drive is not to be opened at once. Q: below gives 0
    // because it is missing; only the mask tells the two apart.
    EXPECT_EQ(0, DriveTable::ProbeDrive('N' - 'A'));
    EXPECT_EQ(0, DriveTable::ProbeDrive('Q' - 'A'));
    // C: is bit 2 and N: is bit 13, together 0x2004.
    EXPECT_EQ((1u << 2) | (1u << ('N' - 'A')), GetDriveMask());
    // The letter's case does not matter, but the text has to be a bare root: C:\DIR further down
    // is not accepted.
    EXPECT_EQ(1, IsDrivePresent(Text("c:")));
    EXPECT_EQ(0, IsDrivePresent(Text("Q:")));
    EXPECT_EQ(0, IsDrivePresent(Text("C:\\DIR")));
    RcString name = GetDriveNetworkName('N' - 'A');
    EXPECT_EQ("SHARE" + T(658) + "SERVER", Str(name));
    name.Release();
    EXPECT_EQ(0, HasDriveNetworkName(2));

    // A drive that went away loses its name and presence on the next probe.
    fake_.types['N' - 'A'] = DRIVE_NO_ROOT_DIR;
    EXPECT_EQ(0, DriveTable::ProbeDrive('N' - 'A'));
    EXPECT_EQ(0, HasDriveNetworkName('N' - 'A'));
    EXPECT_EQ(1u << 2, GetDriveMask());
}

TEST_F(DriveTableTest, BeforeTheTableIsBuiltPresenceIsAskedOfTheSystem) {
    Drive('W', DRIVE_FIXED);
    EXPECT_EQ(1u << ('W' - 'A'), GetDriveMask());
    EXPECT_EQ(1, IsDrivePresent(Text("W:")));
    // Probing any drive, even a missing one, marks the table as built. W: has never been probed,
    // so the mask drops from its bit 22 to 0.
    DriveTable::ProbeDrive(2);  // C: is missing
    EXPECT_EQ(0u, GetDriveMask());
}

TEST_F(DriveTableTest, UnwatchedDriveRootsAreBareRootsOfChangingDrives) {
    Drive('A', DRIVE_REMOVABLE);
    Drive('C', DRIVE_FIXED);
    Drive('D', DRIVE_CDROM);
    for (int i = 0; i < kDriveCount; ++i) DriveTable::ProbeDrive(i);
    // Removable and CD-ROM roots count as unwatched. A fixed drive does not, nor does a directory
    // on a floppy.
    EXPECT_EQ(1, IsUnwatchedDriveRoot(Text("A:")));
    EXPECT_EQ(1, IsUnwatchedDriveRoot(Text("d:")));
    EXPECT_EQ(0, IsUnwatchedDriveRoot(Text("C:")));
    EXPECT_EQ(0, IsUnwatchedDriveRoot(Text("A:\\DIR")));
}

struct FreeSpaceCase {
    const char* name;
    // The rows split the literal after the leading control character because a hex escape takes in
    // every hex digit that follows it, so a C or A right behind it would become part of the
    // number.
    std::string display;
    const char* withUnit;
    const char* withoutUnit;
};

// The text is cut at the arrow before the last colon is looked for. In the SUBST row the colon of
// C:\DIR would otherwise be the last one, and the figure 12.3 GB would be missed.
TEST_F(DriveTableTest, FreeSpaceTextIsTheFigureAfterTheLastColonBeforeTheArrow) {
    const FreeSpaceCase cases[] = {
        {"native drive", "\x15" "C:   1.2 GB [SYSTEM]", "1.2 GB", "1.2"},
        {"bytes", "\x15" "C:  5,000 bytes [X]", "5,000 bytes", "5,000"},
        {"kilobytes", "\x14" "A: 1,023 KB", "1,023 KB", "1,023"},
        {"unknown", "\x15" "C:", "", ""},
        {"network without figure", "\x22" "N: -> SHARE at SERVER", "", ""},
        {"network with figure", "\x22" "N:  17 MB -> SHARE at SERVER", "17 MB", "17"},
        {"SUBST drive", "\x17" "Y: 12.3 GB -> C:\\DIR", "12.3 GB", "12.3"},
        {"empty", "", "", ""},
        {"no colon", "\x15" "C", "", ""},
    };
    for (const FreeSpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RcString figure = GetFreeSpaceText(Text(c.display), 1);
        EXPECT_EQ(c.withUnit, Str(figure));
        figure.Release();
        // Without the unit the figure ends at the blank, so 5,000 bytes becomes 5,000 with its
        // separator kept.
        figure = GetFreeSpaceText(Text(c.display), 0);
        EXPECT_EQ(c.withoutUnit, Str(figure));
        figure.Release();
    }
}

TEST_F(DriveTableTest, FreeSpaceOfAContainerIsThatOfWhatHoldsIt) {
    DisplayFileSystem* drive = new DisplayFileSystem("C:", "\x15" "C:   1.2 GB [SYSTEM]");
    DisplayFileSystem* zip = new DisplayFileSystem("C:\\DIR\\A.ZIP:", "\x19" "C:\\DIR\\A.ZIP:");
    DisplayFileSystem* tar = new DisplayFileSystem("C:\\DIR\\A.ZIP:\\IN\\B.TAR:", "\x1d" "C:\\DIR\\A.ZIP:\\IN\\B.TAR:");
    DisplayFileSystem* loose = new DisplayFileSystem("D:\\X.ZIP:", "\x19" "D:\\X.ZIP:");
    const std::pair<std::string, std::string> cases[] = {
        {"\x19" "C:\\DIR\\A.ZIP:", "1.2 GB"},
        {"\x19" "C:\\DIR\\A.ZIP: [LABEL]", "1.2 GB"},
        {"\x1d" "C:\\DIR\\A.ZIP:\\IN\\B.TAR:", "1.2 GB"},
        {"\x19" "D:\\X.ZIP:", ""},  // D: is not registered
        {"\x19" "E:\\Y.ZIP:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        RcString figure = GetFreeSpaceText(Text(c.first), 1);
        EXPECT_EQ(c.second, Str(figure));
        figure.Release();
    }
    // The constructor's reference is the only one the test holds; the containers go first and the
    // drive that holds them last.
    for (FileSystem* fileSystem : {static_cast<FileSystem*>(loose), static_cast<FileSystem*>(tar),
                                   static_cast<FileSystem*>(zip), static_cast<FileSystem*>(drive)}) {
        fileSystem->Release(0);
    }
}

TEST_F(DriveTableTest, LastBracketedPartKeepsItsBrackets) {
    const std::pair<const char*, const char*> cases[] = {
        {"C: 1.2 GB [SYSTEM]", "[SYSTEM]"},
        {"[A] and [B]", "[B]"},
        {"[A] and [B", "[A]"},
        {"x [a [b] c]", "[b] c]"},
        {"[]", "[]"},
        {"no brackets", ""},
        {"] before [", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The part ends at the last closing bracket and starts at the last opening one before it.
        // That is why "x [a [b] c]" gives "[b] c]", and why an unclosed "[B" falls back to "[A]".
        RcString part = GetLastBracketedPart(Text(c.first));
        EXPECT_EQ(c.second, Str(part));
        part.Release();
    }
}

TEST_F(DriveTableTest, DisplayNamesOfUnopenedDrivesAreKindRootAndNetworkName) {
    Drive('C', DRIVE_FIXED);
    Drive('A', DRIVE_REMOVABLE);
    Drive('N', DRIVE_REMOTE);
    fake_.connections = {{"N:", "\\\\SERVER\\SHARE"}};
    for (int i = 0; i < kDriveCount; ++i) DriveTable::ProbeDrive(i);
    // Only C: gets a file system, so its own display name is used. A: and N: are known from the
    // probe alone and their names are put together from the table.
    DisplayFileSystem* drive = new DisplayFileSystem("C:", "\x15" "C:   1.2 GB [SYSTEM]");
    SortedVector* names = GetDriveDisplayNames();
    ASSERT_EQ(3, names->Count());
    // The vector is in letter order, whatever the order in which the drives were set up.
    EXPECT_EQ("\x14" "A:", Str(*static_cast<RcString*>(names->GetAt(0))));
    EXPECT_EQ("\x15" "C:   1.2 GB [SYSTEM]", Str(*static_cast<RcString*>(names->GetAt(1))));
    EXPECT_EQ("\x22" "N:" + T(772) + "SHARE" + T(658) + "SERVER",
              Str(*static_cast<RcString*>(names->GetAt(2))));
    // The vector belongs to the caller, and deleting it alone is not enough: the strings in it are
    // cleared first.
    ClearStringVector(names);
    delete names;
    drive->Release(0);
}

class FloppyTest : public DriveTableTest {
protected:
    // Some tests end with a drive still reserved. The reservation is not held in the fixture, so
    // both drives are freed here for the next test.
    void TearDown() override {
        SetFloppyReservation(0, kFloppyNotReserved);
        SetFloppyReservation(1, kFloppyNotReserved);
        DriveTableTest::TearDown();
    }

    // A null message means that the reservation succeeded, written here as "(reserved)". Otherwise
    // the caller owns the message and deletes it.
    std::string Reserve(int drive, int32_t kind, SortedVector* windows = nullptr) {
        RcString* message = ReserveFloppyDrive(drive, windows, kind);
        std::string text = message ? Str(*message) : "(reserved)";
        DeleteString(message);
        return text;
    }

    std::string BusyText(FileSystem* fileSystem) {
        RcString* text = fileSystem->GetBusyText();
        std::string result = text ? Str(*text) : "(none)";
        DeleteString(text);
        return result;
    }
};

TEST_F(FloppyTest, ReservingAReservedDriveGivesTheAskingKindsMessageAndChangesNothing) {
    EXPECT_EQ("(reserved)", Reserve(0, kFloppyReservedFormat));
    EXPECT_EQ(kFloppyReservedFormat, GetFloppyReservation(0));
    EXPECT_EQ(1, hooks_.opens);
    EXPECT_EQ(1, hooks_.locks);

    // The ending follows the kind that is asked for, not the one in force: text 768 for a copy and
    // 767 for a format, both while the drive is reserved for formatting.
    EXPECT_EQ(T(766) + "A:" + T(768), Reserve(0, kFloppyReservedCopy));
    EXPECT_EQ(T(766) + "A:" + T(767), Reserve(0, kFloppyReservedFormat));
    EXPECT_EQ(kFloppyReservedFormat, GetFloppyReservation(0));
    // Refused requests must not touch the device: no second open, and no close that would end the
    // holder's access.
    EXPECT_EQ(1, hooks_.opens);
    EXPECT_EQ(0, hooks_.closes);

    // B: is a drive of its own.
    EXPECT_EQ("(reserved)", Reserve(1, kFloppyReservedCopy));
    EXPECT_EQ(kFloppyReservedCopy, GetFloppyReservation(1));
}

TEST_F(FloppyTest, BusyTextNamesTheReservationOfNativeFloppyDrivesOnly) {
    MemoryFileSystem* a = MemoryFileSystem::Create("A:");
    MemoryFileSystem* b = MemoryFileSystem::Create("B:");
    MemoryFileSystem* c = MemoryFileSystem::Create("C:");
    // It has the same root as the native drive; only the kind set on the next line makes the
    // difference.
    MemoryFileSystem* substA = MemoryFileSystem::Create("A:");
    substA->SetKindForTest(kFsKindSubst);
    MemoryFileSystem* image = MemoryFileSystem::Create("A:\\X.IMG:");
    image->SetKindForTest(kFsKindDiskImage);

    EXPECT_EQ("(none)", BusyText(a));
    SetFloppyReservation(0, kFloppyReservedFormat);
    SetFloppyReservation(1, kFloppyReservedCopy);
    // Each drive and purpose has a text of its own: A: uses 760 for format and 761 for copy, B:
    // uses 763 and 764.
    EXPECT_EQ(T(760), BusyText(a));
    EXPECT_EQ(T(764), BusyText(b));
    SetFloppyReservation(0, kFloppyReservedCopy);
    SetFloppyReservation(1, kFloppyReservedFormat);
    EXPECT_EQ(T(761), BusyText(a));
    EXPECT_EQ(T(763), BusyText(b));
    EXPECT_EQ("(none)", BusyText(c));
    EXPECT_EQ("(none)", BusyText(substA));
    EXPECT_EQ("(none)", BusyText(image));
    for (MemoryFileSystem* fileSystem : {a, b, c, substA, image}) fileSystem->Release(0);
}

TEST_F(FloppyTest, FailedDeviceAccessClearsTheReservationAndReopensTheWindows) {
    SortedVector windows;
    // The entries are plain window numbers stored as pointers, so the vector must not try to free
    // them.
    windows.Init(kVectorNotOwning);
    windows.Append(reinterpret_cast<void*>(INT_PTR{3}));
    windows.Append(reinterpret_cast<void*>(INT_PTR{12}));
    hooks_.openAnswer = 0;
    // The open fails after the reservation was made, so it has to be undone: the state is cleared
    // and each window in the vector is restored under text 765 and its number.
    EXPECT_EQ(T(766) + "A:" + T(771), Reserve(0, kFloppyReservedFormat, &windows));
    EXPECT_EQ(kFloppyNotReserved, GetFloppyReservation(0));
    EXPECT_EQ((std::vector<std::string>{T(765) + "3", T(765) + "12"}), hooks_.restored);
    // Restored windows leave the vector, so a later release cannot open them twice.
    EXPECT_EQ(0, windows.Count());

    hooks_.openAnswer = 1;
    hooks_.lockAnswer = 0;
    EXPECT_EQ(T(766) + "B:" + T(769), Reserve(1, kFloppyReservedCopy, &windows));
    EXPECT_EQ(kFloppyNotReserved, GetFloppyReservation(1));
    // Only the second attempt got as far as an open device, so only that one is closed; the first
    // failed in the open itself.
    EXPECT_EQ(1, hooks_.closes);
    // The vector is a local, but its array is freed by an explicit call.
    windows.FreeArray();
}

TEST_F(FloppyTest, ReservingAnOpenDriveInvalidatesItAndReleasingGivesItBack) {
    MemoryFileSystem* a = MemoryFileSystem::Create("A:", 1, true);
    SortedVector windows;
    windows.Init(kVectorNotOwning);
    EXPECT_EQ("(reserved)", Reserve(0, kFloppyReservedCopy, &windows));
    EXPECT_EQ(kFloppyReservedCopy, GetFloppyReservation(0));
    int invalidated = a->CallCount(MemOp::InvalidateVolumeInfo);
    // At least one invalidation while reserving; the exact number is kept so that the release can
    // be compared with it.
    EXPECT_GE(invalidated, 1);
    // The reservation works on the open drive with a reference and a lock of its own, and both
    // must be gone again when it returns.
    EXPECT_EQ(1, a->GetReferenceCount());
    EXPECT_FALSE(a->IsLocked());

    // Added by hand as a window to be reopened, since the reservation found none to close.
    windows.Append(reinterpret_cast<void*>(INT_PTR{7}));
    ReleaseFloppyDrive(0, &windows);
    EXPECT_EQ(kFloppyNotReserved, GetFloppyReservation(0));
    EXPECT_EQ(1, hooks_.unlocks);
    EXPECT_EQ(1, hooks_.closes);
    EXPECT_EQ(std::vector<std::string>{T(765) + "7"}, hooks_.restored);
    EXPECT_EQ(0, windows.Count());
    // Whoever held the floppy may have changed its contents, so the release invalidates the volume
    // information once more.
    EXPECT_EQ(invalidated + 1, a->CallCount(MemOp::InvalidateVolumeInfo));
    EXPECT_EQ(1, a->GetReferenceCount());
    a->Release(0);
}

// A floppy drive whose windows take a while to close.
class SlowClosingDrive : public MemoryFileSystem {
public:
    SlowClosingDrive() : MemoryFileSystem("A:") { RegisterFileSystem(this); }
    // The reservation is set only after 20 yields. That leaves a gap in which the drive is being
    // reserved but its state does not say so, and a second request can arrive. The null result
    // means that nothing went wrong.
    RcString* ReleaseSubtree(const FileNameString&, SortedVector*, int floppyReservation) override {
        ++releases;
        for (int i = 0; i < 20; ++i) YieldTask();
        SetFloppyReservation(0, floppyReservation);
        return nullptr;
    }
    int releases = 0;
};

struct ReserveAttempt {
    explicit ReserveAttempt(int32_t reservationKind) : kind(reservationKind) {}
    int32_t kind;
    std::string message;
    bool done = false;

    // The argument must outlive the task. The done flag is written last, so a test that sees it
    // can read the message.
    static void Task(void* argument) {
        ReserveAttempt* attempt = static_cast<ReserveAttempt*>(argument);
        RcString* message = ReserveFloppyDrive(0, nullptr, attempt->kind);
        attempt->message = message ? Str(*message) : "(reserved)";
        DeleteString(message);
        attempt->done = true;
    }
};

TEST_F(FloppyTest, AReservationAskedWhileAnotherClosesTheWindowsIsRefused) {
    SlowClosingDrive* a = new SlowClosingDrive;
    ReserveAttempt format(kFloppyReservedFormat);
    CreateTask(ReserveAttempt::Task, &format, kTaskOrdinary);
    // Waits until the first request is inside the slow closing, where the other request has to
    // meet it.
    ASSERT_TRUE(RunUntil([&] { return a->releases == 1; }));
    // Refused although the reservation is not stored yet, so the request in progress must itself
    // count as one.
    EXPECT_EQ(T(766) + "A:" + T(768), Reserve(0, kFloppyReservedCopy));
    ASSERT_TRUE(RunUntil([&] { return format.done; }));
    EXPECT_EQ("(reserved)", format.message);
    EXPECT_EQ(kFloppyReservedFormat, GetFloppyReservation(0));
    // The refused request neither closed windows again nor opened the device; the single open
    // belongs to the format.
    EXPECT_EQ(1, a->releases);
    EXPECT_EQ(1, hooks_.opens);
    EXPECT_EQ(1, a->GetReferenceCount());
    a->Release(0);
}

class LabelTest : public DriveTableTest {
protected:
    void SetUp() override {
        DriveTableTest::SetUp();
        drive_ = MemoryFileSystem::Create("Q:", 1, true);
        drive_->SetVolumeLabel(Text("OLD"));
        // Setting the first label counts as a call too, so the counters start again from zero for
        // the test itself.
        drive_->ResetCounters();
    }
    void TearDown() override {
        // Checked after every label test, so an early exit that keeps a reference or a lock fails
        // whichever path was taken.
        EXPECT_EQ(1, drive_->GetReferenceCount());
        EXPECT_FALSE(drive_->IsLocked());
        drive_->Release(0);
        DriveTableTest::TearDown();
    }

    // The string passes to the hook log, and from there to the code that opens the dialog.
    void Answer(const char* text) { hooks_.dialogAnswer = NewStringFromCStr(text); }

    std::string Label() {
        RcString label = drive_->GetVolumeLabel();
        std::string text = Str(label);
        label.Release();
        return text;
    }

    MemoryFileSystem* drive_ = nullptr;
};

TEST_F(LabelTest, ConfirmedLabelIsSetAndTheVolumeInformationRenewed) {
    Answer("NEW LABEL");
    ChangeVolumeLabel(Text("Q:"), nullptr);
    // The dialog opens with the present label, so confirming it unchanged would keep the name.
    EXPECT_EQ("OLD", hooks_.dialogInitial);
    EXPECT_EQ("NEW LABEL", Label());
    EXPECT_EQ(1, drive_->CallCount(MemOp::SetVolumeLabel));
    EXPECT_EQ(1, drive_->CallCount(MemOp::InvalidateVolumeInfo));
}

TEST_F(LabelTest, CancelledOrTooLongLabelsChangeNothing) {
    ChangeVolumeLabel(Text("Q:"), nullptr);  // the default answer: cancel
    // This is 12 characters long, one more than the 11 a FAT volume label can hold.
    Answer("TWELVE CHARS");
    ChangeVolumeLabel(Text("Q:"), nullptr);
    // Both dialogs were shown, so the refusal of the long label comes after the input and before
    // the drive is called.
    EXPECT_EQ(2, hooks_.dialogCalls);
    EXPECT_EQ(0, drive_->CallCount(MemOp::SetVolumeLabel));
    EXPECT_EQ("OLD", Label());
}

TEST_F(LabelTest, RemovingALabelIsAskedFirst) {
    Questions().Expect(QuestionKind::Confirm, 754, IDNO);
    // An empty answer is not a cancelled dialog: it asks for the label to be removed, and that
    // needs a confirmation.
    Answer("");
    ChangeVolumeLabel(Text("Q:"), nullptr);
    EXPECT_EQ("OLD", Label());
    Questions().Expect(QuestionKind::Confirm, 754, IDYES);
    Answer("");
    ChangeVolumeLabel(Text("Q:"), nullptr);
    EXPECT_EQ("", Label());
    ASSERT_EQ(2u, Questions().Recorded().size());
    // The question names the drive between texts 754 and 128, so the user sees which label is
    // about to go.
    EXPECT_EQ(T(754) + "Q:" + T(128), Questions().Recorded()[1].text);
}

TEST_F(LabelTest, FailuresAreReportedWithTheRoot) {
    drive_->FailNext(MemOp::GetVolumeLabel);
    Questions().ExpectText(QuestionKind::Message, (T(755) + "Q:" + T(95)).c_str(), IDOK);
    ChangeVolumeLabel(Text("Q:"), nullptr);
    // If the old label cannot be read there is nothing to offer for editing, so the dialog is not
    // opened at all.
    EXPECT_EQ(0, hooks_.dialogCalls);

    drive_->FailNext(MemOp::SetVolumeLabel);
    Questions().ExpectText(QuestionKind::Message, (T(755) + "Q:" + T(95)).c_str(), IDOK);
    Answer("NEW");
    ChangeVolumeLabel(Text("Q:"), nullptr);
    // A failed change reports the same message as a failed read, and the old label stays.
    EXPECT_EQ("OLD", Label());
}

TEST_F(DriveTableTest, ALabelOfAMissingDriveIsRefusedWithOneMessage) {
    Questions().ExpectText(QuestionKind::Message, (T(766) + "R:" + T(791)).c_str(), IDOK);
    ChangeVolumeLabel(Text("R:"), nullptr);
    EXPECT_EQ(1u, Questions().Recorded().size());
    EXPECT_EQ(0, hooks_.dialogCalls);
    // The message is the whole report; the task's error must be cleared, or a later operation
    // could take it for its own.
    EXPECT_EQ(kErrNone, TakeTaskError(0));
}

TEST_F(DriveTableTest, LabelOfAReservedDriveIsNotTouched) {
    MemoryFileSystem* a = MemoryFileSystem::Create("A:", 1, true);
    SetFloppyReservation(0, kFloppyReservedFormat);
    Questions().ExpectText(QuestionKind::Message, T(760).c_str(), IDOK);
    ChangeVolumeLabel(Text("A:"), nullptr);
    EXPECT_EQ(0, hooks_.dialogCalls);
    // The reservation is checked before the label is read, so a drive being formatted or copied
    // sees no call.
    EXPECT_EQ(0, a->CallCount(MemOp::GetVolumeLabel));
    SetFloppyReservation(0, kFloppyNotReserved);
    a->Release(0);
}

TEST_F(DriveTableTest, DefaultDriveRootPrefersWatchedDrivesThenTheDefaultText) {
    // No drive is listed yet, so the answer is the default text 618.
    EXPECT_EQ(T(618), [] {
        RcString root = GetDefaultDriveRoot();
        std::string text = Str(root);
        root.Release();
        return text;
    }());
    auto root = [] {
        RcString text = GetDefaultDriveRoot();
        std::string result = Str(text);
        text.Release();
        return result;
    };
    MemoryFileSystem* m = MemoryFileSystem::Create("M:");
    AddDriveFileSystem(m);
    EXPECT_EQ("M:", root());
    MemoryFileSystem* c = MemoryFileSystem::Create("C:");
    AddDriveFileSystem(c);
    // C: wins over M: although it was added later, so the order of adding does not decide.
    EXPECT_EQ("C:", root());
    MemoryFileSystem* p = MemoryFileSystem::Create("P:");
    // Listing policy 3 is what puts P: ahead of C: in the check below, in spite of its later
    // letter.
    p->SetListingPolicy(3);
    AddDriveFileSystem(p);
    EXPECT_EQ("P:", root());
    // The list took over each creation reference, so removing the drives is enough and no separate
    // release follows.
    for (MemoryFileSystem* fileSystem : {m, c, p}) RemoveDriveFileSystem(fileSystem);
}

}  // namespace
