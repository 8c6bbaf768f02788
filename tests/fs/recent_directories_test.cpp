// Recent directories: the pushes on a steppable clock, the latest directory
// of a drive, the registry round trip, and the two drive menus built as text
// and decoded without showing them.
#include "fs/recent_directories.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/config_upcalls.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

// A static member must be defined in a namespace that encloses its class, so this stands outside
// the unnamed namespace below.
uint32_t FakeClock::now = 0;

namespace {

// Drives are numbered from A: as 0, so C: is 2, Q: is 16, W: is 22 and Z: is 25. The same numbers
// are the bit positions in the drive masks of the menu tests.
constexpr int kC = 2;
constexpr int kW = 22;

// The caller owns the returned string and has to release it, or hand it to Str, which does so.
RcString Text(const char* text) {
    RcString s;
    s.InitCStr(text);
    return s;
}

// Uses up its argument: the string is released here, so a variable passed in needs a new value
// before it is used again.
std::string Str(RcString s) {
    std::string text = s.CStr();
    s.Release();
    return text;
}

// Slot 0 is the newest directory, so the expected lists in the tests read from newest to oldest.
std::vector<std::string> List(int drive) {
    std::vector<std::string> list;
    for (int slot = 0; slot < RecentDirectories::Count(drive); ++slot) {
        list.push_back(Str(RecentDirectories::Get(drive, slot)));
    }
    return list;
}

void SetList(int drive, const std::vector<std::string>& paths) {
    std::vector<RcString> texts;
    for (const std::string& p : paths) texts.push_back(Text(p.c_str()));
    RecentDirectories::Set(drive, texts.data(), static_cast<int>(texts.size()));
    // Releases only the references held here; the list goes on using its texts after this call.
    for (RcString& t : texts) t.Release();
}

// Same pattern as SetList, but for the configured directories, which are kept apart from the
// recent ones and are not changed by pushes.
void SetConfigured(int drive, const std::vector<std::string>& paths) {
    std::vector<RcString> texts;
    for (const std::string& p : paths) texts.push_back(Text(p.c_str()));
    RecentDirectories::SetConfigured(drive, texts.data(), static_cast<int>(texts.size()));
    for (RcString& t : texts) t.Release();
}

void Push(const char* path) {
    RcString p = Text(path);
    RecentDirectories::Push(p);
    p.Release();
}

class RecentDirectoriesTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // The clock goes in before the lists are reset. The tests then step it by hand, so whether
        // two pushes count as quick does not depend on the speed of the machine.
        FakeClock::Install(1000000);
        RecentDirectories::Reset();
        ResetDriveMenuServices();
        // Some tests switch a bit in this setting, which the whole process shares, so its old
        // value is put back in TearDown.
        savedWord8_ = g_NumericSettings[8];
    }
    void TearDown() override {
        g_NumericSettings[8] = savedWord8_;
        ResetDriveMenuServices();
        RecentDirectories::Free();
        TaskSystemTest::TearDown();
    }
    // In these tests 4000 ms between two pushes still counts as quick and 6000 ms does not, so a
    // change to the limit must stay between the two or adapt the tests.
    void Advance(uint32_t ms) { FakeClock::now += ms; }

    int32_t savedWord8_ = 0;
};

TEST_F(RecentDirectoriesTest, EveryDriveStartsWithItsRootOnly) {
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:"}));
    EXPECT_EQ(List(25), std::vector<std::string>({"Z:"}));
    EXPECT_EQ(RecentDirectories::ConfiguredCount(kC), 0);
}

TEST_F(RecentDirectoriesTest, QuickStepIntoTheNewestDirectoryReplacesIt) {
    Push("C:\\A");
    // Within the quick span a step down counts as passing through: C:\A is replaced by C:\A\B,
    // while the root, which was not the newest entry, stays.
    Advance(4000);
    Push("C:\\A\\B");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\A\\B", "C:"}));
}

