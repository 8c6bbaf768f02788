// The editor's loading and saving through the file-system layer, on a host
// folder of drive W: and in the containers file_io_fixtures.py made with the
// real tools (A.ZIP, F.VEL, FULL.VEL). The layer is shut down after every
// test, which writes the archive back; file_io_check.py judges the
// containers with unzip, mtype, mcopy and fsck.fat afterwards.
#include "editor/file/text_file_io.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "editor/text/backup_names.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/native/native_file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"

uint32_t FakeClock::now = 0;

namespace {

const std::string kFixtures = "W:\\tests\\editor\\file-io-fixtures\\";
const std::string kHost = kFixtures + "host\\";

void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}

// Lines held by the test, handed to the writer.
class VectorLines : public TextLineSource {
public:
    explicit VectorLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    int32_t LineCount() const override { return static_cast<int32_t>(lines_.size()); }
    const char* LineAt(int32_t row, int32_t* length) const override {
        *length = static_cast<int32_t>(lines_[row].size());
        return lines_[row].data();
    }

private:
    std::vector<std::string> lines_;
};

std::vector<std::string> LinesOf(const TextLines& lines) {
    std::vector<std::string> out;
    for (int32_t row = 0; row < lines.Count(); ++row) out.emplace_back(lines.Bytes(row), lines.Length(row));
    return out;
}

struct Loaded {
    int32_t error;
    LineLoadResult facts;
    std::vector<std::string> lines;
    std::string shownPath;
};

Loaded Load(const std::string& path, int32_t tabWidth = 8) {
    RcString name;
    name.InitCStr(path.c_str());
    const LineLoadOptions options = {tabWidth, nullptr, nullptr};
    TextFileLoad load = LoadTextFile(&name, options);
    Loaded loaded = {load.error, load.facts, {}, name.CStr()};
    if (load.lines) {
        loaded.lines = LinesOf(*load.lines);
        DeleteTextLines(load.lines);
    }
    name.Release();
    return loaded;
}

TextFileSaveOptions PlainSave() {
    TextFileSaveOptions options = {};
    options.tabFormat = kTabFormatNone;
    options.tabWidth = 8;
    options.backupNameForm = kBackupNameFormSuffix;
    return options;
}

int32_t Save(const std::string& path, const std::vector<std::string>& lines, const TextFileSaveOptions& options) {
    RcString name;
    name.InitCStr(path.c_str());
    const int32_t result = SaveTextFile(VectorLines(lines), name, options);
    name.Release();
    return result;
}

int g_OverwriteAsked;
bool DeclineOverwrite(const RcString&, void*) {
    ++g_OverwriteAsked;
    return false;
}

BOOL WINAPI FullDiskWriteFile(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    if (written) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The events a listing sends to the windows that show it.
struct EventLog {
    std::vector<std::string> seen;  // "code name size"
    ListingListener listener{&EventLog::Callback, 0};

    EventLog() { listener.context = reinterpret_cast<uintptr_t>(this); }
    static int Callback(uintptr_t context, ListingEvent* event) {
        if (event->code != kEventChanged && event->code != kEventAdded && event->code != kEventRemoved) return 0;
        const DirEntry* entry = event->newEntry ? event->newEntry : event->oldEntry;
        if (!entry) return 0;
        reinterpret_cast<EventLog*>(context)->seen.push_back(std::to_string(event->code) + " " +
                                                            entry->name.CStr() + " " + std::to_string(entry->size));
        return 0;
    }
};

class TextFileIoTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
        g_FileSystemLayerHooks.startWatcher = NoWatcher;
        g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
        InitFileSystemLayer();
        InitArchiveEngine();
        ResetNativeFileCalls();
        folder_ = kHost + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        RemoveHostTree(folder_);
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    }
    void TearDown() override {
        ResetNativeFileCalls();
        // Writes back the archives changed by the test.
        ShutdownFileSystemLayer();
        ResetFileSystemLayerHooks();
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }
    std::vector<std::string> Names() const { return SortedHostNames(folder_.substr(0, folder_.size() - 1)); }
    std::string folder_;
};

