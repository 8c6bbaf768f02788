// The self-extractor, span and join dialogs as the command runner opens
// them, in a task of their own, while the test plays the user's buttons:
// the rows preset from the archive path, the disk-size boxes, the option
// page that writes into its owner's section, and span and join runs from
// their dialogs onto numbered disk images on the build drive W: and back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/command_runner.h"
#include "archive/ziptools/dialogs/insert_disk_dialog.h"
#include "archive/ziptools/dialogs/join_zip_dialog.h"
#include "archive/ziptools/dialogs/sfx_archive_dialog.h"
#include "archive/ziptools/dialogs/span_progress_dialog.h"
#include "archive/ziptools/dialogs/span_zip_dialog.h"
#include "archive/ziptools/dialogs/zip_tool_dialogs_install.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/containers/new_container.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int32_t kSpanKind = 21;
constexpr int32_t kJoinKind = 22;
constexpr int32_t kSfxKind = 24;
constexpr int kTextOk = 1;
constexpr int kTextNotAProgramName = 1367;
constexpr int kTextPromptTitle = 1417;
constexpr int kTextSamePaths = 1404;
constexpr int kTextWritingProgram = 1365;  // the please-wait notice while a program is written
// A box's last button has id 0: the OK of a one-button box.
constexpr int32_t kOkBoxButton = 0;
const char kTitle[] = "&Tool";

