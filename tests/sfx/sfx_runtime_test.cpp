// The self-extractor runtime's Windows side, built with the C runtime for
// the test: member names become paths inside the target, the reader over
// the program's file serves seeks inside its buffer without a system call,
// the SETUP.EXE rule and its working directory, the target proposal, the
// target dialog's Browse, the progress position, an existing file kept
// until its replacement is in place, and a member named like another
// file's 8.3 alias.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_file_reader.h"
#include "sfx/runtime/sfx_frame.h"
#include "sfx/runtime/sfx_output.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"
#include "tests/support/hostile_entry_names.h"

namespace {

// The runtime keeps its state behind the global g_Sfx. Each test gets a new one with the target
// "C:\T\" and no output file open, so nothing a test sets there reaches the next.
class SfxRuntimeTest : public testing::Test {
protected:
    void SetUp() override {
        g_Sfx = SfxNew<SfxState>();
        g_Sfx->instance = GetModuleHandleA(nullptr);
        g_Sfx->outputHandle = INVALID_HANDLE_VALUE;
        SetTarget("C:\\T\\");
    }
    void TearDown() override {
        // setupPath is reached through g_Sfx, so it has to be freed before the state itself.
        SfxFree(g_Sfx->setupPath);
        SfxFree(g_Sfx);
        g_Sfx = nullptr;
    }
    // Sets the text and its length together, because the runtime keeps both and the tests expect
    // them to agree.
    static void SetTarget(const std::string& target) {
        SfxCopyText(g_Sfx->targetDir, kSfxPathBytes, target.c_str());
        g_Sfx->targetLen = static_cast<int32_t>(target.size());
    }
    // Runs the path builder on a writable copy of the name with a NUL behind it that the length
    // does not count. The returned path belongs to the caller, so its text is copied before it is
    // freed; a null path becomes "<null>", which the tables can compare.
    static std::string Built(const std::string& name, int32_t charset = kSfxNameOem) {
        std::string stored = name + '\0';
        char* path = SfxBuildTargetPath(reinterpret_cast<uint8_t*>(&stored[0]),
                                        static_cast<int32_t>(name.size()), charset);
        std::string result = path == nullptr ? "<null>" : path;
        SfxFree(path);
        return result;
    }
};

std::string ModuleBaseName() {
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string base = module;
    // Without a '\' rfind gives npos, and npos + 1 is 0, so the whole text is kept.
    base = base.substr(base.rfind('\\') + 1);
    return base.substr(0, base.rfind('.'));
}

struct PathCase {
    const char* name;
    int32_t charset;
    const char* path; // "<null>" when the member must fail
};

// Empty, dot and drive parts vanish, and a name with nothing left becomes NONAME. Device names get
// a '_' in front whatever their case or extension, but "console" merely begins like one. Each of
// the six forbidden characters becomes its own '_'. The umlaut rows expect Western code pages:
// 0x8E is the OEM form of the ANSI 0xC4. A character the ANSI page lacks, or a cut UTF-8 sequence,
// becomes '_'.
const PathCase kPathCases[] = {
    {"plain.txt", kSfxNameOem, "C:\\T\\plain.txt"},
    {"a/b/c.txt", kSfxNameOem, "C:\\T\\a\\b\\c.txt"},
    {"dir/", kSfxNameOem, "C:\\T\\dir"},
    {"../x", kSfxNameOem, "C:\\T\\x"},
    {"/abs", kSfxNameOem, "C:\\T\\abs"},
    {"a//b", kSfxNameOem, "C:\\T\\a\\b"},
    {"C:x", kSfxNameOem, "C:\\T\\x"},
    {" . . ", kSfxNameOem, "C:\\T\\NONAME"},
    {"CON", kSfxNameOem, "C:\\T\\_CON"},
    {"nul.txt", kSfxNameOem, "C:\\T\\_nul.txt"},
    {"sub/Com1.log", kSfxNameOem, "C:\\T\\sub\\_Com1.log"},
    {"clock$", kSfxNameOem, "C:\\T\\_clock$"},
    {"console", kSfxNameOem, "C:\\T\\console"},
    {"q?*<>|\"", kSfxNameOem, "C:\\T\\q______"},
    {"\x8e" "rger", kSfxNameOem, "C:\\T\\\xc4rger"},
    {"\xc3\xa4rger", kSfxNameUtf8, "C:\\T\\\xe4rger"},
    {"\xe6\x97\xa5.txt", kSfxNameUtf8, "C:\\T\\_.txt"},
    {"\xc3", kSfxNameUtf8, "C:\\T\\_"},
};

TEST_F(SfxRuntimeTest, MemberNamesBecomeSafePathsInsideTheTarget) {
    for (const PathCase& c : kPathCases) {
        EXPECT_EQ(Built(c.name, c.charset), c.path) << "name " << c.name;
    }
}

TEST_F(SfxRuntimeTest, HostileNamesBecomePathsByTheSharedRule) {
    int count = 0;
    const HostileEntryName* names = HostileEntryNames(&count);
    for (int i = 0; i < count; ++i) {
        const HostileEntryName& c = names[i];
        // The shared table holds paths relative to the target, so the fixture's target goes in
        // front; kNoSafeName means the builder must return null.
        EXPECT_EQ(c.sfxPath == kNoSafeName ? "<null>" : "C:\\T\\" + c.sfxPath, Built(c.stored)) << "'" << c.stored << "'";
    }
}

TEST_F(SfxRuntimeTest, PathsOfMoreThan259CharactersFail) {
    // "C:\T\" is 5 characters: a name of 254 fills the path exactly.
    EXPECT_EQ(Built(std::string(254, 'n')).size(), 259u);
    // 5 + 255 = 260, one character over the limit. The path is refused, not cut, since a cut name
    // could meet another member's.
    EXPECT_EQ(Built(std::string(255, 'n')), "<null>");
    std::string components;
    // 126 times "a/" is 252 characters; with "bc" that makes 254 and a path of exactly 259. The
    // limit is on the whole path, not on one component.
    for (int i = 0; i < 126; ++i) components += "a/";
    EXPECT_EQ(Built(components + "bc").size(), 259u);
    EXPECT_EQ(Built(components + "bcd"), "<null>");
    std::string many;
    // 64,001 characters in all, far more than a path buffer holds, so the builder must notice the
    // length while it is still adding components.
    for (int i = 0; i < 32000; ++i) many += "a/";
    EXPECT_EQ(Built(many + "x"), "<null>");
    // A device name's prefix counts too.
    EXPECT_EQ(Built(std::string(251, 'n') + "/CON"), "<null>");
}

// The root keeps its '\' because "C:" alone would mean the current directory of that drive. Deeper
// directories lose theirs.
TEST_F(SfxRuntimeTest, SetupProgramsWorkInTheirOwnDirectory) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"C:\\SETUP.EXE", "C:\\"},
        {"C:\\A\\SETUP.EXE", "C:\\A"},
        {"C:\\T\\SUB\\setup.exe", "C:\\T\\SUB"},
    };
    for (const auto& c : cases) {
        char directory[kSfxPathBytes];
        SfxSetupDirectory(c.path, directory);
        EXPECT_STREQ(directory, c.directory) << c.path;
    }
}