TEST_F(RecentDirectoriesTest, QuickStepOutOfTheNewestDirectoryReplacesIt) {
    Push("C:\\A\\B");
    // The same holds on the way up, so it does not matter which of the two paths contains the
    // other.
    Advance(100);
    Push("C:\\A");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\A", "C:"}));
}

TEST_F(RecentDirectoriesTest, SlowStepKeepsBothDirectories) {
    Push("C:\\A");
    Advance(6000);
    Push("C:\\A\\B");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\A\\B", "C:\\A", "C:"}));
}

TEST_F(RecentDirectoriesTest, QuickStepToAnUnrelatedDirectoryKeepsBoth) {
    Push("C:\\A");
    Advance(10);
    Push("C:\\AB");  // a prefix of the text, but not of the path
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\AB", "C:\\A", "C:"}));
}

TEST_F(RecentDirectoriesTest, ListedPathMovesToTheFrontWithoutDuplicate) {
    SetList(kC, {"C:\\X", "C:\\Y", "C:\\Z", "C:\\W"});
    Advance(6000);
    // The comparison ignores case, yet the entry takes the spelling of the latest push. It leaves
    // its old slot, so the list still has four entries.
    Push("c:\\z");
    EXPECT_EQ(List(kC), std::vector<std::string>({"c:\\z", "C:\\X", "C:\\Y", "C:\\W"}));
}

TEST_F(RecentDirectoriesTest, PushOfAListedPathIsNeverReplacedByTheNextPush) {
    SetList(kC, {"C:\\X", "C:\\A"});
    // The wait makes the first push a slow one, so that only the second push is under test.
    Advance(6000);
    Push("C:\\A");
    Advance(10);
    // A quick step down would normally replace the newest entry. C:\A was already in the list
    // before it was pushed again, so it stays as second.
    Push("C:\\A\\B");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\A\\B", "C:\\A", "C:\\X"}));
}

TEST_F(RecentDirectoriesTest, QuickPushOfTheNewestItselfLosesNothing) {
    SetList(kC, {"C:\\A", "C:\\B", "C:\\C"});
    Push("C:\\D");  // makes the next push quick
    Advance(10);
    // A path equal to the newest must not be taken for a step into or out of it, or an entry would
    // be lost; the four entries stay as they are.
    Push("C:\\D");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\D", "C:\\A", "C:\\B", "C:\\C"}));
}

TEST_F(RecentDirectoriesTest, ListKeepsTheTenNewest) {
    // Twelve pushes on top of the root make thirteen candidates for ten places: the root, D0 and
    // D1 fall off the end and D2 is the oldest left.
    for (int i = 0; i < 12; ++i) {
        Advance(6000);
        Push(("C:\\D" + std::to_string(i)).c_str());
    }
    std::vector<std::string> list = List(kC);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "C:\\D11");
    EXPECT_EQ(list.back(), "C:\\D2");
}

TEST_F(RecentDirectoriesTest, PathInsideContainersCountsAsTheDirectoryOfTheOutermostOne) {
    // Everything from the outermost container on is cut off: the first path counts as C:\x and the
    // second as C:. The root was already listed, so it moves to the front instead of appearing
    // twice.
    Push("C:\\x\\a.zip:\\in\\b.tar:\\y");
    Advance(6000);
    Push("C:\\top.zip:\\deep");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:", "C:\\x"}));
}

TEST_F(RecentDirectoriesTest, PathsWithoutDriveAreIgnored) {
    // None of the three begins with a drive letter and a colon: an empty text, a network path and
    // a digit in place of the letter.
    Push("");
    Push("\\\\server\\share");
    Push("1:\\x");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:"}));
}

TEST_F(RecentDirectoriesTest, PushesKeepEachDriveApart) {
    Push("C:\\A");
    Advance(6000);
    Push("W:\\B");
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\A", "C:"}));
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:\\B", "W:"}));
}