// A stored ZIP archive of the members (name, content), as any writer of
// the format makes it without data descriptors.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
    // Both append the low byte first; le16 drops what lies above 16 bits, and le32 is two le16
    // calls, low half first: 0x04034B50 becomes the bytes 50 4B 03 04, "PK" and two numbers.
    const auto le16 = [](std::string& out, uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    const auto le32 = [&](std::string& out, uint32_t v) { le16(out, v & 0xFFFF), le16(out, v >> 16); };
    const auto crc32 = [](const std::string& data) {
        // CRC-32 as the ZIP format uses it, computed bit by bit without a table: all ones at the
        // start, the reflected polynomial 0xEDB88320, and the complement at the end. An empty
        // content gives 0.
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : data) {
            crc ^= c;
            for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    std::string zip, central;
    for (const auto& member : members) {
        const uint32_t offset = uint32_t(zip.size());
        const uint32_t crc = crc32(member.second);
        const uint32_t size = uint32_t(member.second.size());
        // The 26 bytes that a local header and a central header share, from the version needed to
        // the length of the extra field. Building them once keeps the two headers equal. The date
        // 0x21 is 1 January 1980 (month 1 * 32 + day 1), as a date of 0 would have neither month
        // nor day.
        std::string common;
        le16(common, 10), le16(common, 0), le16(common, 0), le16(common, 0), le16(common, 0x21);
        le32(common, crc), le32(common, size), le32(common, size), le16(common, uint32_t(member.first.size()));
        le16(common, 0);
        le32(zip, 0x04034B50), zip += common, zip += member.first, zip += member.second;
        // Made-by version, the shared fields, then comment length, disk number and both
        // attributes, all 0. The local header's offset comes last before the name, at byte 42 of
        // 46, where a later test reads it back.
        le32(central, 0x02014B50), le16(central, 20), central += common;
        le16(central, 0), le16(central, 0), le16(central, 0), le32(central, 0), le32(central, offset);
        central += member.first;
    }
    const uint32_t centralOffset = uint32_t(zip.size());
    zip += central;
    le32(zip, 0x06054B50), le16(zip, 0), le16(zip, 0), le16(zip, uint32_t(members.size()));
    le16(zip, uint32_t(members.size())), le32(zip, uint32_t(central.size())), le32(zip, centralOffset), le16(zip, 0);
    return zip;
}

// One dialog as the command runner opens it, in a task that ends when the
// dialog waits for the user (or, as an option page, when it has closed).
struct DialogRun {
    int32_t kind = kSpanKind;
    std::string path;
    std::string section;
    // The owner is kept as a serial number instead of a pointer, so that a window closed in the
    // meantime is simply not found. kNoWindow opens the dialog by itself, another value as an
    // option page of that window.
    WindowSerialId owner = kNoWindow;
    bool done = false;
};

void OpenDialogTask(void* argument) {
    auto* run = static_cast<DialogRun*>(argument);
    WindowBase* owner = run->owner != kNoWindow ? LockWindowBySerial(run->owner) : nullptr;
    const Text path(run->path), section(run->section), title(kTitle);
    const CommandOperands operands = {run->kind, path, 0, section, owner, title, kIconDialog};
    (*StandardCommandTarget(run->kind))(operands);
    // The owner may have been closed while the dialog was up, so it is unlocked only if its number
    // still leads to the same window.
    if (owner && FindWindowBySerial(run->owner) == owner) UnlockWindowBySerial(run->owner);
    SetTaskError(kErrNone);
    // The flag is set last: once it is true the test may delete the run, so nothing may touch it
    // afterwards.
    run->done = true;
}

WindowBase* Dialog() {
    // A window counts as the dialog when it has both the title and a control 2, so another window
    // with the same title but without that control is passed over. The title is compared without
    // the "&" of kTitle.
    return FindProgramWindow([](WindowBase& w) { return Str(w.GetTitle()) == "Tool" && w.FindControlById(2) != nullptr; });
}
WindowBase* Prompt() {
    return FindProgramWindow([](WindowBase& w) { return Str(w.GetTitle()).rfind(TextOf(kTextPromptTitle), 0) == 0; });
}

class ZipToolDialogsTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        InstallZipToolDialogs();
        savedWord0 = g_NumericSettings[0];
        // The process number keeps test programs that run at the same time apart. A folder left by
        // an earlier process with the same number is removed first, because CreateDirectoryA fails
        // on an existing one.
        scratch = "W:\\zipdlg-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
    }
    void TearDown() override {
        // Closes what a failed test may have left open, boxes and disk prompts before the dialog
        // they belong to. The 20 rounds keep a window that does not close from holding the test up
        // for ever.
        for (int round = 0; round < 20; ++round) {
            if (WindowBase* box = OpenBox()) {
                Press(box, 0);
            } else if (WindowBase* prompt = Prompt()) {
                Press(prompt, kInsertDiskCancelButton);
            } else if (WindowBase* dialog = Dialog()) {
                Press(dialog, kZipToolCancelButton);
            } else {
                break;
            }
        }
        // The tasks hold plain pointers to these objects, so each must have finished before
        // anything is deleted.
        EXPECT_TRUE(SettleUntil([&] {
            for (DialogRun* run : runs)
                if (!run->done) return false;
            for (PressRun* press : presses)
                if (!press->done) return false;
            return true;
        }));
        for (DialogRun* run : runs) delete run;
        for (PressRun* press : presses) delete press;
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
        ResetCommandTargets();
        ResetNewContainerHooks();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        ScriptedLoopTest::TearDown();
    }

    void WriteSection(const std::string& name, const std::vector<std::pair<int, std::string>>& values) {
        const Text section(name);
        CreateConfigSection(section);
        // Keys are given as numbers of the text table; the string found there is the name of the
        // setting in the section.
        for (const auto& value : values) WriteConfigString(section, GetText(value.first), Text(value.second));
    }
    static std::string ReadSection(const std::string& name, int key) {
        AutoString value(ReadConfigString(Text(name), GetText(key)));
        SetTaskError(kErrNone);
        return Str(value);
    }

    WindowBase* Open(int32_t kind, const std::string& path, const std::string& section,
                     WindowSerialId owner = kNoWindow) {
        // The run lives on the heap and is deleted in TearDown, since its task can outlast the
        // test body. Open returns as soon as the dialog shows, or null when the task ended without
        // one.
        auto* run = new DialogRun{kind, path, section, owner, false};
        runs.push_back(run);
        CreateTask(OpenDialogTask, run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return Dialog() != nullptr || run->done; }));
        return Dialog();
    }
    // The handler runs in a task; settles until it is done, a box asks or
    // (a run started) a disk prompt other than the one pressed asks.
    void Press(WindowBase* window, int32_t id) {
        // The number is taken before the button is pressed; afterwards the window may be gone and
        // the pointer must not be used. Comparing against it also keeps the pressed box from being
        // mistaken for a new one.
        const WindowSerialId pressed = window->GetId();
        auto* press = new PressRun{pressed, id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] {
            return press->done || (OpenBox() != nullptr && OpenBox()->GetId() != pressed) ||
                   (Prompt() != nullptr && Prompt()->GetId() != pressed);
        }));
    }
    static std::string Field(WindowBase* dialog, int32_t id) {
        // A closed dialog gives a text that no case expects, so the check fails with a readable
        // message in place of a null pointer access.
        return dialog ? Str(AutoString(dialog->GetEditTextById(id))) : "<closed>";
    }
    static std::vector<int32_t> Checked(WindowBase* dialog, int32_t first, int32_t last) {
        std::vector<int32_t> ids;
        for (int32_t id = first; id <= last; ++id)
            if (dialog->GetCheckById(id)) ids.push_back(id);
        return ids;
    }
    void Answer(WindowBase* box, const std::string& text) {
        ASSERT_NE(nullptr, box);
        EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(text))) << DrawnText(*box);
        Press(box, kOkBoxButton);
        EXPECT_TRUE(SettleUntil([] { return OpenBox() == nullptr; })) << "the box stayed";
    }

    int32_t savedWord0 = 0;
    std::string scratch;
    std::vector<DialogRun*> runs;
    std::vector<PressRun*> presses;
};