// A candidate counts when stop is 0, its last component is SETUP.EXE in any case, and none was
// noted before. "XSETUP.EXE" checks that the whole component is compared and not just the end of
// the path. The path kept belongs to g_Sfx and is freed in TearDown.
TEST_F(SfxRuntimeTest, TheFirstSetupExtractedWithoutFailureIsRemembered) {
    g_Sfx->stop = 1;
    SfxNoteSetupCandidate("C:\\T\\BAD\\SETUP.EXE");
    EXPECT_EQ(g_Sfx->setupPath, nullptr);
    g_Sfx->stop = 0;
    SfxNoteSetupCandidate("C:\\T\\XSETUP.EXE");
    EXPECT_EQ(g_Sfx->setupPath, nullptr);
    SfxNoteSetupCandidate("C:\\T\\SUB\\setup.exe");
    SfxNoteSetupCandidate("C:\\T\\OTHER\\SETUP.EXE");
    ASSERT_NE(g_Sfx->setupPath, nullptr);
    EXPECT_STREQ(g_Sfx->setupPath, "C:\\T\\SUB\\setup.exe");
}

// The name is added unless the target already ends in it, with or without a '\' behind. In the
// last case the target has kSfxPathMaxLength minus the name's length; adding '\' and the name
// would come to one character over the maximum.
TEST_F(SfxRuntimeTest, TheTargetProposalAddsTheProgramsNameOnce) {
    const std::string base = ModuleBaseName();
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"C:\\TEMP", "C:\\TEMP\\" + base},
        {"C:\\TEMP\\", "C:\\TEMP\\" + base},
        {"C:\\TEMP\\" + base, "C:\\TEMP\\" + base},
        {"C:\\TEMP\\" + base + "\\", "C:\\TEMP\\" + base + "\\"},
        // No room left for the name with '\' and the NUL: left as it is.
        {"C:\\" + std::string(kSfxPathMaxLength - 3 - static_cast<int>(base.size()), 'd'),
         "C:\\" + std::string(kSfxPathMaxLength - 3 - static_cast<int>(base.size()), 'd')},
    };
    for (const auto& c : cases) {
        SetTarget(c.before);
        SfxTargetFromExeName();
        EXPECT_EQ(std::string(g_Sfx->targetDir), c.after) << c.before;
        // Checked in each case, as code that appends to targetDir by targetLen would write to the
        // wrong place if the two drifted apart.
        EXPECT_EQ(g_Sfx->targetLen, static_cast<int32_t>(c.after.size()));
    }
}