// Every kind of line end, the end-of-file mark, a byte 0 and a file that
// is not there; all from a host folder.
TEST_F(TextFileIoTest, LoadsEachLineEndKindFromAHostFolder) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t error;
        std::vector<std::string> lines;
        bool endOfFileMark;
    };
    const Case cases[] = {
        {"CRLF.TXT", "a\r\nb", kLoadErrorNone, {"a", "b"}, false},
        {"CRLFEND.TXT", "a\r\nb\r\n", kLoadErrorNone, {"a", "b", ""}, false},
        {"MIXED.TXT", "a\rb\n\nz", kLoadErrorNone, {"a", "b", "", "z"}, false},
        {"CTRLZ.TXT", "a  \nb\x1a", kLoadErrorNone, {"a", "b"}, true},
        {"EMPTY.TXT", "", kLoadErrorNone, {""}, false},
        {"ZEROBYTE.TXT", std::string("a\nb\0c", 5), kLoadErrorNulByte, {}, false},
    };
    // Written before the first load lists the folder: no watcher runs here.
    for (const Case& c : cases) WriteHostFile(folder_ + c.name, c.bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(folder_ + c.name);
        EXPECT_EQ(c.error, loaded.error);
        EXPECT_EQ(c.lines, loaded.lines);
        if (c.error == kLoadErrorNone) {
            EXPECT_EQ(c.endOfFileMark, loaded.facts.endOfFileMark);
            EXPECT_EQ(folder_ + c.name, loaded.shownPath);
        }
    }
    // The layer names the missing file itself; the editor adds its own box.
    Questions().ExpectText(QuestionKind::Message, "MISSING.TXT", IDOK);
    EXPECT_EQ(kLoadErrorRead, Load(folder_ + "MISSING.TXT").error);
    EXPECT_EQ(kLoadErrorRead, Load(kFixtures + "MISSING.ZIP:\\X.TXT").error);
    EXPECT_FALSE(HostFileExists(kFixtures + "MISSING.ZIP"));
}

// The loaded document takes the guess, the tab width and the lines.
TEST_F(TextFileIoTest, LoadsIntoADocument) {
    WriteHostFile(folder_ + "TAB.TXT", "\tx\r\nab\tc");
    static const uint8_t* table = [] {
        static uint8_t identity[256];
        for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
        return identity;
    }();
    const DocumentCharTables tables = {table, table, table, table, table};
    TextDocument document(tables);
    RcString name;
    name.InitCStr((folder_ + "TAB.TXT").c_str());
    const LineLoadOptions options = {4, nullptr, nullptr};
    const TextFileLoad load = LoadTextDocument(&document, &name, options);
    name.Release();
    ASSERT_EQ(kLoadErrorNone, load.error);
    EXPECT_EQ(kTabFormatAnywhere, load.facts.tabFormat);
    EXPECT_EQ(4, document.TabWidth());
    EXPECT_EQ((std::vector<std::string>{"    x", "ab  c"}), LinesOf(document.Lines()));
}

