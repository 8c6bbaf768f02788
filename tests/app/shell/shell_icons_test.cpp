// The shell's icons and items under Wine's shell: the walk from My
// Computer, system image list ids, extracted icon pairs, the folder
// fallbacks of path icons and .pif icons through a stand-in reader.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/icons/icon_store.h"
#include "app/shell/my_computer_path.h"
#include "app/shell/shell_icon_extract.h"
#include "app/shell/shell_icons.h"
#include "app/shell/shell_install.h"
#include "app/shell/shell_objects.h"
#include "foundation/config/file_types.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_rescan.h"
#include "fs/listing/dir_entry.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "ui/ui_upcalls.h"
#include "windows/tree/list/path_icon.h"

namespace {

constexpr int32_t kClosedFolder = 9037;
constexpr int32_t kOpenFolder = 9038;
constexpr int32_t kArchiveSmall = 9063;
constexpr int32_t kArchiveLarge = 9069;
constexpr int32_t kFirstStoredFileIcon = 10000;
const char kMyComputerParsingName[] = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

std::string ThisProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

std::string LongName(size_t length) { return std::string(length, 'n'); }

// The parsing name of an item in its folder, full or relative.
std::string ParsingName(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF form) {
    STRRET name = {};
    if (FAILED(folder->GetDisplayNameOf(item, form, &name))) return "<none>";
    char text[MAX_PATH * 2] = "";
    StrRetToBufA(&name, item, text, sizeof(text));
    return text;
}

// What the stand-in reader of .pif files answers.
int32_t g_PifAnswer;
std::string g_PifFile;
std::vector<std::string> g_PifsRead;
int32_t StandInPifReader(const char* pifPath, char* file, int32_t* index) {
    g_PifsRead.push_back(pifPath);
    lstrcpynA(file, g_PifFile.c_str(), MAX_PATH);
    *index = 0;
    return g_PifAnswer;
}

// Each test gets a folder of its own with a subfolder, a text file and a
// .pif file, and the shell namespace installed.
class ShellIconsTest : public TaskSystemTest {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char longTemp[MAX_PATH];
        GetLongPathNameA(temp, longTemp, MAX_PATH);
        parent_ = longTemp;
        if (parent_.back() == '\\') parent_.pop_back();
        leaf_ = "velt_shell_" + std::to_string(GetCurrentProcessId());
        folder_ = parent_ + "\\" + leaf_;
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA((folder_ + "\\sub").c_str(), nullptr);
        WriteFile(folder_ + "\\note.txt");
        WriteFile(folder_ + "\\old.pif");
        iconCache_ = folder_ + "\\icons.ics";
        ASSERT_TRUE(LoadIconStore(iconCache_.c_str()));
        InstallShellNamespace();
        g_PifsRead.clear();
        SetPifIconResolver(StandInPifReader);
    }
    void TearDown() override {
        SetPifIconResolver(nullptr);
        SetShellIconSource(nullptr);
        ResetEntryIconServices();
        ResetFileTypeServices();
        ResetDriveRescanHooks();
        ResetUiUpcalls();
        for (const char* name : {"\\note.txt", "\\old.pif", "\\icons.ics"}) DeleteFileA((folder_ + name).c_str());
        RemoveDirectoryA((folder_ + "\\sub").c_str());
        RemoveDirectoryA(folder_.c_str());
        TaskSystemTest::TearDown();
    }
    static void WriteFile(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
        DWORD written = 0;
        ::WriteFile(file, "x", 1, &written, nullptr);
        CloseHandle(file);
    }
    // The system image list id SHGetFileInfoA itself gives a path.
    static int32_t SystemId(const std::string& path, bool open) {
        SHFILEINFOA info = {};
        const UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
        if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof(info), flags)) return 0;
        return -10 - info.iIcon;
    }

    std::string parent_, leaf_, folder_, iconCache_;
};