// One run of dialog 102 as the stub runs it, driven from timer ticks on the
// dialog's own thread (they arrive in its loop and in a box's loop alike):
// Browse is pressed, the folder question gets the case's answer, each box
// is recorded and closed with OK, then the edit is read and Extract pressed.
struct BrowseRun {
    const char* answer = nullptr;  // the folder the user chose; null: Cancel
    // Null until the first tick that finds the dialog, which is how DriveBrowse knows that Browse
    // is still to be pressed.
    HWND dialog = nullptr;
    HWND askedOwner = nullptr;
    // Doubles as the signal that the Browse command has been handled.
    int asked = 0;
    std::string before;  // the edit when Browse was pressed
    std::string after;   // the edit once Browse was done
    std::string targetAfter;
    std::vector<std::string> boxes;
    // A box can still be up on later ticks after its OK was posted; its handle is kept so that it
    // is recorded once.
    HWND lastBox = nullptr;
    int ticks = 0;
    bool finished = false;
};

// Neither a timer callback nor the folder question takes a context argument, so both find the run
// here. Set only while RunTargetDialogWithBrowse is running.
BrowseRun* g_browseRun;

constexpr UINT kTickMs = 20;
// 500 ticks of 20 ms, so about ten seconds. Ticks that find a box are not counted.
constexpr int kGiveUpTicks = 500;
constexpr int kMessageBoxTextId = 0xFFFF;

// Takes the place of the shell's folder dialog. A null answer is Cancel and leaves path alone; an
// empty one is a confirmed choice without a usable path, which the dialog has to refuse.
bool AnswerFolderQuestion(HWND owner, char* path) {
    ++g_browseRun->asked;
    g_browseRun->askedOwner = owner;
    if (g_browseRun->answer == nullptr) return false;
    SfxCopyText(path, kSfxPathBytes, g_browseRun->answer);
    return true;
}

std::string EditText(HWND dialog) {
    char text[kSfxPathBytes];
    GetDlgItemTextA(dialog, SFX_CONTROL_TARGET_EDIT, text, kSfxPathBytes);
    return text;
}

