// REMOVE.DAT: the record count, the tags compared exactly and in the
// platform's case, a record without NUL kept byte for byte and never acted
// on, texts over 265 characters refused, the writer's temporary file
// replacing the old one only when every record is written, and each
// rewrite's records kept and actions asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "companions/common/remove_records.h"
#include "companions/common/remove_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Record(const std::string& text) {
    Bytes record(kRemoveRecordSize, 0);
    // The copy stops at the record's end, so a text of 266 characters or more leaves no NUL, which
    // is how a test can get an unterminated record.
    memcpy(record.data(), text.data(), text.size() < kRemoveRecordSize ? text.size() : kRemoveRecordSize);
    return record;
}

Bytes File(const std::vector<std::string>& texts) {
    Bytes file;
    for (const std::string& text : texts) {
        const Bytes record = Record(text);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

std::string TextOf(const Bytes& file, int32_t index) {
    const RemoveRecordView view = RemoveRecordAt(file.data(), index);
    // The length comes from the view and not from a search for NUL, so an unterminated record
    // yields its whole 266 characters without reading into the record after it.
    return std::string(view.Text(), static_cast<size_t>(view.textLength));
}

TEST(RemoveRecordsTest, TheCountIgnoresAShortTail) {
    EXPECT_EQ(RemoveRecordCount(0), 0);
    EXPECT_EQ(RemoveRecordCount(265), 0);
    EXPECT_EQ(RemoveRecordCount(532), 2);
    // 600 is two records of 266 bytes, 532 in total, and a tail of 68.
    EXPECT_EQ(RemoveRecordCount(600), 2);
}

struct KindCase {
    const char* text;
    bool isNT;
    RemoveRecordKind kind;
    // The extension's slot for a class record, and -1 for the other kinds.
    int32_t slot;
};

TEST(RemoveRecordsTest, TagsAreExactAndTheLinkTagsFollowThePlatformsCase) {
    // A tag in the platform's own case counts as its own: upper case when isNT is false, lower
    // case when it is true. A link, group or folder tag in the wrong case becomes kRemoveOther,
    // while an extension tag becomes kRemoveOtherClass and still gets its slot. Lower-case slots
    // lie 11 above their upper-case partners: ZIP is 1 and zip is 12. Short extensions are padded
    // with blanks to three characters, so "GZX" is no match for "GZ ".
    const KindCase cases[] = {
        {"DIRC:\\Velwin", false, kRemoveDirectory, -1},
        {"DIRC:\\Velwin", true, kRemoveDirectory, -1},
        {"dirC:\\Velwin", true, kRemoveOther, -1},
        {"LNKC:\\a.lnk", false, kRemoveLink, -1},
        {"LNKC:\\a.lnk", true, kRemoveOther, -1},
        {"lnkC:\\a.lnk", true, kRemoveLink, -1},
        {"grpC:\\g", true, kRemoveGroup, -1},
        {"GRPC:\\g", false, kRemoveGroup, -1},
        {"lndC:\\g", true, kRemoveLinkFolder, -1},
        {"LNdC:\\g", false, kRemoveOther, -1},
        {"ZIPWinZip", false, kRemoveOwnClass, 1},
        {"zipWinZip", false, kRemoveOtherClass, 12},
        {"GZ gzfile", true, kRemoveOtherClass, 9},
        {"z  zfile", true, kRemoveOwnClass, 21},
        {"GZXgzfile", false, kRemoveOther, -1},
        {"Z", false, kRemoveOther, -1},
        {"", false, kRemoveOther, -1},
    };
    for (const KindCase& c : cases) {
        const Bytes record = Record(c.text);
        // 99 is no expected slot, so a call that left the variable alone would fail the check,
        // also for kinds that should give -1.
        int32_t slot = 99;
        EXPECT_EQ(ClassifyRemoveRecord(RemoveRecordAt(record.data(), 0), c.isNT, &slot), c.kind) << c.text;
        EXPECT_EQ(slot, c.slot) << c.text;
    }
}

TEST(RemoveRecordsTest, ARecordWithoutNulIsUnterminated) {
    const Bytes record(kRemoveRecordSize, 'L');
    const RemoveRecordView view = RemoveRecordAt(record.data(), 0);
    int32_t slot;
    EXPECT_FALSE(view.terminated);
    // With no NUL found, the text length is the full record size. The tag cannot matter here, as
    // the missing NUL decides the kind first.
    EXPECT_EQ(view.textLength, kRemoveRecordSize);
    EXPECT_EQ(ClassifyRemoveRecord(view, false, &slot), kRemoveUnterminated);
}

TEST(RemoveRecordsTest, ATextOver265CharactersIsRefusedNeverCut) {
    uint8_t record[kRemoveRecordSize];
    // The fill pattern shows whether a refused call has touched the first byte of the buffer.
    memset(record, 0x55, sizeof record);
    // The tag counts towards the limit: 3 + 263 is 266 characters, which leaves no room for the
    // NUL. With 262 the text is 265 long, its last character lands at index 264 and the NUL at
    // 265.
    EXPECT_FALSE(MakeRemoveRecord("LNK", std::string(263, 'x').c_str(), record));
    EXPECT_EQ(record[0], 0x55);
    ASSERT_TRUE(MakeRemoveRecord("LNK", std::string(262, 'x').c_str(), record));
    EXPECT_EQ(record[264], 'x');
    EXPECT_EQ(record[265], 0);
}

TEST(RemoveRecordsTest, OnlyFullShortcutPathsMayBeDeleted) {
    // A path must start with a drive, colon and backslash, or with two backslashes, and end in a
    // shortcut extension in either case. "C:velwin.lnk" fails because it depends on the drive's
    // current directory, and "C:\x.lnk.exe" because the last extension is the one that counts.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Start Menu\\Velwin.lnk", true}, {"c:\\x\\Home.URL", true},     {"\\\\server\\share\\a.lnk", true},
        {"C:\\Windows\\win.ini", false},      {"Velwin.lnk", false},         {"\\Velwin.lnk", false},
        {"C:velwin.lnk", false},              {"C:\\x.lnk.exe", false},      {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDeletableShortcutPath(c.first, static_cast<int32_t>(strlen(c.first))), c.second) << c.first;
    }
}

// The program's files in memory: the temporary file, and REMOVE.DAT that it
// replaces. Writes fail from the failAt-th on (counting from 0), or the
// creation fails.
class MemoryTarget final : public RemoveDatTarget {
public:
    bool BeginReplacement() override {
        if (failCreate) return false;
        temporary.clear();
        open = true;
        return true;
    }
    bool Write(const uint8_t* bytes, int32_t count) override {
        // With failAt at 1 the first call compares 0 and passes, the second compares 1 and fails,
        // and later calls fail too because the count keeps rising. A negative failAt ends the test
        // before the increment, so writes stays as it is.
        if (failAt >= 0 && writes++ >= failAt) return false;
        temporary.insert(temporary.end(), bytes, bytes + count);
        return true;
    }
    bool CommitReplacement() override {
        // This is the one place where file changes, so a test can tell from its content whether
        // the replacement was committed.
        file = temporary;
        open = false;
        return true;
    }
    void AbandonReplacement() override {
        // The collected bytes are thrown away and file is left alone; the counter lets a test
        // check that this happened exactly once.
        temporary.clear();
        open = false;
        ++abandoned;
    }
    Bytes file;
    Bytes temporary;
    bool failCreate = false;
    bool open = false;
    int32_t failAt = -1;
    int32_t writes = 0;
    int32_t abandoned = 0;
};

TEST(RemoveDatWriterTest, RecordsReplaceTheFileOnlyWhenAllAreWritten) {
    MemoryTarget target;
    target.file = File({"DIRC:\\Old"});
    RemoveDatWriter writer;
    writer.Create(&target);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_EQ(writer.Append("LNK", "C:\\g\\Velwin.lnk"), kRemoveAppended);
    // Both appends have succeeded by now, yet the old content must still be there: records collect
    // in the temporary file until Close commits them.
    EXPECT_EQ(target.file, File({"DIRC:\\Old"}));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(target.file, File({"DIRC:\\Velwin", "LNKC:\\g\\Velwin.lnk"}));
}

// Only the second write fails, yet the whole replacement has to be given up. A file holding just
// the DIR record would have lost the ZIP record for good.
TEST(RemoveDatWriterTest, AFailedWriteKeepsTheOldFileAndDropsLaterAppends) {
    MemoryTarget target;
    target.file = File({"DIRC:\\Velwin", "ZIPWinZip"});
    target.failAt = 1;
    RemoveDatWriter writer;
    writer.Create(&target);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_EQ(writer.Append("ZIP", "WinZip"), kRemoveDropped);
    EXPECT_EQ(writer.Append("LNK", "C:\\a.lnk"), kRemoveDropped);
    // Two calls reached the target, the good one and the failing one. The third append was dropped
    // by the writer itself, without another attempt.
    EXPECT_EQ(target.writes, 2);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(target.abandoned, 1);
    EXPECT_EQ(target.file, File({"DIRC:\\Velwin", "ZIPWinZip"}));
}

// Append can be called after a failed Create without a check in between: the records are dropped
// and Close reports the failure. After that Close the same writer can be given a new Create, which
// starts without the old failure.
TEST(RemoveDatWriterTest, AfterAFailedCreateAppendsDoNothingUntilClose) {
    MemoryTarget target;
    target.failCreate = true;
    RemoveDatWriter writer;
    writer.Create(&target);
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveDropped);
    EXPECT_EQ(target.writes, 0);
    EXPECT_FALSE(writer.Close());
    target.failCreate = false;
    writer.Create(&target);
    EXPECT_FALSE(writer.Failed());
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(target.file, File({"DIRC:\\Velwin"}));
}

