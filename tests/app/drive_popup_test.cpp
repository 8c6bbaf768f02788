// The drive popup: its entries for each kind of root, what each entry
// index carries out (the Commands handed to the runner, with the preset
// options by their text ids, and the tasks started), the popup of a drive
// letter through its recent-directory menu; the label and password checks
// of the two drive dialogs; the free-resources text of the Windows 95
// support library's stand-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/drives/archive_password_dialog.h"
#include "app/drives/drive_information.h"
#include "app/drives/drive_menus.h"
#include "app/drives/drive_popup.h"
#include "app/drives/volume_label_dialog.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"
#include "app/tray/taskbar_actions.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system_factory.h"
#include "fs/recent_directories.h"
#include "platform/velwin95.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"

namespace {

constexpr int kF = kTextFalseWord;
constexpr int kT = kTextTrueWord;
constexpr int kOwn = -1;  // the value the case gives

std::string T(int id) { return Str(GetText(id)); }

// What the popup handed on, one line each.
std::vector<std::string> g_Done;
// Filled afresh by each recorded Command, so it holds the options of the latest one only. Being
// maps, it and the wanted options compare without regard to the order of the pairs.
std::map<std::string, std::string> g_LastOptions;
// Bit mask of the drives the directory menu was asked about, bit 0 for A:, so D: alone gives 8.
uint32_t g_AskedDrives;
std::string g_ChosenDirectory;
// The index AnswerMenu gives back. SetUp puts -1 here, an index that carries nothing out.
int32_t g_MenuAnswer;
std::string g_MenuShown;

// Takes the place of the runner and owns the Command, hence the delete at the end. The line reads
// kind, path, mode, arguments, name, icon: extracting C:\A.ZIP: gives "3 C:\A.ZIP|-3||", then the
// text 468, then "|9004". The options go into g_LastOptions instead, as they would make the line
// unwieldy.
void RecordCommand(Command* command) {
    g_Done.push_back(std::to_string(command->kind) + " " + Str(command->path) + "|" + std::to_string(command->mode) +
                     "|" + Str(command->arguments) + "|" + Str(command->name) + "|" +
                     std::to_string(command->iconId));
    g_LastOptions.clear();
    for (int32_t i = 0; i < command->parameters.Count(); ++i) {
        const auto* pair = static_cast<const ConfigPair*>(command->parameters.GetAt(i));
        g_LastOptions[Str(pair->key)] = Str(pair->value);
    }
    delete command;
}

// Tells the tasks apart by their function address and runs none of them. A task takes over the
// path it is started with, so the recorder has to delete it in its place.
void RecordTask(void (*task)(void*), RcString* path) {
    const char* what = task == ShowDriveInformation ? "information" : task == OpenArchivePasswordTask ? "password"
                                                                                                      : "other";
    g_Done.push_back(std::string("task ") + what + " " + Str(*path));
    DeleteString(path);
}

int32_t AnswerMenu(const RcString& lines) {
    g_MenuShown = Str(lines);
    return g_MenuAnswer;
}

// An empty g_ChosenDirectory gives an empty text, which the popup takes as nothing chosen.
RcString ChooseDirectory(uint32_t drives) {
    g_AskedDrives = drives;
    RcString text;
    text.InitCStr(g_ChosenDirectory.c_str());
    return text;
}

// The suffix makes visible whether a path went through this lookup: opening C: yields C:\LATEST,
// while an archive root such as C:\A.ZIP: comes through unchanged.
RcString Latest(const RcString& drive) { return ConcatStrCStr(drive, "\\LATEST"); }

// Replaces all outward calls of the popup with the recorders above, so a choice ends as a line in
// g_Done rather than as a window or a running task.
class DrivePopupTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // The initializer goes by position, so the five functions must stand in the order of the
        // fields of the services.
        g_DrivePopupServices = {RecordCommand, RecordTask, AnswerMenu, ChooseDirectory, Latest};
        g_Done.clear();
        g_LastOptions.clear();
        g_AskedDrives = 0;
        g_ChosenDirectory.clear();
        g_MenuAnswer = -1;
        g_MenuShown.clear();
    }
    void TearDown() override {
        // The services are global; left in place, the recorders would also catch the popups of
        // later tests.
        ResetDrivePopupServices();
        TaskSystemTest::TearDown();
    }
};