TEST_F(ShellIconsTest, PathsAreWalkedDownFromMyComputer) {
    struct Case {
        std::string path;
        std::string itemInFolder;  // the item's name in the folder it was bound in
        std::string itemFull;      // its full parsing name
    };
    const Case cases[] = {
        // A drive root is an item of My Computer.
        {"C:", "C:\\", "C:\\"},
        {"C:\\", "C:\\", "C:\\"},
        // A directory below a root is an item of the drive's folder.
        {"C:\\windows", "windows", "C:\\windows"},
        {folder_ + "\\sub", "sub", folder_ + "\\sub"},
        {folder_ + "\\note.txt\\", "note.txt", folder_ + "\\note.txt"},
        // Too short to walk: My Computer itself, an item of the desktop.
        {"", kMyComputerParsingName, kMyComputerParsingName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        IShellFolder* folder = nullptr;
        LPITEMIDLIST item = nullptr;
        ASSERT_TRUE(BindMyComputerPath(c.path.c_str(), &folder, &item));
        EXPECT_STRCASEEQ(c.itemInFolder.c_str(),
                         ParsingName(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING).c_str());
        EXPECT_STRCASEEQ(c.itemFull.c_str(), ParsingName(folder, item, SHGDN_FORPARSING).c_str());
        FreeShellItem(item);
        folder->Release();
    }
}

TEST_F(ShellIconsTest, AWalkThatCannotGoOnHandsOutNothing) {
    const std::string cases[] = {
        folder_ + "\\missing\\note.txt",
        folder_ + "\\" + LongName(300),
        // The name exists shortened: it must not be reached.
        folder_ + "\\note.txt" + LongName(300),
        "Q:\\nothing",
        // Two separators in a row: an empty name between them.
        folder_ + "\\\\sub",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        IShellFolder* folder = nullptr;
        LPITEMIDLIST item = nullptr;
        EXPECT_FALSE(BindMyComputerPath(path.c_str(), &folder, &item));
        EXPECT_EQ(nullptr, folder);
        EXPECT_EQ(nullptr, item);
    }
}

TEST_F(ShellIconsTest, NamesFitTheShellWholeOrNotAtAll) {
    struct Case {
        size_t length;
        bool fits;
    };
    // The wide name holds 260 characters with its NUL.
    const Case cases[] = {{0, true}, {1, true}, {259, true}, {260, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name = LongName(c.length);
        WCHAR wide[kShellWideNameLength];
        wide[0] = L'?';
        EXPECT_EQ(c.fits, ToShellWideName(name.data(), int32_t(name.size()), wide));
        EXPECT_EQ(c.fits, FitsShellWideName(name.data(), int32_t(name.size())));
        if (c.fits) {
            EXPECT_EQ(c.length, wcslen(wide));
        }
    }
}

TEST_F(ShellIconsTest, FilesAndFoldersGetSystemImageListIds) {
    struct Case {
        std::string path;
        bool open;
    };
    const Case cases[] = {
        {folder_ + "\\note.txt", false},
        {folder_ + "\\sub", false},
        {folder_ + "\\sub", true},
        {ThisProgram(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.open ? " open" : ""));
        int32_t id = 0;
        ASSERT_TRUE(GetShellIconId(c.path.c_str(), &id, c.open));
        EXPECT_LT(id, -9);
        EXPECT_EQ(SystemId(c.path, c.open), id);
        EXPECT_NE(nullptr, ShellSmallImageList());
        EXPECT_NE(nullptr, g_UiUpcalls.smallImageList());
    }
    int32_t id = 0;
    EXPECT_FALSE(GetShellIconId((folder_ + "\\missing.txt").c_str(), &id, false));
    EXPECT_TRUE(g_PifsRead.empty());
}

TEST_F(ShellIconsTest, PifFilesShowTheIconTheyName) {
    struct Case {
        int32_t answer;
        std::string file;  // what the reader names
        bool found;
    };
    const Case cases[] = {
        {kPifIconLocation, ThisProgram(), true},
        {kPifProgramPath, "C:\\windows\\notepad.exe", true},
        {kPifNothing, "", false},
        // An icon location without an icon in it.
        {kPifIconLocation, folder_ + "\\note.txt", false},
    };
    const std::string pif = folder_ + "\\old.pif";
    // A folder whose name ends in .pif is a folder.
    const std::string folderPif = folder_ + "\\sub.pif";
    ASSERT_TRUE(CreateDirectoryA(folderPif.c_str(), nullptr));
    int32_t folderId = 0;
    EXPECT_TRUE(GetShellIconId(folderPif.c_str(), &folderId, false));
    EXPECT_EQ(SystemId(folderPif, false), folderId);
    EXPECT_TRUE(g_PifsRead.empty());
    RemoveDirectoryA(folderPif.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        g_PifAnswer = c.answer;
        g_PifFile = c.file;
        g_PifsRead.clear();
        int32_t id = 0;
        EXPECT_EQ(c.found, GetShellIconId(pif.c_str(), &id, false));
        EXPECT_EQ(std::vector<std::string>{pif}, g_PifsRead);
        if (!c.found) continue;
        if (c.answer == kPifIconLocation) {
            EXPECT_GE(id, kFirstStoredFileIcon);
            EXPECT_NE(nullptr, FindIcon(id));
        } else {
            EXPECT_EQ(SystemId(pif, false), id);
        }
    }
}

// A shell link saved under a .pif name: what the real reader takes from it.
void SaveLink(const std::string& path, const std::string& target, const std::string& iconFile) {
    IShellLinkA* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(target.c_str());
    if (!iconFile.empty()) link->SetIconLocation(iconFile.c_str(), 0);
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE))) << path;
    file->Release();
    link->Release();
}