// A scratch tree on the build drive for the existence checks.
class LatestDirectoryTest : public RecentDirectoriesTest {
protected:
    void SetUp() override {
        RecentDirectoriesTest::SetUp();
        CreateDirectoryA("W:\\test-scratch", nullptr);
        CreateDirectoryA(kBase, nullptr);
        CreateDirectoryA(kKept, nullptr);
        // Without this bit GetLatest returns its argument and never looks at the list. The base
        // fixture has saved the setting and restores it.
        g_NumericSettings[8] |= kOpenAtLatestDirectoryBit;
    }
    void TearDown() override {
        // The inner directory goes first, since a directory that is not empty cannot be removed.
        RemoveDirectoryA(kKept);
        RemoveDirectoryA(kBase);
        RecentDirectoriesTest::TearDown();
    }
    static constexpr const char* kBase = "W:\\test-scratch\\recent";
    static constexpr const char* kKept = "W:\\test-scratch\\recent\\kept";
};

TEST_F(LatestDirectoryTest, DeletedNewestEntryGivesItsNearestExistingParentAndIsDropped) {
    SetList(kW, {"W:\\test-scratch\\recent\\gone\\deeper", "W:\\test-scratch\\recent\\kept", "W:"});
    // Neither "deeper" nor "gone" exists, so the search climbs to "recent". That parent is only
    // returned: it is not written into the list, and the next entry becomes the newest.
    EXPECT_EQ(Str(RecentDirectories::GetLatest(Text("W:"))), "W:\\test-scratch\\recent");
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:\\test-scratch\\recent\\kept", "W:"}));
}

TEST_F(LatestDirectoryTest, APushWhileTheNewestEntryIsCheckedKeepsThePushedEntry) {
    SetList(kW, {"W:\\test-scratch\\recent\\gone\\deeper", "W:"});
    // A lambda passed as a plain function pointer cannot capture, so the flag is static. It is
    // cleared separately because the initialization of a static runs just once, even if the test
    // is repeated.
    static bool s_Pushed;
    s_Pushed = false;
    CreateTask(
        [](void*) {
            Push(kKept);
            s_Pushed = true;
        },
        nullptr, kTaskOrdinary);
    RcString drive = Text("W:");
    // The slice is used up: the other task pushes at the look-up's first
    // switch point.
    FakeClock::now += 1000;
    RcString latest = RecentDirectories::GetLatest(drive);
    // Proves that the other task really ran during the look-up; without that, the checks below
    // would not test the overlap.
    ASSERT_TRUE(s_Pushed);
    EXPECT_EQ(Str(latest), "W:\\test-scratch\\recent");
    drive.Release();
    // The pushed entry now sits in slot 0, where the vanished one was. The vanished one must be
    // dropped by what it is and not by its old slot, or the new entry would be lost.
    EXPECT_EQ(List(kW), std::vector<std::string>({kKept, "W:"}));
}

TEST_F(LatestDirectoryTest, ExistingNewestEntryIsGivenAndKept) {
    SetList(kW, {kKept, "W:"});
    EXPECT_EQ(Str(RecentDirectories::GetLatest(Text("W:"))), kKept);
    EXPECT_EQ(List(kW).size(), 2u);
}

TEST_F(LatestDirectoryTest, WithoutTheSettingThePathItselfIsGiven) {
    // With the bit cleared the list is ignored, although its newest entry exists on disk.
    g_NumericSettings[8] &= ~kOpenAtLatestDirectoryBit;
    SetList(kW, {kKept, "W:"});
    EXPECT_EQ(Str(RecentDirectories::GetLatest(Text("W:"))), "W:");
}

TEST_F(LatestDirectoryTest, DriveThatDoesNotAnswerKeepsItsEntry) {
    // Q: is not mapped in the test prefix: nothing is known about the entry.
    SetList(16, {"Q:\\data\\x"});
    // The answer is the root, but the entry stays, since a drive that is not there does not prove
    // that the directory was deleted.
    EXPECT_EQ(Str(RecentDirectories::GetLatest(Text("Q:"))), "Q:");
    EXPECT_EQ(List(16), std::vector<std::string>({"Q:\\data\\x"}));
}