// Message boxes and the target dialog share the window class "#32770", so the dialog is told apart
// by its handle. Returning FALSE ends the enumeration at the first match, which is stored through
// found.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    char className[16];
    GetClassNameA(window, className, sizeof className);
    if (window == g_Sfx->targetDialog || std::strcmp(className, "#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Records and closes a box of this thread; false when there is none.
bool CloseBox(BrowseRun& run) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return false;
    if (box != run.lastBox) {
        char text[512];
        GetDlgItemTextA(box, kMessageBoxTextId, text, sizeof text);
        run.boxes.push_back(text);
        run.lastBox = box;
        // Posted, not sent, so that the timer callback returns first and the box's own loop
        // handles the click. The text was read before, while the box surely exists.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // Also true for a box already answered, so the caller waits until it is gone.
    return true;
}

void PressButton(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Takes one step per tick: press Browse, wait for the question and any box to finish, then read
// the results and press Extract. Ticks arrive only while the thread handles messages, so one that
// finds the question asked and no box open finds the Browse handler done.
void CALLBACK DriveBrowse(HWND, UINT, UINT_PTR, DWORD) {
    BrowseRun& run = *g_browseRun;
    // An open box holds up all further steps. The dialog is tested first, because FindBox needs
    // its handle to leave it out.
    if (g_Sfx->targetDialog == nullptr || CloseBox(run)) return;
    // Past the end (Extract refused) or when Browse never came back to the
    // loop, Cancel ends the run instead of a hang.
    if (run.finished || ++run.ticks > kGiveUpTicks) {
        PressButton(g_Sfx->targetDialog, SFX_CONTROL_CANCEL);
        return;
    }
    if (run.dialog == nullptr) {
        run.dialog = g_Sfx->targetDialog;
        run.before = EditText(run.dialog);
        PressButton(run.dialog, SFX_CONTROL_BROWSE);
        return;
    }
    // The posted Browse command has not been handled yet, so there is nothing to read.
    if (run.asked == 0) return;
    run.after = EditText(run.dialog);
    run.targetAfter = g_Sfx->targetDir;
    // Set before Extract is pressed: if the dialog refuses and is still there at the next tick,
    // that tick cancels it.
    run.finished = true;
    PressButton(run.dialog, SFX_CONTROL_EXTRACT);
}

// Runs dialog 102 until Extract with Browse answered by answer; the target
// the loop accepted, or "<none>".
std::string RunTargetDialogWithBrowse(BrowseRun& run) {
    g_browseRun = &run;
    g_Sfx->stop = 0;
    // A timer without a window gets its id from the system, and KillTimer needs that id.
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, DriveBrowse);
    const int32_t length = SfxTargetDialogLoop();
    KillTimer(nullptr, timer);
    // The dialog may still exist when its loop returns. It is destroyed here and both handles are
    // cleared, so the next case starts without a window.
    if (g_Sfx->targetDialog != nullptr) DestroyWindow(g_Sfx->targetDialog);
    g_Sfx->targetDialog = g_Sfx->owner = nullptr;
    // Only after KillTimer, since DriveBrowse uses this pointer without a check.
    g_browseRun = nullptr;
    if (length == 0) return "<none>";
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(g_Sfx->targetDir)));
    return g_Sfx->targetDir;
}

TEST_F(SfxRuntimeTest, BrowseMakesTheChosenFolderTheTargetOrChangesNothing) {
    const std::string base = ModuleBaseName();
    // 3 + (kSfxPathMaxLength - 4) is one less than the maximum, which leaves room for exactly the
    // '\'. The next one is a character longer and leaves none.
    const std::string roomForSeparator = "C:\\" + std::string(kSfxPathMaxLength - 4, 'd');
    const std::string noRoomForSeparator = roomForSeparator + "d";
    const std::string incorrect = "Incorrect path.";
    const struct {
        const char* answer;
        std::string shown;  // empty: the edit keeps what it showed
        std::string box;
    } cases[] = {
        {"C:\\DATA", "C:\\DATA\\" + base, ""},
        {"C:\\", "C:\\" + base, ""},
        {"C:\\DATA\\DEEP\\", "C:\\DATA\\DEEP\\" + base, ""},
        {nullptr, "", ""},
        // The name would not fit below this one, but '\' and the NUL do.
        {roomForSeparator.c_str(), roomForSeparator, ""},
        {noRoomForSeparator.c_str(), "", incorrect},
        // A folder the shell could not name.
        {"", "", incorrect},
    };
    // The hook is a global of the runtime and outlives the fixture, so the old value is put back
    // at the end.
    const SfxFolderQuestion shellQuestion = g_SfxAskForFolder;
    g_SfxAskForFolder = AnswerFolderQuestion;
    for (const auto& c : cases) {
        const std::string name = c.answer == nullptr ? "Cancel" : c.answer;
        BrowseRun run;
        run.answer = c.answer;
        const std::string accepted = RunTargetDialogWithBrowse(run);
        EXPECT_EQ(run.asked, 1) << name;
        EXPECT_EQ(run.askedOwner, run.dialog) << name;
        // An empty text here would make the "keeps what it showed" cases compare nothing with
        // nothing.
        EXPECT_FALSE(run.before.empty()) << name;
        // The target is not reset between cases, so an unchanged edit is compared with what this
        // run showed before Browse.
        const std::string shown = c.shown.empty() ? run.before : c.shown;
        EXPECT_EQ(run.after, shown) << name;
        EXPECT_EQ(run.targetAfter, shown) << name;
        EXPECT_EQ(run.boxes, c.box.empty() ? std::vector<std::string>() : std::vector<std::string>{c.box}) << name;
        // Extract must also succeed after Cancel or a refused folder, with the earlier target. The
        // accepted path ends in a '\' that the edit does not show.
        EXPECT_EQ(accepted, shown + "\\") << name;
    }
    g_SfxAskForFolder = shellQuestion;
}