// Builds the wanted text of one entry: icon prefix, text, then the end mark. The mark closes each
// entry, the last one too, so entries can simply be joined.
std::string Entry(int32_t iconId, int textId) {
    AutoString prefix(MakeMenuIconPrefix(iconId));
    return Str(prefix) + T(textId) + T(kTextEntryEnd);
}

// One bit for each archive kind, passed as the kindMask. Roots that are no archive, such as drives
// and disk images, pass 0.
constexpr int32_t kZip = 2, kArj = 8, kRar = 16, kLha = 32, kTar = 64, kGzip = 128;

TEST_F(DrivePopupTest, EachKindOfRootHasItsEntriesInTheTablesOrder) {
    const std::vector<std::pair<int32_t, int>> views = {{9035, 528}, {9036, 529}, {9034, 530}, {9033, 1710},
                                                        {9028, 523}};
    // Properties and password share the icon 9030 and differ only in their text, so the icon alone
    // does not identify an entry.
    const std::pair<int32_t, int> label = {9008, 1711}, update = {9024, 580}, properties = {9030, 1712},
                                  format = {9026, 1713}, diskCopy = {9025, 1714}, otherFloppy = {9019, 1715},
                                  password = {9030, 1716}, extract = {9004, 1717}, fromImage = {9018, 1718};
    const struct {
        const char* name;
        const char* path;
        int32_t kindMask;
        std::vector<std::pair<int32_t, int>> after;  // the entries after the five first ones
    } cases[] = {
        {"floppy A:", "A:", 0, {label, update, properties, format, diskCopy, otherFloppy}},
        {"floppy B:", "B:", 0, {label, update, properties, format, diskCopy, otherFloppy}},
        {"drive", "C:", 0, {label, update, properties}},
        {"SUBST drive", "S:", 0, {label, update, properties}},
        {"ZIP", "C:\\A.ZIP:", kZip, {label, update, password, extract}},
        {"ARJ", "C:\\A.ARJ:", kArj, {label, update, password, extract}},
        {"RAR", "C:\\A.RAR:", kRar, {update, password, extract}},
        {"GZIP", "C:\\A.GZ:", kGzip, {update, password, extract}},
        {"LHA", "C:\\A.LZH:", kLha, {update, extract}},
        {"TAR", "C:\\A.TAR:", kTar, {update, extract}},
        {"disk image root", "C:\\DISK.IMG:", 0, {label, update, fromImage}},
    };
    // The wanted text is the five common entries followed by those of the kind. The whole text is
    // compared, so a missing, extra or misplaced entry fails: a floppy has 5 + 6 = 11 entries, a
    // RAR 5 + 3 = 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string wanted;
        for (const auto& entry : views) wanted += Entry(entry.first, entry.second);
        for (const auto& entry : c.after) wanted += Entry(entry.first, entry.second);
        Text path(c.path);
        AutoString text(BuildDrivePopupText(path, c.kindMask));
        EXPECT_EQ(Str(text), wanted);
    }
    // A ZIP has nine entries; an LHA seven, the last one extracting.
    const auto entries = [](const char* path, int32_t kindMask) {
        Text root(path);
        AutoString text(BuildDrivePopupText(root, kindMask));
        std::vector<std::string> found;
        const std::string all = Str(text), end = T(kTextEntryEnd);
        // Cuts the text at each end mark and leaves the mark out of the pieces, which is why the
        // last check below adds it again. Anything behind the last mark would not be counted.
        for (size_t at = 0, next; (next = all.find(end, at)) != std::string::npos; at = next + end.size())
            found.push_back(all.substr(at, next - at));
        return found;
    };
    EXPECT_EQ(entries("C:\\A.ZIP:", kZip).size(), 9u);
    const auto lha = entries("C:\\A.LZH:", kLha);
    ASSERT_EQ(lha.size(), 7u);
    EXPECT_EQ(lha.back() + T(kTextEntryEnd), Entry(9004, 1717));
}