// Registry lists below a scratch key of their own.
class RecentRegistryTest : public RecentDirectoriesTest {
protected:
    void SetUp() override {
        RecentDirectoriesTest::SetUp();
        // The process id keeps test runs at the same time apart. Ids are used again, so a key left
        // by an earlier run is deleted before the new one is made.
        scratch_ = "Software\\VelwinTests\\recent-" + std::to_string(GetCurrentProcessId());
        RcString path = Text(scratch_.c_str());
        RegDeleteKeyTree(HKEY_CURRENT_USER, path);
        RegCreateKeyPath(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &root_);
        path.Release();
    }
    void TearDown() override {
        // The handle is closed before the tree it refers to is deleted. It is still null if SetUp
        // could not create the key.
        if (root_) RegCloseKey(root_);
        RcString path = Text(scratch_.c_str());
        RegDeleteKeyTree(HKEY_CURRENT_USER, path);
        path.Release();
        // One test below calls through these global hooks, so they are put back for the tests that
        // follow.
        ResetConfigUpcalls();
        RecentDirectoriesTest::TearDown();
    }

    // The key is relative to the scratch root and need not exist yet: tests write values below
    // keys that nothing has created before.
    void SetValue(const std::string& key, const char* name, const char* value) {
        RcString k = Text(key.c_str());
        RcString v = Text(value);
        RegSetString(root_, k, v, name, kRegKindString);
        k.Release();
        v.Release();
    }
    bool HasKey(const std::string& key) {
        RcString k = Text(key.c_str());
        HKEY opened = nullptr;
        // Nonzero means success here, the reverse of the Windows registry functions, which return
        // zero for it.
        const bool found = RegOpenKeyPath(root_, k, KEY_READ, &opened) != 0;
        if (opened) RegCloseKey(opened);
        k.Release();
        return found;
    }
    std::string Value(const std::string& key, const char* name) {
        RcString k = Text(key.c_str());
        RcString v = Text("");
        RegQueryString(root_, k, &v, name, nullptr);
        k.Release();
        return Str(v);
    }

    std::string CurrentKey() { return GetText(kTextRecentDirectoriesKey).CStr(); }
    std::string OldKey() { return GetText(kTextOldRecentDirectoriesKey).CStr(); }

    std::string scratch_;
    HKEY root_ = nullptr;
};

TEST_F(RecentRegistryTest, SavedListsComeBackAtTheNextStart) {
    // The text holds bytes outside ASCII to show that they survive the registry. The 't' ends the
    // hex escape before it because it is no hex digit.
    SetList(kC, {"C:\\Work Dir\\\xE9t\xE9", "C:", "C:\\B"});
    SetList(kW, {"W:\\x"});
    SaveRecentDirectoriesTo(root_);
    // Values are numbered by slot and hold the path without its drive, which the key name already
    // gives. The root therefore becomes an empty value.
    EXPECT_EQ(Value(CurrentKey() + "\\C:", "0"), "\\Work Dir\\\xE9t\xE9");
    EXPECT_EQ(Value(CurrentKey() + "\\C:", "1"), "");
    EXPECT_FALSE(HasKey(CurrentKey() + "\\D:"));  // only its root: nothing to keep

    RecentDirectories::Reset();
    LoadRecentDirectoriesFrom(root_);
    // The root comes back between its neighbours, so an empty value counts as an entry and does
    // not end the reading.
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\Work Dir\\\xE9t\xE9", "C:", "C:\\B"}));
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:\\x"}));
    EXPECT_EQ(List(3), std::vector<std::string>({"D:"}));
}

TEST_F(RecentRegistryTest, ShorterListReplacesTheValuesOfALongerOne) {
    SetList(kC, {"C:\\1", "C:\\2", "C:\\3"});
    SaveRecentDirectoriesTo(root_);
    SetList(kC, {"C:\\1"});
    SetList(kW, {"W:"});
    // The first save wrote values 0 to 2 and this one has only value 0. Had 1 and 2 been left in
    // place, the load below would bring C:\2 and C:\3 back.
    SaveRecentDirectoriesTo(root_);
    RecentDirectories::Reset();
    LoadRecentDirectoriesFrom(root_);
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\1"}));
    // A list with nothing but the root is the starting state, so saving it removes the drive's key
    // instead of writing an empty value.
    SetList(kC, {"C:"});
    SaveRecentDirectoriesTo(root_);
    EXPECT_FALSE(HasKey(CurrentKey() + "\\C:"));
}