// A total of 0 gives 0 instead of a division by zero, more done than expected stops at 1000, and 1
// of 3 is cut to 333. The last two rows have sums beyond 32 bits.
TEST_F(SfxRuntimeTest, ProgressIsPerMilleOfSixtyFourBitSums) {
    const struct {
        int64_t done, total;
        int32_t position;
    } cases[] = {
        {0, 0, 0}, {5, 0, 0}, {2, 1, 1000}, {1, 3, 333}, {3000000000LL, 6000000000LL, 500},
        {100LL * 0x7FFFFFFF, 100LL * 0x7FFFFFFF, 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(SfxProgressPosition(c.done, c.total), c.position) << c.done << "/" << c.total;
}

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& bytes) {
        char directory[MAX_PATH];
        GetTempPathA(MAX_PATH, directory);
        // With 0 as its number this call picks a free name and also creates the file, which is why
        // the open below uses CREATE_ALWAYS and not CREATE_NEW.
        GetTempFileNameA(directory, "sfx", 0, path);
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~TemporaryFile() { DeleteFileA(path); }
    char path[MAX_PATH];
};

TEST_F(SfxRuntimeTest, TheReaderServesEveryPositionOfItsFile) {
    std::string bytes;
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block, so byte 0 is 0 and
    // byte 256 is 1, and data taken from the wrong block does not compare equal.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 + i / 256);
    TemporaryFile file(bytes);
    SfxFileReader* reader = SfxNew<SfxFileReader>();
    ASSERT_TRUE(reader->Open(file.path));
    EXPECT_EQ(reader->Size(), 3000);
    // All steps use one reader, so each starts from the state the last one left. Position 3000 is
    // valid for a read of 0 bytes, 3001 and -1 are not, and the last step must work again after
    // three refusals.
    const struct {
        int64_t seek;
        int32_t count;
        bool ok;
    } steps[] = {
        {10, 4, true}, {14, 1, true}, {0, 10, true}, {512, 1, true}, {100, 600, true}, {700, 2300, true},
        {2999, 1, true}, {3000, 0, true}, {2999, 2, false}, {3001, 0, false}, {-1, 1, false}, {5, 513, true},
    };
    for (const auto& s : steps) {
        uint8_t buffer[3000];
        // A refused seek skips the read, so ok stands for the pair.
        const bool ok = reader->Seek(s.seek) && reader->Read(buffer, s.count);
        EXPECT_EQ(ok, s.ok) << "seek " << s.seek << " read " << s.count;
        if (ok) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), s.count), bytes.substr(s.seek, s.count))
                << "seek " << s.seek;
            EXPECT_EQ(reader->Position(), s.seek + s.count);
        }
    }
    // Closed before the TemporaryFile goes out of scope and deletes the file.
    reader->Close();
    SfxFree(reader);
}