// The index counts the entries as shown, so the same action moves when a kind leaves entries out.
// Extracting is 8 for a ZIP, 7 for a RAR, which has no label entry, and 6 for an LHA, which has
// neither label nor password. One past the last entry, and -1, must do nothing.
TEST_F(DrivePopupTest, AnEntryIndexCarriesOutItsActionPastTheEntriesTheKindLeavesOut) {
    const std::string zip = "C:\\A.ZIP:", rar = "C:\\A.RAR:", lha = "C:\\A.LZH:", tar = "C:\\A.TAR:",
                      gzip = "C:\\A.GZ:", image = "C:\\DISK.IMG:";
    const struct {
        std::string path;
        int32_t kindMask;
        int32_t index;
        std::string done;  // prefix of the one line handed on; empty: nothing
    } cases[] = {
        {"C:", 0, 0, "1 C:\\LATEST|5||"},
        {"C:", 0, 1, "1 C:\\LATEST|2||"},
        {"C:", 0, 2, "1 C:\\LATEST|1||"},
        {"C:", 0, 3, "1 C:\\LATEST|3||"},
        {zip, kZip, 0, "1 " + zip + "|5||"},
        {"C:", 0, 4, "task information C:"},
        {"C:", 0, 5, "32 C:|-1||"},
        {"C:", 0, 6, "6 C:|-1||"},
        {"C:", 0, 7, "28 C:|-2||"},
        {"C:", 0, 8, ""},
        {"A:", 0, 7, "28 A:|-2||"},
        {"A:", 0, 8, "15 A:|-1||"},
        {"A:", 0, 9, "16 A:|-1||"},
        {"B:", 0, 10, "16 |-1||" + T(1719) + "|9019"},
        {zip, kZip, 5, "32 " + zip + "|-1||"},
        {zip, kZip, 6, "6 " + zip + "|-1||"},
        {zip, kZip, 7, "task password " + zip},
        {zip, kZip, 8, "3 C:\\A.ZIP|-3||" + T(468) + "|9004"},
        {"C:\\A.ARJ:", kArj, 7, "task password C:\\A.ARJ:"},
        {rar, kRar, 4, "task information " + rar},
        {rar, kRar, 5, "6 " + rar + "|-1||"},
        {rar, kRar, 6, "task password " + rar},
        {rar, kRar, 7, "3 C:\\A.RAR|-3||" + T(468) + "|9004"},
        {gzip, kGzip, 6, "task password " + gzip},
        {lha, kLha, 5, "6 " + lha + "|-1||"},
        {lha, kLha, 6, "3 C:\\A.LZH|-3||" + T(468) + "|9004"},
        {lha, kLha, 7, ""},
        {tar, kTar, 6, "3 C:\\A.TAR|-3||" + T(468) + "|9004"},
        {image, 0, 5, "32 " + image + "|-1||"},
        {image, 0, 7, "16 |-1||" + T(1287) + "|9018"},
        {image, 0, 8, ""},
        {"C:", 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.index));
        // g_Done gathers lines over the whole test, so each case starts with an empty list.
        g_Done.clear();
        Text path(c.path);
        RunDrivePopupChoice(c.kindMask, c.index, path);
        if (c.done.empty()) {
            // The message part is evaluated only when the check fails, that is, when there is a
            // first line to print.
            EXPECT_TRUE(g_Done.empty()) << g_Done[0];
            continue;
        }
        // Ends the test if nothing was handed on, which keeps the next line from reading an empty
        // list.
        ASSERT_EQ(g_Done.size(), 1u);
        // Only as much as the case gives is compared. "1 C:\LATEST|5||" therefore fixes kind,
        // path, mode and the empty arguments, but leaves name and icon open.
        EXPECT_EQ(g_Done[0].substr(0, c.done.size()), c.done);
    }
}

// The option pairs a preset must hold, by text ids.
std::map<std::string, std::string> Options(const std::vector<std::pair<int, int>>& pairs, const std::string& own) {
    // Keys and values are looked up as texts, since the options carry words and not ids. A second
    // id of kOwn puts in the text given by the case instead, as for the pair 960 of the image
    // copy.
    std::map<std::string, std::string> options;
    for (const auto& pair : pairs) options[T(pair.first)] = pair.second == kOwn ? own : T(pair.second);
    return options;
}