TEST_F(RecentRegistryTest, ReadingADriveStopsAtAMissingOrInvalidValue) {
    const std::string c = CurrentKey() + "\\C:";
    SetValue(c, "0", "\\a");
    // The reading ends here, so the valid value 2 after it is not taken either.
    SetValue(c, "1", "\\b|c");  // '|' is no name character
    SetValue(c, "2", "\\d");
    const std::string w = CurrentKey() + "\\W:";
    SetValue(w, "0", "\\a");
    // Value 1 is missing, and the gap ends the list just as an invalid value does.
    SetValue(w, "2", "\\c");
    SetValue(CurrentKey() + "\\1:", "0", "\\digit");  // not a letter
    SetValue(CurrentKey() + "\\CC:", "0", "\\long");  // not a drive
    LoadRecentDirectoriesFrom(root_);
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\a"}));
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:\\a"}));
}

TEST_F(RecentRegistryTest, OlderKeyGivesTheNewestDirectoryWhenTheCurrentOneIsMissing) {
    // The older layout has one value per drive, named after the drive. The path may be stored with
    // its drive, as here, or without it, as for W:; the invalid one for D: leaves that drive with
    // its root.
    SetValue(OldKey(), "C:", "C:\\Old");
    SetValue(OldKey(), "W:", "\\below");
    SetValue(OldKey(), "D:", "D:\\bad|name");
    LoadRecentDirectoriesFrom(root_);
    EXPECT_EQ(List(kC), std::vector<std::string>({"C:\\Old"}));
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:\\below"}));
    EXPECT_EQ(List(3), std::vector<std::string>({"D:"}));
}

TEST_F(RecentRegistryTest, SaveDeletesTheOldKey) {
    const std::string old = std::string(GetText(kTextProductKey).CStr()) + "\\" +
                            GetText(kTextOldRecentDirectoriesName).CStr();
    SetValue(old, "C:", "C:\\Old");
    // Once a save is done the old key must be gone, or a later start without a current key would
    // read outdated directories from it.
    SaveRecentDirectoriesTo(root_);
    EXPECT_FALSE(HasKey(old));
}

TEST_F(RecentRegistryTest, ConfigurationReadsAndWritesTheConfiguredDirectoriesHere) {
    LoadRecentDirectoriesFrom(root_);
    RcString paths[2] = {Text("C:\\Cfg1"), Text("C:\\Cfg2")};
    g_ConfigUpcalls.storeDriveDirectories(kC, paths, 2);
    paths[0].Release();
    paths[1].Release();
    EXPECT_EQ(RecentDirectories::ConfiguredCount(kC), 2);
    RcString read = Text("");
    // The index counts from 0, so 1 is the second directory, and 2 is past the end and reports
    // failure with 0.
    EXPECT_EQ(g_ConfigUpcalls.readDriveDirectory(kC, 1, &read), 1);
    EXPECT_EQ(Str(read), "C:\\Cfg2");
    // Str has released the previous text, so the variable gets a fresh one before its address is
    // passed again.
    read = Text("");
    EXPECT_EQ(g_ConfigUpcalls.readDriveDirectory(kC, 2, &read), 0);
    read.Release();
}