TEST_F(SfxRuntimeTest, MakePathCreatesEveryMissingDirectoryAboveAFile) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps two test runs at the same time out of each other's directories.
    const std::string root = std::string(temp) + "sfxmk" + std::to_string(GetCurrentProcessId());
    const std::string file = root + "\\a\\b\\c\\f.txt";
    // With true as second argument the last component is a file name: the directories above it are
    // made, the file is not.
    EXPECT_EQ(SfxMakePath(file.c_str(), true, false), 1);
    EXPECT_EQ(g_Sfx->stop, 0);
    EXPECT_NE(GetFileAttributesA((root + "\\a\\b\\c").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // The probe makes nothing and leaves the current directory at the
    // deepest existing ancestor.
    char before[MAX_PATH];
    // The probe moves the current directory of the whole process, so it is saved here and restored
    // further down.
    GetCurrentDirectoryA(MAX_PATH, before);
    EXPECT_EQ(SfxMakePath((root + "\\a\\b\\x\\y").c_str(), false, true), 1);
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STRCASEEQ(now, (root + "\\a\\b").c_str());
    EXPECT_EQ(GetFileAttributesA((root + "\\a\\b\\x").c_str()), INVALID_FILE_ATTRIBUTES);
    // Has to come before the removals, because Windows does not remove a directory that is a
    // process's current one.
    SetCurrentDirectoryA(before);
    // From the deepest up, since RemoveDirectoryA takes empty directories only.
    RemoveDirectoryA((root + "\\a\\b\\c").c_str());
    RemoveDirectoryA((root + "\\a\\b").c_str());
    RemoveDirectoryA((root + "\\a").c_str());
    RemoveDirectoryA(root.c_str());
}

// Answers the boxes of this thread from a timer (they run their own loops):
// Yes where the box has it, else OK; records their texts.
struct BoxAnswers {
    std::vector<std::string> texts;
    HWND lastBox = nullptr;
};

BoxAnswers* g_boxAnswers;

// Unlike FindBox this leaves out no window, so it suits tests that have no target dialog open.
BOOL CALLBACK FindAnyBox(HWND window, LPARAM found) {
    char className[16];
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindAnyBox, reinterpret_cast<LPARAM>(&box));
    // Until the posted answer takes effect the same box is found again; it must be neither
    // recorded nor answered twice.
    if (box == nullptr || box == g_boxAnswers->lastBox) return;
    char text[1024];
    GetDlgItemTextA(box, kMessageBoxTextId, text, sizeof text);
    g_boxAnswers->texts.push_back(text);
    g_boxAnswers->lastBox = box;
    // The replace question has a Yes button and gets it, while an error box has just OK.
    const int answer = GetDlgItem(box, IDYES) != nullptr ? IDYES : IDOK;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}