// The complete maps are compared, so an option too many fails just like a missing or wrong one.
// That also shows that the marker, text 41, is gone once a preset has been put in.
TEST_F(DrivePopupTest, PresetsReplaceTheMarkerWithTheirOptionPairs) {
    // The own value is the path of the image file, which is the root C:\IMAGES\DISK.IMG: without
    // its closing colon.
    const auto imageCopy = Options({{1288, kF}, {1289, kF}, {1290, kT}, {1291, kF}, {1292, kT}, {1293, kF},
                                    {1294, kF}, {1295, kT}, {1296, kT}, {1297, kF}, {960, kOwn}},
                                   "C:\\IMAGES\\DISK.IMG");
    const auto extract = Options({{471, kF}, {469, kF}, {472, kF}, {473, kF}, {474, kF}, {475, kT}, {476, kF},
                                  {477, kT}, {478, kF}, {198, 184}, {201, 479}},
                                 "");
    auto otherFloppyFromA = Options({{1288, kF}, {1289, kF}, {1290, kT}, {1291, kF}, {1292, kT}, {1293, kT},
                                     {1294, kF}, {1295, kF}},
                                    "");
    // Copied before the drive letters go in, so each map gets its own pair. The key is text 1720
    // with the letter added; the drive whose popup was opened gets true and the other one false.
    auto otherFloppyFromB = otherFloppyFromA;
    otherFloppyFromA[T(1720) + "A"] = T(kT);
    otherFloppyFromA[T(1720) + "B"] = T(kF);
    otherFloppyFromB[T(1720) + "B"] = T(kT);
    otherFloppyFromB[T(1720) + "A"] = T(kF);
    const struct {
        const char* path;
        int32_t kindMask;
        int32_t index;
        // A reference to the maps above, which therefore have to be declared before this table.
        const std::map<std::string, std::string>& options;
    } cases[] = {
        {"C:\\IMAGES\\DISK.IMG:", 0, 7, imageCopy},
        {"C:\\A.ZIP:", kZip, 8, extract},
        {"C:\\A.LZH:", kLha, 6, extract},
        {"A:", 0, 10, otherFloppyFromA},
        {"B:", 0, 10, otherFloppyFromB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Text path(c.path);
        RunDrivePopupChoice(c.kindMask, c.index, path);
        EXPECT_EQ(g_LastOptions, c.options);
    }
    // Without a preset a Command keeps the marker alone.
    Text drive("A:");
    // Index 9 of a floppy is the disk copy: five common entries, then label 5, update 6,
    // properties 7, format 8. It hands on the same kind of Command, 16, as index 10, but without a
    // preset.
    RunDrivePopupChoice(0, 9, drive);
    EXPECT_EQ(g_LastOptions, (std::map<std::string, std::string>{{T(41), T(kT)}}));
}

// Covers both ways through ShowDrivePopup. A drive letter asks for a directory and opens it;
// another root shows the entries and carries out the index answered.
TEST_F(DrivePopupTest, ADriveLettersPopupIsItsRecentDirectoryMenuAndOtherRootsShowTheEntries) {
    g_ChosenDirectory = "D:\\WORK\\NOTES";
    // The fixture does not restore this global, so the test does, directly after the call and
    // before any check can end it early.
    const int32_t savedType = g_DefaultWindowType;
    g_DefaultWindowType = 3;
    Text drive("D:");
    ShowDrivePopup(drive, 0);
    g_DefaultWindowType = savedType;
    EXPECT_EQ(g_AskedDrives, 1u << 3);
    ASSERT_EQ(g_Done.size(), 1u);
    // The 3 is the default window type set above, and the D: in the arguments is the drive the
    // popup belongs to.
    const std::string opened = "1 D:\\WORK\\NOTES|3|D:|";
    EXPECT_EQ(g_Done[0].substr(0, opened.size()), opened);
    EXPECT_TRUE(g_MenuShown.empty());

    g_Done.clear();
    // With no directory chosen, no Command may be handed on.
    g_ChosenDirectory.clear();
    ShowDrivePopup(drive, 0);
    EXPECT_TRUE(g_Done.empty());

    Text archive("C:\\A.LZH:");
    // Index 6 is the extract entry of an LHA, the last of its seven.
    g_MenuAnswer = 6;
    ShowDrivePopup(archive, kLha);
    AutoString lines(BuildDrivePopupText(archive, kLha));
    EXPECT_EQ(g_MenuShown, Str(lines));
    ASSERT_EQ(g_Done.size(), 1u);
    EXPECT_EQ(g_Done[0].substr(0, 12), "3 C:\\A.LZH|-");
}

// Goes in through the installed hooks instead of calling the popup directly, to show that
// InstallDriveMenus connects the file system layer, the taskbar and the label question.
TEST_F(DrivePopupTest, TheDriveMenusOfTheFileSystemLayerAndTheTaskbarReachThePopup) {
    InstallDriveMenus();
    Text floppy("A:");
    AutoString entries(g_DriveMenuServices.buildDriveCommandMenu(floppy));
    AutoString wanted(BuildDrivePopupText(floppy, 0));
    EXPECT_EQ(Str(entries), Str(wanted));
    // Here the index comes first and no kindMask is passed. For A: index 5 is the label, Command
    // 32, and index 4 the information task.
    g_DriveMenuServices.runDriveCommand(5, floppy);
    g_DriveMenuServices.runDriveCommand(4, floppy);
    g_ChosenDirectory = "A:\\DOCS";
    g_TaskbarActionServices.showDrivePopup(floppy);
    // Read before the hooks are reset, as afterwards the comparison would no longer tell what was
    // installed.
    const bool labelAsked = g_DriveTableHooks.lineInputDialog == AskVolumeLabelLine;
    // The resets come before the first ASSERT, which would otherwise leave the hooks installed for
    // later tests when it fails.
    ResetDriveMenuServices();
    ResetTaskbarActionServices();
    ResetDriveTableHooks();
    ASSERT_EQ(g_Done.size(), 3u);
    EXPECT_EQ(g_Done[0].substr(0, 9), "32 A:|-1|");
    EXPECT_EQ(g_Done[1], "task information A:");
    EXPECT_EQ(g_Done[2].substr(0, 10), "1 A:\\DOCS|");
    // Bit 0 alone, the drive A:.
    EXPECT_EQ(g_AskedDrives, 1u);
    EXPECT_TRUE(labelAsked) << "the layer's label question is the volume label dialog";
}

// A refusal is given as the id of its text, and 0 means accepted. The limit lies between the first
// two cases, at 11 and 12 characters. Spaces around the label are dropped and inner ones kept, so
// "  my disk  " becomes "MY DISK"; an empty label is accepted.
TEST_F(DrivePopupTest, VolumeLabelsAreElevenShortNameCharactersWithoutADotInUpperCase) {
    const struct {
        const char* typed;
        int refusal;
        const char* label;  // what the check leaves when it accepts
    } cases[] = {
        {"VOLUME12345", 0, "VOLUME12345"},
        {"VOLUME123456", kTextVolumeLabelTooLong, nullptr},
        {"  my disk  ", 0, "MY DISK"},
        {"backup-2026", 0, "BACKUP-2026"},
        {"MY.DISK", kTextVolumeLabelBadCharacter, nullptr},
        {"A*B", kTextVolumeLabelBadCharacter, nullptr},
        {"TAB\tHERE", kTextVolumeLabelBadCharacter, nullptr},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RcString label;
        label.InitCStr(c.typed);
        // The check works on the string itself, so an accepted label is afterwards in its final
        // form.
        EXPECT_EQ(CheckVolumeLabel(&label), c.refusal);
        // For a refused label the text left behind is not laid down, so it is not compared.
        if (c.label) {
            EXPECT_EQ(Str(label), c.label);
        }
        label.Release();
    }
}

// Spaces are trimmed before the password is judged, so three spaces count as none and are refused
// while the flag is set. The trimmed text is left in the string even on refusal, and the letters
// keep their case.
TEST_F(DrivePopupTest, TheEncryptFlagNeedsAPasswordAndClearingOneWithTheFlagOffIsTaken) {
    const struct {
        const char* typed;
        bool encrypt;
        int refusal;
        const char* kept;
    } cases[] = {
        {"", true, kTextEncryptNeedsPassword, ""},
        {"   ", true, kTextEncryptNeedsPassword, ""},
        {"", false, 0, ""},
        {"  secret ", true, 0, "secret"},
        {"secret", false, 0, "secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RcString password;
        password.InitCStr(c.typed);
        EXPECT_EQ(CheckArchivePassword(&password, c.encrypt), c.refusal);
        EXPECT_EQ(Str(password), c.kept);
        password.Release();
    }
}

// Compared twice on purpose: first put together from text ids and constants, then as the literal
// sentence, which also notices a changed text or a changed constant.
TEST_F(DrivePopupTest, TheFreeResourcesTextTellsTheSupportLibrarysThreePercentages) {
    g_DriveInformationServices.getFreeResources = GetFreeResources;
    AutoString text(GetFreeResourcesText());
    ResetDriveInformationServices();
    EXPECT_EQ(Str(text), T(1704) + std::to_string(kStandInFreeSystemResources) + T(1705) +
                             std::to_string(kStandInFreeGdiResources) + T(1706) +
                             std::to_string(kStandInFreeUserResources) + T(1707));
    EXPECT_EQ(Str(text), "\n\nFree system resources: 71%, GDI resources: 64%, user resources: 58%");
}

// What the information's boxes showed.
std::vector<std::string> g_Boxes;
// What OnWindows95 answers, so one test can go through both cases on any system.
bool g_Windows95;
// The word in front tells the two boxes apart, so a text shown in the wrong kind of box fails the
// comparison.
void RecordError(const RcString& text) { g_Boxes.push_back("error " + Str(text)); }
void RecordMessage(const RcString& text) { g_Boxes.push_back("message " + Str(text)); }
bool OnWindows95() { return g_Windows95; }

// A drive that a disk operation holds.
class HeldDrive : public MemoryFileSystem {
public:
    HeldDrive() : MemoryFileSystem("K:", kCaseInsensitive) {}
    // A text here means that the drive is held. It is a new copy, as the caller takes it over,
    // while the local one ends with this call.
    RcString* GetBusyText() override {
        Text busy("K: is being copied.");
        return NewStringCopy(busy);
    }
};

// Runs the information task itself, where DrivePopupTest only records that it was started. The
// boxes are replaced by recorders.
class DriveInformationTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetFactoryHooks();
        g_DriveInformationServices = {RecordError, RecordMessage, OnWindows95, GetFreeResources};
        g_Boxes.clear();
        g_Windows95 = false;
    }
    void TearDown() override {
        ResetDriveInformationServices();
        TaskSystemTest::TearDown();
    }
    // Calls the task function directly, so its boxes are recorded by the time this returns. The
    // function takes over the path, hence the new copy.
    static void Show(const char* path) {
        Text text(path);
        ShowDriveInformation(NewStringCopy(text));
    }
};