// A refusal differs from a failed write: it concerns one text, so the writer does not enter its
// failed state, the next append works and Close still commits.
TEST(RemoveDatWriterTest, ARefusedTextWritesNothingAndLeavesTheWriterWorking) {
    MemoryTarget target;
    RemoveDatWriter writer;
    writer.Create(&target);
    EXPECT_EQ(writer.Append("LNK", std::string(300, 'x').c_str()), kRemoveRefused);
    EXPECT_EQ(writer.Append("DIR", "C:\\Velwin"), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(target.file, File({"DIRC:\\Velwin"}));
}

TEST(RemoveDatWriterTest, AnUnterminatedRecordIsWrittenAgainByteForByte) {
    MemoryTarget target;
    const Bytes odd(kRemoveRecordSize, 'Q');
    RemoveDatWriter writer;
    writer.Create(&target);
    // AppendRecord takes a finished record of 266 bytes and no tag or text. That lets a record
    // without NUL pass through a rewrite, which Append could not do, as it builds terminated
    // records.
    EXPECT_EQ(writer.AppendRecord(odd.data()), kRemoveAppended);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(target.file, odd);
}

TEST(RemoveDatWriterTest, ExtensionRecordsFollowTheTagOrderAndSkipEmptySlots) {
    // The initializer sets each slot to null, and null slots give no record, just like the empty
    // text in slot 0.
    const char* slots[kRemoveClassSlots] = {};
    slots[1] = "WinZip";
    slots[0] = "";
    slots[10] = "zfile";
    slots[12] = "NtZip";
    const std::string tooLong(300, 'g');
    // The slot holds a pointer into tooLong, which must therefore live until the records are
    // appended. Tag and text together exceed 265 characters, so this record is refused, and the
    // ones for slots 10 and 12 must still follow.
    slots[9] = tooLong.c_str();
    MemoryTarget target;
    RemoveDatWriter writer;
    writer.Create(&target);
    AppendExtensionRecords(writer, slots);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(target.file, File({"ZIPWinZip", "Z  zfile", "zipNtZip"}));
}

// A plan as texts: the records kept, then the actions as "delete <index>"
// or "restore <index> <slot>".
std::vector<std::string> Kept(const Bytes& file, const RemoveRewritePlan& plan) {
    std::vector<std::string> texts;
    // The plan holds record indexes into the old file and not texts, so the old bytes must still
    // be at hand, unchanged, when a plan is turned into texts.
    for (int32_t i = 0; i < plan.keptCount; ++i) texts.push_back(TextOf(file, plan.kept[i]));
    return texts;
}

std::vector<std::string> Actions(const RemoveRewritePlan& plan) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < plan.actionCount; ++i) {
        // Each action names the record it was taken from. The slot is shown just for a restore,
        // where it tells which extension is meant.
        const RemoveAction& a = plan.actions[i];
        texts.push_back(a.kind == kRemoveDeleteShortcut
                            ? "delete " + std::to_string(a.record)
                            : "restore " + std::to_string(a.record) + " " + std::to_string(a.slot));
    }
    return texts;
}