// Without backup the new text replaces the file; with backup the old text
// moves to the backup name (replacing an older backup); nothing is left
// under a temporary name and the archive bit is set.
TEST_F(TextFileIoTest, SavesWithAndWithoutBackup) {
    WriteHostFile(folder_ + "X.TXT", "old\n");
    SetFileAttributesA((folder_ + "X.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN);
    TextFileSaveOptions options = PlainSave();
    options.endOfFileMark = true;
    EXPECT_EQ(kSaveDone, Save(folder_ + "X.TXT", {"first", "save"}, options));
    EXPECT_EQ("first\r\nsave\x1a", ReadHostFile(folder_ + "X.TXT"));
    EXPECT_EQ(std::vector<std::string>{"X.TXT"}, Names());
    const DWORD attributes = GetFileAttributesA((folder_ + "X.TXT").c_str());
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    options = PlainSave();
    options.backup = true;
    WriteHostFile(folder_ + "X.BAK", "an older backup");
    EXPECT_EQ(kSaveDone, Save(folder_ + "X.TXT", {"second"}, options));
    EXPECT_EQ("second", ReadHostFile(folder_ + "X.TXT"));
    EXPECT_EQ("first\r\nsave\x1a", ReadHostFile(folder_ + "X.BAK"));
    EXPECT_EQ((std::vector<std::string>{"X.BAK", "X.TXT"}), Names());

    // A new file gets no backup.
    EXPECT_EQ(kSaveDone, Save(folder_ + "NEW.TXT", {"new"}, options));
    EXPECT_EQ("new", ReadHostFile(folder_ + "NEW.TXT"));
    EXPECT_EQ((std::vector<std::string>{"NEW.TXT", "X.BAK", "X.TXT"}), Names());
}

// A window showing the folder sees the saved file and the backup replace
// their old entries (listing event 2), and no temporary name stays listed.
TEST_F(TextFileIoTest, TheListingShowsTheSavedFileAndItsBackup) {
    WriteHostFile(folder_ + "X.TXT", "old");
    WriteHostFile(folder_ + "X.BAK", "an older backup");
    RcString root;
    root.InitCStr("W:");
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    root.Release();
    ASSERT_NE(nullptr, fileSystem);
    FileNameString directory;
    directory.InitCStr(folder_.substr(2, folder_.size() - 3).c_str(), fileSystem->GetCaseMode());
    fileSystem->Lock();
    DirListingCache* listing = fileSystem->GetListing(directory, 0);
    fileSystem->Unlock();
    ASSERT_NE(nullptr, listing);
    EventLog log;
    listing->AddListener(&log.listener);
    TextFileSaveOptions options = PlainSave();
    options.backup = true;
    EXPECT_EQ(kSaveDone, Save(folder_ + "X.TXT", {"new text"}, options));
    listing->RemoveListener(&log.listener);
    std::vector<std::string> listed;
    fileSystem->Lock();
    for (int32_t i = 0; i < listing->entries.Count(); ++i) {
        const DirEntry* entry = static_cast<const DirEntry*>(listing->entries.GetAt(i));
        if (!entry->IsPlaceholder()) listed.push_back(entry->name.CStr());
    }
    fileSystem->ReleaseListing(listing);
    fileSystem->Release(1);
    directory.Release();
    EXPECT_EQ((std::vector<std::string>{"X.BAK", "X.TXT"}), listed);
    EXPECT_NE(log.seen.end(), std::find(log.seen.begin(), log.seen.end(), "2 X.TXT 8")) << ::testing::PrintToString(log.seen);
    EXPECT_NE(log.seen.end(), std::find(log.seen.begin(), log.seen.end(), "2 X.BAK 3")) << ::testing::PrintToString(log.seen);
}

// A backup name equal to the file's name, a declined overwrite question
// and a failing write all leave the old file as it was.
TEST_F(TextFileIoTest, RefusedSavesKeepTheOldFile) {
    WriteHostFile(folder_ + "X.BAK", "old backup name");
    TextFileSaveOptions options = PlainSave();
    options.backup = true;
    EXPECT_EQ(kTextBackupNameIsFileName, Save(folder_ + "X.BAK", {"new"}, options));
    EXPECT_EQ("old backup name", ReadHostFile(folder_ + "X.BAK"));

    WriteHostFile(folder_ + "X.TXT", "old text");
    options = PlainSave();
    options.askBeforeOverwrite = true;
    options.confirmOverwrite = DeclineOverwrite;
    g_OverwriteAsked = 0;
    EXPECT_EQ(kSaveDeclined, Save(folder_ + "X.TXT", {"new"}, options));
    EXPECT_EQ(1, g_OverwriteAsked);
    EXPECT_EQ(kSaveDone, Save(folder_ + "FRESH.TXT", {"fresh"}, options));
    EXPECT_EQ(1, g_OverwriteAsked);
    // Without an entry of the caller's the program's question box asks.
    options.confirmOverwrite = nullptr;
    Questions().ExpectText(QuestionKind::Confirm, ("Replace the existing file " + folder_ + "X.TXT?").c_str(), IDNO);
    EXPECT_EQ(kSaveDeclined, Save(folder_ + "X.TXT", {"new"}, options));
    EXPECT_EQ("old text", ReadHostFile(folder_ + "X.TXT"));

    g_NativeFileCalls.writeFile = FullDiskWriteFile;
    for (int backup = 0; backup <= 1; ++backup) {
        SCOPED_TRACE(backup);
        options = PlainSave();
        options.backup = backup != 0;
        EXPECT_EQ(kTextFileNotWritten, Save(folder_ + "X.TXT", {"a longer new text than before"}, options));
        EXPECT_EQ("old text", ReadHostFile(folder_ + "X.TXT"));
        EXPECT_EQ((std::vector<std::string>{"FRESH.TXT", "X.BAK", "X.TXT"}), Names());
    }
}

// A save into a member of a ZIP archive with backup: the member holds the
// new text and the backup member the old one (judged with unzip after the
// program, once the archive was written back).
TEST_F(TextFileIoTest, SavesIntoAZipMemberWithBackup) {
    const std::string member = kFixtures + "A.ZIP:\\DIR\\X.TXT";
    const Loaded old = Load(member);
    ASSERT_EQ(kLoadErrorNone, old.error);
    EXPECT_EQ((std::vector<std::string>{"old zip text", "second line", ""}), old.lines);
    TextFileSaveOptions options = PlainSave();
    options.backup = true;
    options.backupInContainers = true;
    EXPECT_EQ(kSaveDone, Save(member, {"new zip text", "second line", ""}, options));
    EXPECT_EQ((std::vector<std::string>{"new zip text", "second line", ""}), Load(member).lines);
    EXPECT_EQ(old.lines, Load(kFixtures + "A.ZIP:\\DIR\\X.BAK").lines);
}

// A floppy image: the save takes the file's place (judged with mtype and
// fsck.fat after the program). A longer text into an image without room for
// a second copy is refused and leaves the old file.
TEST_F(TextFileIoTest, SavesIntoDiskImages) {
    TextFileSaveOptions options = PlainSave();
    options.backup = true;  // backups inside containers are off
    EXPECT_EQ(kSaveDone, Save(kFixtures + "F.VEL:\\X.TXT", {"new image text", "line two"}, options));
    EXPECT_EQ((std::vector<std::string>{"new image text", "line two"}), Load(kFixtures + "F.VEL:\\X.TXT").lines);

    const std::string full = kFixtures + "FULL.VEL:\\X.TXT";
    const Loaded old = Load(full);
    ASSERT_EQ(kLoadErrorNone, old.error);
    std::vector<std::string> longer(old.lines);
    while (longer.size() < 20) longer.push_back(std::string(99, 'y'));
    EXPECT_EQ(kTextFileNotWritten, Save(full, longer, PlainSave()));
    EXPECT_EQ(old.lines, Load(full).lines);
}

}  // namespace