TEST_F(ZipToolDialogsTest, SpanAndJoinPresetTheirRowsFromTheArchivePath) {
    // The path goes into both rows when the section has saved both or neither, and just into the
    // empty one when it has saved one of the two. So with S.ZIP saved as source and no target, the
    // source stays S.ZIP and the target becomes A:\X.ZIP from the path's file name. An empty path
    // changes nothing; a colon at its end is dropped. Span suggests drive A:, join drive C:.
    const struct {
        int32_t kind;
        std::string savedSource, savedTarget, path;
        std::string source, target;
    } cases[] = {
        {kSpanKind, "", "", "W:\\A\\X.ZIP", "W:\\A\\X.ZIP", "A:\\X.ZIP"},
        {kSpanKind, "W:\\S.ZIP", "A:\\T.ZIP", "W:\\A\\X.ZIP:", "W:\\A\\X.ZIP", "A:\\X.ZIP"},
        {kSpanKind, "", "A:\\T.ZIP", "W:\\A\\X.ZIP", "W:\\A\\X.ZIP", "A:\\T.ZIP"},
        {kSpanKind, "W:\\S.ZIP", "", "W:\\A\\X.ZIP", "W:\\S.ZIP", "A:\\X.ZIP"},
        {kSpanKind, "W:\\S.ZIP", "A:\\T.ZIP", "", "W:\\S.ZIP", "A:\\T.ZIP"},
        {kJoinKind, "", "", "A:\\SET.ZIP", "A:\\SET.ZIP", "C:\\SET.ZIP"},
        {kJoinKind, "", "W:\\J.ZIP", "A:\\SET.ZIP", "A:\\SET.ZIP", "W:\\J.ZIP"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string section = "Preset" + std::to_string(++n);
        WriteSection(section, {{199, c.savedSource}, {200, c.savedTarget}, {60, "3"}, {1384, "3"}});
        WindowBase* dialog = Open(c.kind, c.path, section);
        ASSERT_NE(nullptr, dialog) << c.path;
        EXPECT_EQ(c.source, Field(dialog, kZipToolSourceField)) << n;
        EXPECT_EQ(c.target, Field(dialog, kZipToolTargetField)) << n;
        Press(dialog, kZipToolCancelButton);
        EXPECT_EQ(nullptr, Dialog());
    }
}

TEST_F(ZipToolDialogsTest, ExactlyOneDiskSizeBoxIsChecked) {
    // Stored values 4 and 5 stand for the last two boxes the other way round.
    const struct {
        std::string stored;
        int32_t box;
    } cases[] = {{"0", 3}, {"3", 6}, {"4", 8}, {"5", 7}};
    for (const auto& c : cases) {
        const std::string section = "Size" + c.stored;
        WriteSection(section, {{1384, c.stored}, {60, "0"}});
        WindowBase* dialog = Open(kSpanKind, "", section);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(std::vector<int32_t>{c.box}, Checked(dialog, 3, 8)) << "stored " << c.stored;
        EXPECT_EQ(std::vector<int32_t>{}, Checked(dialog, kSpanNumberedBox, kSpanLabelBox));
        // A click on another box checks it alone; on the checked one keeps it.
        dialog->SetCheckById(4, 1);
        // Press runs the handler but not the change a real click makes to the check mark, so the
        // test sets the mark itself first. In the second case the mark is taken away and the
        // handler has to put it back, so that one box stays checked.
        Press(dialog, 4);
        EXPECT_EQ(std::vector<int32_t>{4}, Checked(dialog, 3, 8));
        dialog->SetCheckById(4, 0);
        Press(dialog, 4);
        EXPECT_EQ(std::vector<int32_t>{4}, Checked(dialog, 3, 8));
        Press(dialog, kZipToolCancelButton);
    }
    WindowBase* fresh = Open(kSpanKind, "", "");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(std::vector<int32_t>{8}, Checked(fresh, 3, 8)) << "no options: no limit";
    EXPECT_EQ((std::vector<int32_t>{kSpanNumberedBox, kSpanLabelBox}), Checked(fresh, kSpanNumberedBox, kSpanLabelBox));
}

TEST_F(ZipToolDialogsTest, AsAnOptionPageOkWritesTheOptionsIntoTheOwnersSection) {
    const struct {
        int32_t kind;
        int32_t startButton, box, numbered, label;
        std::vector<std::pair<int, std::string>> written;
    } cases[] = {
        {kSpanKind, kSpanStartButton, 7, kSpanNumberedBox, kSpanLabelBox,
         {{199, "W:\\S.ZIP"}, {200, "A:\\T.ZIP"}, {1384, "5"}, {60, "2"}}},
        {kJoinKind, kJoinStartButton, -1, kJoinNumberedBox, kJoinLabelBox,
         {{199, "W:\\S.ZIP"}, {200, "A:\\T.ZIP"}, {60, "2"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto* owner = new OwnerWindow();
        const std::string section = "Page" + std::to_string(++n);
        // Key 60 starts as "1" and must end as "2": the numbered box, worth 1, is cleared below
        // and the label box, worth 2, is checked.
        WriteSection(section, {{60, "1"}});
        owner->SetOptionsSection(Text(section));
        // The path is given on purpose and must be ignored: with an owner the rows come from the
        // section, which has none saved yet.
        WindowBase* dialog = Open(c.kind, "W:\\IGNORED.ZIP", section, owner->GetId());
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(Unmarked(TextOf(kTextOk)), Str(AutoString(dialog->GetButtonLabelById(c.startButton))));
        EXPECT_EQ("", Field(dialog, kZipToolSourceField)) << "an option page is not preset";
        dialog->SetEditTextById(kZipToolSourceField, Text("W:\\S.ZIP"));
        dialog->SetEditTextById(kZipToolTargetField, Text("A:\\T.ZIP"));
        // The join dialog has no disk-size boxes, which the -1 stands for. For the span, box 7 has
        // to be stored as "5".
        if (c.box > 0) {
            dialog->SetCheckById(c.box, 1);
            Press(dialog, c.box);
        }
        dialog->SetCheckById(c.numbered, 0);
        dialog->SetCheckById(c.label, 1);
        Press(dialog, c.startButton);
        ASSERT_TRUE(SettleUntil([&] { return runs.back()->done; }));
        EXPECT_EQ(nullptr, Dialog());
        for (const auto& value : c.written)
            EXPECT_EQ(value.second, ReadSection(section, value.first)) << "key " << TextOf(value.first);
        owner->Delete(1);
    }
}

TEST_F(ZipToolDialogsTest, AZipSpannedOverNumberedImagesFromItsDialogJoinsBackToTheSameBytes) {
    g_NumericSettings[0] = savedWord0 | 4;  // progress windows start at once
    RefreshNumericSettingFlags();
    // A 500 KB member does not fit on one 360 KB disk.
    std::string big(500 * 1024, '\0');
    // The 512000 bytes are stored unpacked: too many for one disk of 360 KB (368640 bytes), but
    // they fit on two, hence the single prompt expected below. The changing byte pattern makes
    // lost or exchanged pieces show in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 5);
    const std::string zip = StoredZip({{"BIG.BIN", big}, {"SMALL.TXT", "small member\r\n"}});
    const std::string source = scratch + "\\SRC.ZIP";
    WriteHostFile(source, zip);
    const std::string section = "SpanRun";
    WriteSection(section, {{1384, "0"}, {60, "3"}});
    WindowBase* span = Open(kSpanKind, source, section);
    ASSERT_NE(nullptr, span);
    const std::string firstPart = scratch + "\\D1.VEL:\\SRC.ZIP";
    span->SetEditTextById(kZipToolTargetField, Text(firstPart));
    Press(span, kSpanStartButton);
    int prompts = 0;
    const auto answerPrompts = [&](const char* what) {
        // Serves the run until its dialog has closed with no prompt left. A box is a failure but
        // is still answered, so that the run can come to its end. The bound of 10 rounds ends the
        // loop if prompts keep coming.
        for (int round = 0; round < 10; ++round) {
            if (!SettleUntil([&] { return Prompt() != nullptr || OpenBox() != nullptr || Dialog() == nullptr; })) break;
            if (OpenBox()) {
                ADD_FAILURE() << what << " asked: " << DrawnText(*OpenBox());
                Press(OpenBox(), kOkBoxButton);
                continue;
            }
            if (!Prompt()) return;
            ++prompts;
            Press(Prompt(), kInsertDiskOkButton);
        }
    };
    answerPrompts("the span");
    EXPECT_EQ(nullptr, Dialog()) << "the span's dialog closes after success";
    EXPECT_EQ(1, prompts) << "two disks, one prompt between them";
    EXPECT_TRUE(HostFileExists(scratch + "\\D2.VEL"));

    prompts = 0;
    WriteSection("JoinRun", {{60, "3"}});
    WindowBase* join = Open(kJoinKind, firstPart, "JoinRun");
    ASSERT_NE(nullptr, join);
    const std::string joined = scratch + "\\JOINED.ZIP";
    join->SetEditTextById(kZipToolTargetField, Text(joined));
    Press(join, kJoinStartButton);
    answerPrompts("the join");
    EXPECT_EQ(nullptr, Dialog()) << "the join's dialog closes after success";
    EXPECT_EQ(1, prompts);
    // Compared with == inside EXPECT_TRUE, so a failure does not print two strings of half a
    // megabyte.
    EXPECT_TRUE(ReadHostFile(joined) == zip) << "join(span(x)) differs from x";
}

TEST_F(ZipToolDialogsTest, TheSelfExtractorDialogSuggestsTheProgramAndChecksItsName) {
    WindowBase* dialog = Open(kSfxKind, "W:\\A\\PACK.ZIP", "");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("W:\\A\\PACK.ZIP", Field(dialog, kZipToolSourceField));
    EXPECT_EQ("W:\\A\\PACK.exe", Field(dialog, kZipToolTargetField));
    dialog->SetEditTextById(kZipToolTargetField, Text(scratch + "\\PACK.COM"));
    Press(dialog, kSfxStartButton);
    Answer(OpenBox(), TextOf(kTextNotAProgramName));
    ASSERT_NE(nullptr, Dialog()) << "the dialog stays for another attempt";
    Press(dialog, kZipToolCancelButton);
    EXPECT_EQ(nullptr, Dialog());
}

// The build's stub data file, as Velwin finds it beside itself.
RcString BuildStubData() {
    RcString path;
    path.InitCStr("W:\\VELSFX.DAT");
    return path;
}

TEST_F(ZipToolDialogsTest, CreateWritesTheStubWithTheArchiveMovedBehindItAndCloses) {
    g_NewContainerHooks.stubDataPath = BuildStubData;
    const std::string zip = StoredZip({{"README.TXT", "read me\r\n"}});
    WriteHostFile(scratch + "\\PACK.ZIP", zip);
    WindowBase* dialog = Open(kSfxKind, scratch + "\\PACK.ZIP", "");
    ASSERT_NE(nullptr, dialog);
    const std::string program = Field(dialog, kZipToolTargetField);
    EXPECT_EQ(scratch + "\\PACK.exe", program);
    Press(dialog, kSfxStartButton);
    // The please-wait notice shows while the program is written and goes
    // before the dialog closes; any other box is a question or an error.
    const auto questionOrError = [] {
        WindowBase* box = OpenBox();
        return box && Flat(DrawnText(*box)).find(Flat(TextOf(kTextWritingProgram))) == std::string::npos;
    };
    EXPECT_TRUE(SettleUntil([&] { return Dialog() == nullptr || questionOrError(); }));
    ASSERT_EQ(nullptr, OpenBox()) << DrawnText(*OpenBox());
    EXPECT_EQ(nullptr, Dialog()) << "the dialog closes once the program is written";
    const std::string written = ReadHostFile(program);
    // Asserted first, as the subtraction below is unsigned and would wrap round if the program
    // were shorter than the archive.
    ASSERT_GT(written.size(), zip.size());
    const size_t stubLength = written.size() - zip.size();
    EXPECT_EQ(0u, stubLength % 512) << "the stub is whole sectors";
    // Behind the stub: the archive, its offsets moved by the stub's length.
    const auto le32 = [](const std::string& bytes, size_t at) {
        // Each byte goes through uint8_t, because a plain char may be signed and a byte from 0x80
        // up would then spread ones over the upper bits.
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const std::string archive = written.substr(stubLength);
    // With no archive comment the 22-byte end record ends the file. Here the member takes 30 + 10
    // + 9 = 49 bytes and the central header 46 + 10 = 56, so the end record starts at 105 and its
    // field at byte 16 gives 49 for the central directory.
    const size_t endRecord = zip.size() - 22;
    const uint32_t centralOffset = le32(zip, endRecord + 16);
    EXPECT_EQ(zip.substr(0, centralOffset), archive.substr(0, centralOffset)) << "the member is copied as it is";
    // The member's local header was at 0 in the source archive, so its moved offset is the stub's
    // length itself.
    EXPECT_EQ(stubLength, le32(archive, centralOffset + 42)) << "the local header's offset";
    EXPECT_EQ(stubLength + centralOffset, le32(archive, endRecord + 16)) << "the central directory's offset";
}

TEST_F(ZipToolDialogsTest, PathsThatCannotBeUsedAreRefusedWithTheDialogKept) {
    // "A:" names a drive without a file and "  " is blanks alone; both are refused like an empty
    // row. The expected message tells which of the two rows was found wrong, or that both name one
    // file.
    const struct {
        int32_t kind;
        std::string source, target;
        int32_t startButton;
        int message;
    } cases[] = {
        {kSfxKind, "A:", "W:\\P.EXE", kSfxStartButton, 1363},
        {kSfxKind, "W:\\P.ZIP", "", kSfxStartButton, 1364},
        {kSpanKind, "", "A:\\P.ZIP", kSpanStartButton, 1363},
        {kSpanKind, "W:\\P.ZIP", "A:", kSpanStartButton, 1385},
        {kJoinKind, "A:", "W:\\J.ZIP", kJoinStartButton, 1402},
        {kJoinKind, "A:\\P.ZIP", "  ", kJoinStartButton, 1403},
        // The same file in another case is the same file.
        {kJoinKind, "W:\\SET.ZIP", "w:\\set.zip", kJoinStartButton, kTextSamePaths},
    };
    for (const auto& c : cases) {
        WindowBase* dialog = Open(c.kind, "", "");
        ASSERT_NE(nullptr, dialog);
        dialog->SetEditTextById(kZipToolSourceField, Text(c.source));
        dialog->SetEditTextById(kZipToolTargetField, Text(c.target));
        Press(dialog, c.startButton);
        Answer(OpenBox(), TextOf(c.message));
        // The pointer is compared, not just tested for null: it must be the same dialog, not a new
        // one opened in its place.
        EXPECT_EQ(dialog, Dialog()) << "the dialog stays for another attempt: " << c.source << " " << c.target;
        Press(dialog, kZipToolCancelButton);
        EXPECT_EQ(nullptr, Dialog());
    }
}

}  // namespace