struct RewriteCase {
    const char* name;
    RemoveRewriteKind kind;
    bool isNT;
    bool sameDirectory;
    std::vector<std::string> kept;
    std::vector<std::string> actions;
    // Index of the old directory record the plan remembers, or -1 when it remembers none;
    // savedGroup works the same way for the group record.
    int32_t savedDirectory;
    int32_t savedGroup;
};

// The old file of every rewrite case: both cases of the link tags, both
// sets of extension tags, a link record naming a file that is no
// shortcut, and an unterminated record (index 11, shown as 266 'L').
const std::vector<std::string> kOldTexts = {
    "DIRC:\\Velwin",                 // 0
    "ZIPWinZip",                     // 1
    "zipNtZip",                      // 2
    "GZ gzfile",                     // 3
    "GRPC:\\Menu\\Velwin",           // 4
    "LNDC:\\Menu\\Velwin",           // 5
    "LNKC:\\Menu\\Velwin\\Velwin.lnk",  // 6
    "lnkC:\\Menu\\Velwin\\Nt.lnk",   // 7
    "LNKC:\\Windows\\win.ini",       // 8
    "grpC:\\Menu\\Nt",               // 9
    "lndC:\\Menu\\Nt",               // 10
};
const std::string kUnterminated(kRemoveRecordSize, 'L');