// The menus, with a scripted popup in place of the real one.
struct PopupScript {
    // The members are static because Track, CommandMenu and Run are called without an object, so
    // answers and records have to be reachable without one.
    static int answer;
    static std::string shown;
    static std::vector<std::pair<int, std::string>> commands;
    static int Track(const RcString& lines, int) {
        shown = lines.CStr();
        return answer;
    }
    static RcString CommandMenu(const RcString& root) {
        // Imitates the menu text of one command: an icon prefix, the caption, a line end and an
        // empty line to close the entry. The tests find this text again inside the menus they
        // compare.
        return Text(("\r00002329Eject " + std::string(root.CStr()) + "\n\n").c_str());
    }
    static void Run(int index, const RcString& root) { commands.push_back({index, root.CStr()}); }
    static void Install(int choice) {
        // Records from an earlier installation are cleared here. The hooks stay in place until the
        // fixture resets the menu services.
        answer = choice;
        shown.clear();
        commands.clear();
        g_DriveMenuServices.trackTextPopupMenu = Track;
        g_DriveMenuServices.buildDriveCommandMenu = CommandMenu;
        g_DriveMenuServices.runDriveCommand = Run;
    }
};
int PopupScript::answer = -1;
std::string PopupScript::shown;
std::vector<std::pair<int, std::string>> PopupScript::commands;

std::string Icon(int32_t id) { return Str(MenuIconPrefix(id)); }
std::string DriveIcon(int drive) { return Icon(GetDriveIconId(drive)); }

class DriveMenuTest : public RecentDirectoriesTest {};

TEST_F(DriveMenuTest, IconPrefixIsCharacter13AndEightHexDigits) {
    // The number is written in upper-case hex and padded to eight digits: 9001 is 0x2329 and gives
    // 00002329.
    EXPECT_EQ(Icon(9001), "\r00002329");
    EXPECT_EQ(Icon(0x1ABCDEF0), "\r1ABCDEF0");
}

TEST_F(DriveMenuTest, DriveMenuHasOneLinePerDriveOfTheMask) {
    // Q: and R: are not present in the test prefix: they show as "X:".
    const uint32_t mask = (1u << 16) | (1u << 17);
    EXPECT_EQ(Str(BuildDriveMenuText(mask)),
              DriveIcon(16) + "\bQ:\n\n" + DriveIcon(17) + "\bR:\n\n");
}

// A drive whose file system has a display name of its own: the kind
// character before it is not shown.
class NamedDrive : public MemoryFileSystem {
public:
    NamedDrive() : MemoryFileSystem("Q:", 1) {}
    // The hex escape ends before 'Q', which is no hex digit, so the kind character is a single
    // byte in front of the name.
    RcString GetDisplayName() override { return Text("\x15Q: [DATA] 12 MB"); }
};

TEST_F(DriveMenuTest, DriveLinesShowTheDisplayNameWithoutItsKindCharacter) {
    // Made with new and never deleted here: Release at the end gives the object up, after the
    // drive has been taken off the list of present ones.
    NamedDrive* drive = new NamedDrive;
    RegisterFileSystem(drive);
    AddPresentDrive(16);
    const uint32_t mask = 1u << 16;
    EXPECT_EQ(Str(BuildDriveMenuText(mask)), DriveIcon(16) + "\bQ: [DATA] 12 MB\n\n");
    RecentMenuLayout layout;
    // A second drive is added to the mask because a menu for a single drive leaves out the drive
    // line that is checked here.
    const std::string text = Str(BuildRecentDirectoryMenuText(mask | (1u << 17), &layout));
    const std::string head = DriveIcon(16) + "\bQ: [DATA] 12 MB\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    RemovePresentDrive(16);
    drive->Release(0);
}

TEST_F(DriveMenuTest, DriveMenuAnswerNamesTheDriveAtThatLine) {
    const uint32_t mask = (1u << kC) | (1u << 4) | (1u << kW);
    const int expected[] = {kC, 4, kW, -1};
    for (int answer = 0; answer < 4; ++answer) {
        EXPECT_EQ(DecodeDriveMenuAnswer(mask, answer), expected[answer]) << answer;
    }
    EXPECT_EQ(DecodeDriveMenuAnswer(mask, -1), -1);
}

TEST_F(DriveMenuTest, ChosenDriveOpensAtItsLatestDirectory) {
    // With the setting off the chosen drive comes back as its root, so the result does not depend
    // on what is on the disk.
    g_NumericSettings[8] &= ~kOpenAtLatestDirectoryBit;
    PopupScript::Install(1);
    EXPECT_EQ(Str(ChooseDriveFromMenu((1u << kC) | (1u << 4))), "E:");
    EXPECT_FALSE(PopupScript::shown.empty());
}