// A member whose bytes are given; holdOpen keeps the finished output file
// open under a second handle (as a scanner that looks at every new file
// does), so that it cannot be moved.
class GivenMember final : public SfxMemberFiller {
public:
    GivenMember(std::string bytes, bool holdOpen) : bytes_(std::move(bytes)), holdOpen_(holdOpen) {}
    ~GivenMember() {
        if (held_ != nullptr) CloseHandle(held_);
    }
    int64_t UnpackedSize() const override { return static_cast<int64_t>(bytes_.size()); }
    DWORD Attributes() const override { return FILE_ATTRIBUTE_ARCHIVE; }
    // Writes to the output file SfxCreateOutputFile has opened by then; false reports a failed
    // write.
    bool Fill() override {
        DWORD written = 0;
        if (!WriteFile(g_Sfx->outputHandle, bytes_.data(), static_cast<DWORD>(bytes_.size()), &written, nullptr)) {
            return false;
        }
        if (holdOpen_) {
            // Has to happen here, while the output handle is still open. The duplicate refers to
            // the same open file, so its sharing limits stay in force after the runtime closes its
            // own handle.
            DuplicateHandle(GetCurrentProcess(), g_Sfx->outputHandle, GetCurrentProcess(), &held_, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        }
        return true;
    }

private:
    std::string bytes_;
    bool holdOpen_;
    HANDLE held_ = nullptr;
};

// A fresh directory of its own below the temporary folder, removed with
// everything in it.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* name) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + name + std::to_string(GetCurrentProcessId());
        // Removes what an earlier run with the same process id may have left, so that the
        // directory starts empty.
        Clear();
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~ScratchDirectory() {
        Clear();
        RemoveDirectoryA(path.c_str());
    }
    // Gives the long names, without "." and "..", in the order the file system returns them; a
    // caller that expects several has to sort.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
    // Returns at most 256 bytes, enough for the short texts used here. A file that cannot be
    // opened reads as "<missing>", which no test content equals.
    std::string Read(const std::string& name) const {
        HANDLE file = CreateFileA((path + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        char buffer[256];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // CREATE_NEW fails on an existing name, so this sets up files and does not overwrite them.
        HANDLE file = CreateFileA((path + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::string path;

private:
    void Clear() const {
        for (const std::string& name : Names()) {
            // Windows refuses to delete a read-only file, and the replacement test leaves one
            // behind.
            SetFileAttributesA((path + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA((path + "\\" + name).c_str());
        }
    }
};

// Runs SfxCreateOutputFile for one member with the boxes answered; their
// texts.
std::vector<std::string> CreateOutputFile(const std::string& path, SfxMemberFiller& member) {
    BoxAnswers answers;
    g_boxAnswers = &answers;
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, AnswerBoxes);
    // Returns once the member is done. Any box it shows runs its own loop, and there the timer
    // ticks reach AnswerBoxes.
    SfxCreateOutputFile(path.c_str(), member);
    // The timer ends before the pointer is cleared, because AnswerBoxes uses it without a check.
    KillTimer(nullptr, timer);
    g_boxAnswers = nullptr;
    return answers.texts;
}

TEST_F(SfxRuntimeTest, AnExistingFileIsKeptUnlessTheNewOneTakesItsPlace) {
    const std::string oldBytes = "old content";
    const std::string newBytes = "new content, longer";
    const std::string writeFailed = "Cannot write the file.";
    const struct {
        const char* name;
        bool withMoveFileEx;  // false: as on Windows 95, without MoveFileExA
        bool newHeldOpen;
    } cases[] = {
        {"replaced through MoveFileExA", true, false},
        {"replaced without MoveFileExA", false, false},
        {"new file held open, MoveFileExA", true, true},
        {"new file held open, without MoveFileExA", false, true},
    };
    for (const auto& c : cases) {
        ScratchDirectory directory("sfxrep");
        const std::string path = directory.path + "\\keep.txt";
        directory.Write("keep.txt", oldBytes);
        // A read-only old file makes replacing harder, and the attribute shows later whether a
        // failed attempt left the file as it was.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        SfxBindMoveFileEx();
        // Without this check a failed binding would make the rows with MoveFileExA test the
        // fallback unnoticed.
        ASSERT_NE(g_Sfx->moveFileEx, nullptr);
        if (!c.withMoveFileEx) g_Sfx->moveFileEx = nullptr;
        g_Sfx->stop = 0;
        std::vector<std::string> boxes;
        {
            // The inner scope closes the member's extra handle before the files are checked, and
            // before the directory is cleared, when a file still held could not be deleted.
            GivenMember member(newBytes, c.newHeldOpen);
            boxes = CreateOutputFile(path, member);
        }
        // One box asks about replacing; a held file adds a second one for the failure.
        ASSERT_EQ(boxes.size(), c.newHeldOpen ? 2u : 1u) << c.name;
        // rfind with position 0 tests for a beginning, so whatever the box says after the question
        // mark is not compared.
        EXPECT_EQ(boxes[0].rfind("Do you want to replace the file\n" + path + "?", 0), 0u) << c.name;
        if (c.newHeldOpen) {
            EXPECT_EQ(boxes[1], writeFailed) << c.name;
            EXPECT_EQ(g_Sfx->stop, 1) << c.name;
            EXPECT_EQ(directory.Read("keep.txt"), oldBytes) << c.name;
            EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY,
                      static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) << c.name;
        } else {
            EXPECT_EQ(g_Sfx->stop, 0) << c.name;
            EXPECT_EQ(directory.Read("keep.txt"), newBytes) << c.name;
            // Nothing of the replacement is left beside it.
            EXPECT_EQ(directory.Names(), std::vector<std::string>{"keep.txt"}) << c.name;
        }
    }
}

// On Windows a long file name can also be opened by its 8.3 alias. A member stored under that
// alias would open the other file, so the test wants two separate files in the end and no replace
// question.
TEST_F(SfxRuntimeTest, AMemberNamedLikeAnotherFilesAliasLeavesThatFileAlone) {
    ScratchDirectory directory("sfxalias");
    const std::string longName = "Report for 1997.doc";
    directory.Write(longName, "the report");
    char shortPath[MAX_PATH];
    ASSERT_NE(GetShortPathNameA((directory.path + "\\" + longName).c_str(), shortPath, MAX_PATH), 0u);
    const std::string alias = std::string(shortPath).substr(std::string(shortPath).rfind('\\') + 1);
    // A volume that makes no aliases gives the long name back; the test then stops here, as there
    // is nothing to collide with.
    ASSERT_NE(alias, longName);
    g_Sfx->stop = 0;
    GivenMember member("the member", false);
    const std::vector<std::string> boxes = CreateOutputFile(directory.path + "\\" + alias, member);
    // The message is evaluated only when the check fails, and then boxes has a first element.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(g_Sfx->stop, 0);
    EXPECT_EQ(directory.Read(longName), "the report");
    std::vector<std::string> names = directory.Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {alias, longName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The member's file is the one found under its own name.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory.path + "\\" + alias).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    // The search matches aliases too but reports the long name. Equality shows that the alias is
    // now the real name of the member's file and no longer the short name of the report.
    EXPECT_STREQ(found.cFileName, alias.c_str());
    EXPECT_EQ(directory.Read(alias), "the member");
}

}  // namespace