Bytes OldFile() {
    Bytes file = File(kOldTexts);
    file.insert(file.end(), kUnterminated.begin(), kUnterminated.end());
    // 68 bytes are too few for a record, so the file counts 12 records, indexes 0 to 11.
    file.insert(file.end(), 68, 'T');  // a short tail, ignored
    return file;
}

TEST(RemoveRewriteTest, EachRewriteKeepsAndAsksWhatItShould) {
    const std::string u = kUnterminated;
    // Adopting drops both sets of classes and the platform's own link, group and folder records,
    // but leaves the other platform's for its own rewrite. Without NT, record 6 is dropped and its
    // shortcut deleted, while 7 stays; on NT it is the reverse. Record 8 has the right tag but
    // names win.ini, so it is kept and no deletion is asked. Restoring drops just the classes of
    // the running platform: records 1 and 3 go back through slots 1 and 9, or on NT record 2
    // through slot 12.
    const RewriteCase cases[] = {
        {"adopt, moved elsewhere", kRewriteAdopt, false, false,
         {"lnkC:\\Menu\\Velwin\\Nt.lnk", "LNKC:\\Windows\\win.ini", "grpC:\\Menu\\Nt", "lndC:\\Menu\\Nt", u},
         {"delete 6"}, 0, 4},
        {"adopt, same directory", kRewriteAdopt, false, true,
         {"DIRC:\\Velwin", "lnkC:\\Menu\\Velwin\\Nt.lnk", "LNKC:\\Windows\\win.ini", "grpC:\\Menu\\Nt",
          "lndC:\\Menu\\Nt", u},
         {"delete 6"}, -1, 4},
        {"adopt on NT", kRewriteAdopt, true, false,
         {"GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin", "LNKC:\\Menu\\Velwin\\Velwin.lnk",
          "LNKC:\\Windows\\win.ini", u},
         {"delete 7"}, 0, 9},
        {"keep classes", kRewriteKeepClasses, false, false,
         {"DIRC:\\Velwin", "GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin", "LNKC:\\Menu\\Velwin\\Velwin.lnk",
          "lnkC:\\Menu\\Velwin\\Nt.lnk", "LNKC:\\Windows\\win.ini", "grpC:\\Menu\\Nt", "lndC:\\Menu\\Nt", u},
         {}, -1, -1},
        {"remove shortcuts", kRewriteRemoveShortcuts, false, false,
         {"DIRC:\\Velwin", "ZIPWinZip", "zipNtZip", "GZ gzfile", "lnkC:\\Menu\\Velwin\\Nt.lnk",
          "LNKC:\\Windows\\win.ini", "grpC:\\Menu\\Nt", "lndC:\\Menu\\Nt", u},
         {"delete 6"}, -1, 4},
        {"restore classes on 95", kRewriteRestoreClasses, false, false,
         {"DIRC:\\Velwin", "zipNtZip", "GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin",
          "LNKC:\\Menu\\Velwin\\Velwin.lnk", "lnkC:\\Menu\\Velwin\\Nt.lnk", "LNKC:\\Windows\\win.ini",
          "grpC:\\Menu\\Nt", "lndC:\\Menu\\Nt", u},
         {"restore 1 1", "restore 3 9"}, -1, -1},
        {"restore classes on NT", kRewriteRestoreClasses, true, false,
         {"DIRC:\\Velwin", "ZIPWinZip", "GZ gzfile", "GRPC:\\Menu\\Velwin", "LNDC:\\Menu\\Velwin",
          "LNKC:\\Menu\\Velwin\\Velwin.lnk", "lnkC:\\Menu\\Velwin\\Nt.lnk", "LNKC:\\Windows\\win.ini",
          "grpC:\\Menu\\Nt", "lndC:\\Menu\\Nt", u},
         {"restore 2 12"}, -1, -1},
    };
    const Bytes old = OldFile();
    for (const RewriteCase& c : cases) {
        RemoveRewritePlan plan;
        // A failed plan ends the test here, because the checks below read the plan's indexes and
        // would work on one that was never filled in.
        ASSERT_TRUE(PlanRemoveRewrite(old.data(), old.size(), c.kind, c.isNT, c.sameDirectory, &plan)) << c.name;
        EXPECT_EQ(Kept(old, plan), c.kept) << c.name;
        EXPECT_EQ(Actions(plan), c.actions) << c.name;
        EXPECT_EQ(plan.savedDirectory, c.savedDirectory) << c.name;
        EXPECT_EQ(plan.savedGroup, c.savedGroup) << c.name;
    }
}