TEST_F(DriveMenuTest, NothingChosenByDefaultGivesTheEmptyText) {
    // No popup script is installed here, so the services are as the fixture reset them.
    EXPECT_EQ(Str(ChooseDriveFromMenu(1u << kC)), "");
    EXPECT_EQ(Str(ChooseRecentDirectoryFromMenu(1u << kC)), "");
}

TEST_F(DriveMenuTest, RecentMenuListsRecentThenConfiguredDirectoriesPerDrive) {
    PopupScript::Install(-1);
    // Q:\Cfg is both recent and configured. It appears just once, among the configured lines,
    // which leaves two recent lines for this drive.
    SetList(16, {"Q:\\A", "Q:", "Q:\\Cfg"});
    SetConfigured(16, {"Q:\\Cfg"});
    RecentMenuLayout layout;
    const std::string text = Str(BuildRecentDirectoryMenuText((1u << 16) | (1u << 17), &layout));
    const std::string folder = Icon(kFolderIconId);
    // The character written as \013 stands before the first configured line only; R:, which has no
    // configured directories, goes without it.
    const std::string q = DriveIcon(16) + "\bQ:\n" + folder + "\bCommands\n" + "\r00002329Eject Q:\n\n" + "\n" +
                          folder + "Q:\\A\n\n" + DriveIcon(16) + "Q:\n\n" + "\013" + folder + "Q:\\Cfg\n\n" + "\n";
    const std::string r = DriveIcon(17) + "\bR:\n" + folder + "\bCommands\n" + "\r00002329Eject R:\n\n" + "\n" +
                          DriveIcon(17) + "R:\n\n" + "\n";
    EXPECT_EQ(text, q + r);
    ASSERT_EQ(layout.partCount, 2);
    EXPECT_EQ(layout.singleDrive, 0);
    EXPECT_EQ(layout.parts[0].recentCount, 2);
    // The layout remembers which list slot each line came from, because leaving out duplicates can
    // make line and slot numbers differ.
    EXPECT_EQ(layout.parts[0].recentSlots[1], 1);
    EXPECT_EQ(layout.parts[0].configuredCount, 1);
}

TEST_F(DriveMenuTest, RecentLinesLeaveRoomForTheConfiguredOnes) {
    std::vector<std::string> recent;
    std::vector<std::string> configured;
    for (int i = 0; i < 10; ++i) recent.push_back("Q:\\R" + std::to_string(i));
    for (int i = 0; i < 4; ++i) configured.push_back("Q:\\C" + std::to_string(i));
    SetList(16, recent);
    SetConfigured(16, configured);
    RecentMenuLayout layout;
    Str(BuildRecentDirectoryMenuText(1u << 16, &layout));
    // All four configured directories are kept and the recent ones are cut from ten to six, so
    // that the two groups together have ten lines.
    EXPECT_EQ(layout.parts[0].recentCount, 6);
    EXPECT_EQ(layout.parts[0].configuredCount, 4);
}

struct AnswerCase {
    int answer;
    int32_t kind;
    int32_t drive;
    int32_t index;
};

// Taking the array by reference lets the compiler find its length, so the table is passed without
// a count.
template <size_t N>
void ExpectChoices(const RecentMenuLayout& layout, const AnswerCase (&cases)[N]) {
    for (const AnswerCase& c : cases) {
        RecentMenuChoice choice = DecodeRecentDirectoryMenuAnswer(layout, c.answer);
        EXPECT_EQ(choice.kind, c.kind) << c.answer;
        EXPECT_EQ(choice.drive, c.drive) << c.answer;
        EXPECT_EQ(choice.index, c.index) << c.answer;
    }
}