TEST_F(ShellIconsTest, PifReaderFindsIconLocationOrProgram) {
    struct Case {
        std::string iconFile;  // empty: the link names none
        int32_t expected;
    };
    const Case cases[] = {
        {ThisProgram(), kPifIconLocation},
        {"", kPifProgramPath},
    };
    const std::string pif = folder_ + "\\link.pif";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconFile);
        SaveLink(pif, ThisProgram(), c.iconFile);
        char file[MAX_PATH] = "";
        int32_t index = -1;
        EXPECT_EQ(c.expected, ResolvePifIcon(pif.c_str(), file, &index));
        EXPECT_STRCASEEQ(ThisProgram().c_str(), file);
        if (c.expected == kPifIconLocation) {
            EXPECT_EQ(0, index);
        }
    }
    DeleteFileA(pif.c_str());
    // A file that is no shell link, and one that is not there.
    char file[MAX_PATH] = "";
    int32_t index = -1;
    EXPECT_EQ(kPifNothing, ResolvePifIcon((folder_ + "\\old.pif").c_str(), file, &index));
    EXPECT_EQ(kPifNothing, ResolvePifIcon((folder_ + "\\gone.pif").c_str(), file, &index));
}

// The pixels of a draw in a square of a background colour; the number of
// them changed inside and outside the given size.
struct DrawnPixels {
    int inside = 0, outside = 0;
};
DrawnPixels DrawIn(IconRecord* record, int32_t size) {
    constexpr int32_t kCanvas = 96;
    constexpr COLORREF kBackground = RGB(255, 0, 255);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kCanvas, kCanvas);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(kBackground);
    RECT all = {0, 0, kCanvas, kCanvas};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    record->Draw(dc, 0, 0, size, size);
    DrawnPixels drawn;
    for (int32_t y = 0; y < kCanvas; y += 2)
        for (int32_t x = 0; x < kCanvas; x += 2) {
            if (GetPixel(dc, x, y) == kBackground) continue;
            (x < size && y < size ? drawn.inside : drawn.outside)++;
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

TEST_F(ShellIconsTest, TheClosedFolderIsDrawnLargeFromItsOwnIcon) {
    ASSERT_TRUE(AddStandardIcons());
    IconRecord* folder = FindIcon(kClosedFolder);
    ASSERT_NE(nullptr, folder);
    const int32_t small = GetSystemMetrics(SM_CXSMICON);
    for (int32_t size : {small, GetSystemMetrics(SM_CXICON), 64}) {
        SCOPED_TRACE(size);
        const DrawnPixels drawn = DrawIn(folder, size);
        EXPECT_EQ(0, drawn.outside);
        EXPECT_GT(drawn.inside, 0);
        // A larger square is filled by the picture, not by a small copy.
        if (size > small) {
            EXPECT_GT(drawn.inside, DrawIn(folder, small).inside * 2);
        }
    }
}

TEST_F(ShellIconsTest, IconPairsComeFromTheShellsItems) {
    struct Case {
        std::string path;
        int32_t which;
        bool found;
    };
    const Case cases[] = {
        {ThisProgram(), -1, true},
        {folder_ + "\\sub", 0, true},
        {folder_ + "\\sub", kOpenFolderPicture, true},
        {"C:\\", 0, true},
        {folder_ + "\\missing.exe", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.which));
        HICON large = reinterpret_cast<HICON>(1), small = reinterpret_cast<HICON>(1);
        EXPECT_EQ(c.found, ExtractShellIcons(c.path.c_str(), &large, &small, c.which));
        EXPECT_EQ(c.found, large != nullptr);
        EXPECT_EQ(c.found, small != nullptr);
        ICONINFO info = {};
        if (large && GetIconInfo(large, &info)) {
            BITMAP bitmap = {};
            GetObjectA(info.hbmMask, sizeof(bitmap), &bitmap);
            EXPECT_EQ(GetSystemMetrics(SM_CXICON), bitmap.bmWidth);
            DeleteObject(info.hbmMask);
            if (info.hbmColor) DeleteObject(info.hbmColor);
        }
        if (large) DestroyIcon(large);
        if (small) DestroyIcon(small);
    }
    // The file types and the drive rescan take theirs from the same place.
    HICON large = nullptr, small = nullptr;
    ASSERT_TRUE(g_FileTypeServices.extractShellIcons(Text(ThisProgram()), &large, &small, -1));
    DestroyIcon(large);
    DestroyIcon(small);
    ASSERT_TRUE(g_DriveRescanHooks.extractShellIcons("C:\\", &small, &large));
    DestroyIcon(large);
    DestroyIcon(small);
}