TEST(RemoveRewriteTest, TheClassesOfBothSetsGoIntoTheirSlotsTheLastWinning) {
    const Bytes old = File({"ZIPfirst", "ZIPsecond", "zipNt", "Z  zfile", "DIRC:\\V"});
    RemoveRewritePlan plan;
    ASSERT_TRUE(PlanRemoveRewrite(old.data(), old.size(), kRewriteKeepClasses, false, false, &plan));
    // Records 0 and 1 both carry ZIP, so slot 1 ends with index 1, the later one. An extension
    // with no record keeps -1, as slot 0 shows. The class records do not appear among the kept
    // ones; the slots are how a caller still finds them.
    EXPECT_EQ(plan.classRecord[1], 1);
    EXPECT_EQ(plan.classRecord[12], 2);
    EXPECT_EQ(plan.classRecord[10], 3);
    EXPECT_EQ(plan.classRecord[0], -1);
    EXPECT_EQ(Kept(old, plan), std::vector<std::string>({"DIRC:\\V"}));
    // The tag in slot 10 is "Z  ", and its padding blanks are not part of the extension, so the
    // length is 1.
    EXPECT_EQ(RemoveExtensionLength(10), 1);
    EXPECT_STREQ(RemoveExtensionTag(20), "gz ");
}

TEST(RemoveRewriteTest, ManualShortcutFindsTheLastGroupFolderAndKeepsEverything) {
    const Bytes old = File({"LNDC:\\A", "lndC:\\Nt", "LNDC:\\B", "LNKC:\\B\\Manual.lnk"});
    RemoveRewritePlan plan;
    ASSERT_TRUE(PlanRemoveRewrite(old.data(), old.size(), kRewriteAddManual, false, false, &plan));
    EXPECT_EQ(plan.keptCount, 4);
    // Records 0 and 2 are folders of this platform and the later one wins. Record 1 has the
    // lower-case tag that belongs to NT and is passed over.
    EXPECT_EQ(plan.linkFolder, 2);
    EXPECT_TRUE(plan.manualPresent);
    const Bytes none = File({"LNDC:\\A", "LNKC:\\B\\manual.lnk"});
    RemoveRewritePlan other;
    // Planned as NT, where neither upper-case tag counts as a link or folder record, so no folder
    // is found and the shortcut is not seen as present.
    ASSERT_TRUE(PlanRemoveRewrite(none.data(), none.size(), kRewriteAddManual, true, false, &other));
    EXPECT_EQ(other.linkFolder, -1);
    EXPECT_FALSE(other.manualPresent);
}

TEST(RemoveRewriteTest, RemoveFindsTheFirstDirectoryRecord) {
    const Bytes old = File({"LNKC:\\a.lnk", "DIRC:\\First", "DIRC:\\Second"});
    EXPECT_EQ(FindRemoveDirectoryRecord(old.data(), old.size()), 1);
    // 100 bytes hold no complete record, so nothing is found even though the buffer itself goes
    // on.
    EXPECT_EQ(FindRemoveDirectoryRecord(old.data(), 100), -1);
}

}  // namespace