TEST_F(DriveMenuTest, RecentMenuAnswersOfTheFullMenu) {
    SetList(16, {"Q:\\A", "Q:", "Q:\\Cfg"});
    SetConfigured(16, {"Q:\\Cfg"});
    RecentMenuLayout layout;
    Str(BuildRecentDirectoryMenuText((1u << 16) | (1u << 17), &layout));
    const AnswerCase cases[] = {
        {-1, kRecentChoiceNone, -1, -1},
        {0, kRecentChoiceNone, -1, -1},              // the drive line itself
        {100, kRecentChoiceNone, 16, -1},            // the commands line itself
        {10100, kRecentChoiceCommand, 16, 0},        // first drive command
        {20101, kRecentChoiceCommand, 17, 1},        // second command of R:
        {200, kRecentChoiceRecent, 16, 0},           // Q:\A
        {300, kRecentChoiceRecent, 16, 1},           // Q:
        {400, kRecentChoiceConfigured, 16, 0},       // Q:\Cfg
        {500, kRecentChoiceNone, 16, -1},            // past the lines
        {201, kRecentChoiceRecent, 17, 0},           // R:
        {2, kRecentChoiceNone, -1, -1},              // no third drive
    };
    ExpectChoices(layout, cases);
}

TEST_F(DriveMenuTest, SingleDriveMenuShowsOnlyItsPartAndShiftsTheAnswers) {
    PopupScript::Install(-1);
    SetList(16, {"Q:\\A", "Q:"});
    RecentMenuLayout layout;
    const std::string text = Str(BuildRecentDirectoryMenuText(1u << 16, &layout));
    const std::string folder = Icon(kFolderIconId);
    EXPECT_EQ(text, folder + "\bCommands\n" + "\r00002329Eject Q:\n\n" + "\n" + folder + "Q:\\A\n\n" +
                        DriveIcon(16) + "Q:\n\n");
    EXPECT_EQ(layout.singleDrive, 1);
    // Without the drive level the positions move down by one: the last two digits are now the
    // line, with 0 for the commands, and the hundreds are the command. So 100 is the first command
    // and 1 the first directory. The drive is known from the start, so it is set even where
    // nothing was chosen.
    const AnswerCase cases[] = {
        {0, kRecentChoiceNone, 16, -1},
        {100, kRecentChoiceCommand, 16, 0},
        {1, kRecentChoiceRecent, 16, 0},
        {2, kRecentChoiceRecent, 16, 1},
        {3, kRecentChoiceNone, 16, -1},
    };
    ExpectChoices(layout, cases);
}

TEST_F(LatestDirectoryTest, ChosenRecentDirectoryThatVanishedGivesItsParentAndIsDropped) {
    SetList(kW, {"W:", "W:\\test-scratch\\recent\\gone", kKept});
    PopupScript::Install(2);  // single drive: line 2 is the second directory
    // The parent is returned in place of the vanished directory. Its slot alone is dropped, and
    // the other two entries keep their order.
    EXPECT_EQ(Str(ChooseRecentDirectoryFromMenu(1u << kW)), kBase);
    EXPECT_EQ(List(kW), std::vector<std::string>({"W:", kKept}));
}

TEST_F(LatestDirectoryTest, ChosenConfiguredDirectoryIsNeverDropped) {
    SetConfigured(kW, {"W:\\test-scratch\\recent\\gone"});
    PopupScript::Install(2);  // after the one recent line (W:)
    EXPECT_EQ(Str(ChooseRecentDirectoryFromMenu(1u << kW)), kBase);
    EXPECT_EQ(RecentDirectories::ConfiguredCount(kW), 1);
}

TEST_F(DriveMenuTest, ChosenDriveCommandRunsAndGivesTheEmptyText) {
    // The unit digit 1 picks the second drive of the mask, Q:, and 10100 picks the first entry
    // under its commands line, which reaches Run as index 0.
    PopupScript::Install(10100 + 1);  // first command of the second drive
    // The command has already run when this returns, so the caller gets the same empty text as
    // when nothing was chosen.
    EXPECT_EQ(Str(ChooseRecentDirectoryFromMenu((1u << kC) | (1u << 16))), "");
    ASSERT_EQ(PopupScript::commands.size(), 1u);
    EXPECT_EQ(PopupScript::commands[0].first, 0);
    EXPECT_EQ(PopupScript::commands[0].second, "Q:");
}

}  // namespace