// The same drive is shown twice, and only the second time, with g_Windows95 set, does the
// resources text follow the description. Both lines are compared at once, so their order counts
// too.
TEST_F(DriveInformationTest, TheDescriptionAndOnWindows95TheFreeResourcesShow) {
    MemoryFileSystem* drive = MemoryFileSystem::Create("Q:", kCaseInsensitive, true);
    Show("Q:");
    g_Windows95 = true;
    Show("Q:");
    AutoString resources(GetFreeResourcesText());
    EXPECT_EQ(g_Boxes, (std::vector<std::string>{"message " + T(1709) + "Q:",
                                                 "message " + T(1709) + "Q:" + Str(resources)}));
    // The information has to lock and reference the drive only for as long as it works; what
    // remains is the one reference of this test.
    EXPECT_EQ(drive->IsLocked(), 0);
    EXPECT_EQ(drive->GetReferenceCount(), 1) << "the information gave its reference back";
    drive->Release(0);
}

TEST_F(DriveInformationTest, AHeldDriveShowsItsBusyTextAndIsLeftUnlocked) {
    auto* held = new HeldDrive;
    // Registering lets the lookup of "K:" find this object instead of opening a real drive.
    RegisterFileSystem(held);
    Show("K:");
    // The busy text comes as an error, behind text 1708, and no description follows it.
    EXPECT_EQ(g_Boxes, std::vector<std::string>{"error " + T(1708) + "K: is being copied."});
    // The way out through the error must also give back lock and reference.
    EXPECT_EQ(held->IsLocked(), 0);
    EXPECT_EQ(held->GetReferenceCount(), 1);
    held->Release(0);
}

TEST_F(DriveInformationTest, ARefusalTheFileSystemShowedIsNotShownTwice) {
    // Opening the missing archive makes the file system show its own message, which is answered
    // with OK here. The information must then add no box, neither error nor message.
    Questions().Expect(QuestionKind::Message, -1, IDOK);
    Show("Z:\\NOWHERE.ZIP:");
    EXPECT_TRUE(g_Boxes.empty()) << g_Boxes[0];
}

}  // namespace