TEST_F(ShellIconsTest, PathIconsFallBackToTheFolderPictures) {
    struct Case {
        std::string path;
        bool forceDefault, open;
        int32_t expected;  // 0: the shell's own id
    };
    const Case cases[] = {
        {folder_ + "\\sub", false, false, 0},
        {folder_ + "\\sub", false, true, 0},
        {folder_ + "\\sub", true, false, kClosedFolder},
        {folder_ + "\\sub", true, true, kOpenFolder},
        {folder_ + "\\missing", false, false, kClosedFolder},
        {folder_ + "\\missing", false, true, kOpenFolder},
        // Container roots show their own icon, closed or open.
        {folder_ + "\\pack.zip:", false, false, kArchiveSmall},
        {folder_ + "\\pack.zip:", false, true, kArchiveLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.forceDefault ? " default" : "") + (c.open ? " open" : ""));
        const int32_t expected = c.expected ? c.expected : SystemId(c.path, c.open);
        EXPECT_LT(expected != c.expected ? expected : -10, -9);
        EXPECT_EQ(expected, GetPathIconId(Text(c.path), c.forceDefault, c.open));
    }
}

TEST_F(ShellIconsTest, ADirectoryEntryShowsTheClosedFolderLarge) {
    struct Case {
        const char* name;
        int32_t expected;  // 0: the shell's closed folder id
    };
    const Case cases[] = {{"missing", kClosedFolder}, {"sub", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileNameString name;
        name.InitCStr(c.name, kCaseSensitive);
        DirEntry entry(name);
        name.Release();
        entry.isDirectory = 1;
        // The large slot asks the shell for the closed folder as well.
        const int32_t expected = c.expected ? c.expected : SystemId(folder_ + "\\" + c.name, false);
        EXPECT_EQ(expected, entry.GetIconId(Text(folder_), 0, 1));
    }
}

}  // namespace
