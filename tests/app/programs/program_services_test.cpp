// Finding programs by name, naming them, the icon a file name shows, and
// shell shortcut files written and read back, on real files, registry keys
// and shell objects under Wine.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/programs/program_description.h"
#include "app/programs/program_lookup.h"
#include "app/programs/programs_install.h"
#include "app/programs/shell_links.h"
#include "app/startup/program_paths.h"
#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/file_types/file_types_neighbours.h"
#include "menus/icon_chooser/file_icons.h"
#include "tests/app/programs/ne_image_writer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "windows/shortcuts/shell_link_services.h"

namespace {

// Ends in a backslash, so a program name can be appended directly. The key lies under
// HKEY_LOCAL_MACHINE, so entries outlast the test unless RemoveAppPath takes them away.
constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// The id expected for a program name that leads to no file.
constexpr int32_t kPlainFileIcon = 9039;
// The id expected for wildcards, for names that are no file, and for extensions without a
// registered type.
constexpr int32_t kGenericIcon = 9040;

// The result has no trailing backslash; callers add their own.
std::string ModuleDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    return directory.substr(0, directory.rfind('\\'));
}

// The tests that use this path need version_tool.exe to lie beside the test program.
std::string VersionToolPath() { return ModuleDirectory() + "\\version_tool.exe"; }

// Returns void because ASSERT_NE leaves the function with a plain return. A failure ends only this
// helper, and the calling test goes on.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    // Empty input skips the write but still leaves a file of zero bytes, which the EMPTY.EXE case
    // needs.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates the key if it is missing and sets its default value, the one without a name.
// REG_EXPAND_SZ can be passed for values that hold environment variables.
void SetAppPath(const std::string& program, const std::string& value, DWORD type = REG_SZ) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kAppPathsKey + program).c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    // The size counts the terminating zero, as the registry expects for string values.
    RegSetValueExA(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

void RemoveAppPath(const std::string& program) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kAppPathsKey + program).c_str()); }

// Each test gets an empty folder of its own in the temporary directory.
class ProgramServicesTest : public TaskSystemTest {
protected:
    // The shell link objects are COM objects, so COM has to be running on this thread before the
    // first test and until the last one is done.
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);  // the character tables come with the text table
        InstallPathNormalizer();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char longTemp[MAX_PATH];
        // The temporary directory may be given in its short 8.3 form. The tests compare paths as
        // text, so the folder is named in its long form from the start.
        GetLongPathNameA(temp, longTemp, MAX_PATH);
        // The process id keeps two runs at the same time apart. Within one run each test uses the
        // same name, so TearDown has to leave nothing behind.
        folder_ = std::string(longTemp) + "velt_programs_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        // Files go first, since RemoveDirectoryA only removes an empty directory. Names that were
        // placed but never created simply fail to delete.
        for (const std::string& file : made_) DeleteFileA(file.c_str());
        RemoveDirectoryA(folder_.c_str());
        // The services installed by SetUp or by a test are global, so they are put back before the
        // base class takes the task system down.
        ResetPathServices();
        ResetFileTypeServices();
        TaskSystemTest::TearDown();
    }

    // A path in the test's folder; the file is removed after the test.
    std::string Place(const std::string& name) {
        // Only notes the path; creating the file is up to the caller. The path is returned as a
        // copy, so later growth of made_ does not affect it.
        made_.push_back(folder_ + "\\" + name);
        return made_.back();
    }
    // The default content is a single byte, too short for any program header, so such a file can
    // be named only after its file name.
    std::string MakeFile(const std::string& name, const std::vector<uint8_t>& bytes = {'x'}) {
        const std::string path = Place(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    std::string folder_;
    std::vector<std::string> made_;
};

std::string Find(const std::string& name) { return Str(AutoString(FindProgramPath(Text(name)))); }
std::string Describe(const std::string& path) { return Str(AutoString(GetProgramDescription(Text(path)))); }
std::string Resolve(const std::string& path, uint32_t flags) {
    return Str(AutoString(ResolveShellLink(Text(path), flags)));
}

TEST_F(ProgramServicesTest, CompanionProgramsLieBesideVelwin) {
    // The test does not create this folder, so the companions have to be recognised by name alone.
    // The directory is set back to empty at the end because it is a global that the lookup reads.
    ProgramDirectory.AssignCStr("C:\\Velwin Home");
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"Mandrex.exe", "C:\\Velwin Home\\Mandrex.exe"},
        {"REMOVE.EXE", "C:\\Velwin Home\\REMOVE.EXE"},
        {"order", "C:\\Velwin Home\\order.exe"},  // written without its extension
    };
    for (const auto& c : cases) EXPECT_EQ(c.found, Find(c.name)) << c.name;
    ProgramDirectory.AssignCStr("");
}

TEST_F(ProgramServicesTest, AppPathsEntriesNameTheProgramWithOrWithoutQuotes) {
    // Both names hold a blank, so a lookup that splits the value at a blank would return a cut
    // path.
    const std::string plain = MakeFile("plain tool.exe");
    const std::string quoted = MakeFile("quoted tool.exe");
    SetAppPath("veltplain.exe", plain);
    // The stored value is enclosed in quotes, but the lookup has to return the bare path.
    SetAppPath("VeltQuoted.exe", "\"" + quoted + "\"");
    SetEnvironmentVariableA("VELT_FOLDER", folder_.c_str());
    // The variable is set in this process only. The value has to be expanded to the folder before
    // it equals the plain tool's path.
    SetAppPath("veltexpanded.exe", "%VELT_FOLDER%\\plain tool.exe", REG_EXPAND_SZ);
    SetAppPath("veltroot.exe", "C:\\");
    EXPECT_EQ(plain, Find("veltplain.exe"));
    EXPECT_EQ(plain, Find("VELTPLAIN"));  // the default extension, any case
    EXPECT_EQ(quoted, Find("veltquoted.exe"));
    EXPECT_EQ(plain, Find("veltexpanded"));
    EXPECT_EQ("", Find("veltroot"));  // a root is no program
    for (const char* name : {"veltplain.exe", "VeltQuoted.exe", "veltexpanded.exe", "veltroot.exe"})
        RemoveAppPath(name);
}

TEST_F(ProgramServicesTest, NamesAreLookedUpOnTheSearchPath) {
    const std::string onPath = MakeFile("veltonpath.exe");
    const std::string otherExtension = MakeFile("veltbatch.bat");
    // 32767 characters plus the terminating zero is the longest value an environment variable can
    // have.
    char oldPath[32768];
    const DWORD oldLength = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    // The test folder is put in front of the old path, so its files are found before any others of
    // the same name.
    SetEnvironmentVariableA("PATH", (folder_ + ";" + std::string(oldPath, oldLength)).c_str());
    EXPECT_EQ(onPath, Find("veltonpath"));
    EXPECT_EQ(onPath, Find("VELTONPATH.EXE"));
    EXPECT_EQ(otherExtension, Find("veltbatch.bat"));
    EXPECT_EQ("", Find("veltbatch"));  // a name without '.' is a .exe
    EXPECT_EQ("", Find("veltnowhere.exe"));
    // Restored because the variable belongs to the whole process and later tests search it too.
    SetEnvironmentVariableA("PATH", std::string(oldPath, oldLength).c_str());
}

TEST_F(ProgramServicesTest, UsablePathsStayAndInvalidNamesFindNothing) {
    // A path that names a file is returned unchanged, even inside an archive. A bare drive or
    // archive root, an empty name, a wildcard, a '|' and a trailing dot all give an empty result.
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"C:\\some dir\\tool.exe", "C:\\some dir\\tool.exe"},  // a full path, even of no file
        {"C:\\a.zip:\\tool.exe", "C:\\a.zip:\\tool.exe"},
        {"C:", ""},
        {"C:\\a.zip:", ""},
        {"", ""},
        {"tool*.exe", ""},
        {"a|b", ""},
        {"name.", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, Find(c.name)) << c.name;
}

TEST_F(ProgramServicesTest, SixteenBitProgramsAreNamedByTheirModuleDescription) {
    struct Case {
        const char* file;
        std::string description;
        const char* expected;
    } cases[] = {
        {"CLOCK.EXE", "Clock", "Clock"},
        {"winfile.exe", "File Manager", "File Manager"},  // the extension in any case
        {"PBRUSH.EXE", "  Paintbrush - Copyright 1990 Someone", "Paintbrush"},
        {"TERMINAL.EXE", "Terminal Version 3.1", "Terminal"},
        {"NOTEPAD.EXE", "Notepad, Ver. 3", "Notepad"},
        {"CALC.EXE", "Calculator (c) 1991", "Calculator"},
        {"CARDS.EXE", "Cardfile \xa9 Someone", "Cardfile"},
        {"MPLAYER.EXE", "Media Player Rev. 2", "Media Player"},
        {"RECORDER.EXE", "Recorder Release 3", "Recorder"},
        {"CONTROL.EXE", "Control Panel\x01garbage", "Control Panel"},
        {"WRITE.EXE", "Word processor WRITE.EXE", "Write"},  // only the file name: the name itself
        {"SOL.EXE", "S", "Sol"},                              // one character is no description
        {"SETUP.EXE", "(C) 1992", "Setup"},                   // nothing before the marker
    };
    for (const Case& c : cases) {
        const std::string path = MakeFile(c.file, MakeNeImage(c.description));
        EXPECT_EQ(c.expected, Describe(path)) << c.description;
    }
}

TEST_F(ProgramServicesTest, ShortOrDamagedHeadersGiveTheFileName) {
    std::vector<uint8_t> cut = MakeNeImage("Cut description");
    // The length byte still says 15 while only 11 characters are left.
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> wrongHeader = MakeNeImage("Wrong header");
    // Points the new header to 0x7000, far past the end of this small file.
    PutWord(wrongHeader, 60, 0x7000);
    const struct {
        const char* file;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"EMPTY.EXE", {}},
        {"TWOBYTES.EXE", {'M', 'Z'}},
        {"CUTTEXT.EXE", cut},
        {"FARHEAD.EXE", wrongHeader},
    };
    for (const auto& c : cases) {
        const std::string path = MakeFile(c.file, c.bytes);
        // Builds the fallback name: the part before the dot with its first letter kept and the
        // rest in lower case, so CUTTEXT.EXE gives "Cuttext".
        std::string expected = std::string(c.file).substr(0, std::string(c.file).find('.'));
        for (size_t i = 1; i < expected.size(); ++i) expected[i] = char(tolower(expected[i]));
        EXPECT_EQ(expected, Describe(path)) << c.file;
    }
}

TEST_F(ProgramServicesTest, VersionResourceNamesAProgram) {
    // The ':' and '?' cannot occur in a Windows file name, so this text can only come from the
    // version resource.
    EXPECT_EQ("Tool: the best?", Describe(VersionToolPath()));
    // A name with blanks and the .EXE test in upper case change nothing.
    const std::string copy = Place("TOOL COPY.EXE");
    // Place notes the copy for removal; FALSE lets the copy replace a file left by an earlier run.
    ASSERT_TRUE(CopyFileA(VersionToolPath().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ("Tool: the best?", Describe(copy));
}

TEST_F(ProgramServicesTest, FileNamesAreRecasedWhenWrittenInOneCase) {
    // Only the last extension is dropped. A name in one case gets a capital first letter, as
    // README gives "Readme", while mixed case as in MyTool stays. What is left after dropping the
    // extension is not recased if it still holds a blank or a dot: "READ ME" and "TAR.GZ" stay as
    // they are.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"notes.txt", "Notes"},
        {"README", "Readme"},
        {"MyTool.exe", "MyTool"},
        {"READ ME.TXT", "READ ME"},
        {"a.b.txt", "a.b"},
        {"TAR.GZ.TGZ", "TAR.GZ"},
        {"C:\\x.zip:\\INNER.EXE", "Inner"},  // inside an archive only the name counts
    };
    for (const Case& c : cases) {
        // A path with a colon is used as it stands and needs no file; the other names are created
        // in the test folder first.
        const std::string path = std::string(c.path).find(':') == std::string::npos ? MakeFile(c.path) : c.path;
        EXPECT_EQ(c.expected, Describe(path)) << c.path;
    }
}

// Services of the file types and the icon store, recorded.
std::vector<std::string> g_IconCalls;
// Reports one icon found but hands out null handles, which is enough because FakeAddIcon ignores
// its arguments.
int FakeShellIcons(const RcString& path, HICON* large, HICON* small, int) {
    g_IconCalls.push_back("icons " + Str(path));
    *large = nullptr;
    *small = nullptr;
    return 1;
}
// The returned id differs from both built-in ids, so a result of 12345 shows that the icon came
// through the store.
int32_t FakeAddIcon(HICON, HICON) {
    g_IconCalls.push_back("add");
    return 12345;
}

TEST_F(ProgramServicesTest, IconIdsOfWildcardsProgramsAndOtherFiles) {
    g_FileTypeServices.extractShellIcons = FakeShellIcons;
    g_FileTypeServices.addIcon = FakeAddIcon;
    g_IconCalls.clear();
    // These names must be answered without asking the shell for icons, which the empty call list
    // afterwards confirms.
    for (const char* name : {"*.txt", "a.t?t", "x.*", "noext*", "dir.d\\name", "C:", "*"})
        EXPECT_EQ(kGenericIcon, GetFileIconId(Text(name))) << name;
    EXPECT_TRUE(g_IconCalls.empty());
    // A program that cannot be found gets the plain icon, again without a call to the services.
    EXPECT_EQ(kPlainFileIcon, GetFileIconId(Text("veltnowhere.exe")));
    EXPECT_TRUE(g_IconCalls.empty());
    EXPECT_EQ(12345, GetFileIconId(Text(VersionToolPath())));
    // One extraction and one store call, in that order; a second lookup of the icon would make the
    // list longer.
    ASSERT_EQ(2u, g_IconCalls.size());
    EXPECT_EQ("icons " + VersionToolPath(), g_IconCalls[0]);
    // A name without a dot is its own extension; without a registered type
    // the generic icon.
    CreateFileTypeList();
    // The registered command carries an argument, but the icon has to be taken from the program
    // alone: the expected call names the path without "%1".
    ASSERT_EQ(1, RegisterFileType(Text("veltnodot"), Text(VersionToolPath() + " \"%1\""), Text("Test type")));
    g_IconCalls.clear();
    EXPECT_EQ(12345, GetFileIconId(Text("veltnodot")));
    EXPECT_EQ(std::vector<std::string>({"icons " + VersionToolPath(), "add"}), g_IconCalls);
    EXPECT_EQ(kGenericIcon, GetFileIconId(Text("letter.veltnone")));
    // The type is unregistered while the list still exists, and the list is destroyed after it.
    UnregisterFileType(Text("veltnodot"));
    DestroyFileTypeList();
}

TEST_F(ProgramServicesTest, ShortcutsKeepTargetArgumentsAndResolveToTheTarget) {
    const std::string link = Place("tool.lnk");
    // CreateShellLink returns 1 when the file is written. The arguments hold quotes, a blank and
    // '&', and none of them may show up in the resolved path.
    ASSERT_EQ(1, CreateShellLink(Text(VersionToolPath()), Text(link), Text("The tool"), Text("\"a b.txt\" c&d")));
    ASSERT_TRUE(FileExists(link));
    for (uint32_t flags : {0u, kResolveNoRoot}) EXPECT_EQ(VersionToolPath(), Resolve(link, flags)) << flags;
    // Without an icon file of its own the target stays.
    EXPECT_EQ(VersionToolPath(), Resolve(link, kResolveNoRoot | kResolveIconFile));
    // Plain files and paths inside archives stay as they are.
    const std::string plain = MakeFile("plain.txt");
    EXPECT_EQ(plain, Resolve(plain, 0));
    // This path ends in .lnk too, but it lies inside tool.lnk as if that were an archive, so it
    // must not be opened as a shortcut.
    EXPECT_EQ(link + ":\\x.lnk", Resolve(link + ":\\x.lnk", 0));
}

TEST_F(ProgramServicesTest, AShortcutToADriveRootResolvesToItselfWithTheRootRefused) {
    const std::string link = Place("drive.lnk");
    ASSERT_EQ(1, CreateShellLink(Text("C:\\"), Text(link), Text("Drive"), Text("")));
    // A caller that refuses roots gets the shortcut's own path back, not an empty string. Without
    // the flag the root comes back as "C:", without its backslash.
    EXPECT_EQ(link, Resolve(link, kResolveNoRoot));
    EXPECT_EQ("C:", Resolve(link, 0));
}

// The file windows ask the installed services where a shortcut leads: a
// shortcut to a folder gives the folder.
TEST_F(ProgramServicesTest, InstalledServicesResolveAShortcutToAFolder) {
    // Place only supplies the path here. TearDown deletes files, not directories, so the test
    // removes this folder itself; otherwise the test folder could not be removed either.
    const std::string folder = Place("target folder");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string link = Place("folder.lnk");
    ASSERT_EQ(1, CreateShellLink(Text(folder), Text(link), Text("Folder"), Text("")));
    // From here on the call goes through the installed function pointer, the way other modules
    // reach it, and not through the local Resolve helper.
    InstallPrograms();
    EXPECT_EQ(folder, Str(AutoString(g_FileTypeServices.resolveShellLink(Text(link), 0))));
    const std::string plain = MakeFile("plain.txt");
    EXPECT_EQ(plain, Str(AutoString(g_FileTypeServices.resolveShellLink(Text(plain), 0))));
    DeleteFileA(link.c_str());
    RemoveDirectoryA(folder.c_str());
    // InstallPrograms sets more service tables than TearDown resets, so the test puts them back
    // itself to keep them from reaching later tests.
    ResetFileTypeServices();
    ResetIconChooserNeighbours();
    ResetShellLinkServices();
    ResetFileTypesNeighbours();
}

TEST_F(ProgramServicesTest, TheIconFileOfAShortcutIsPreferredWithItsFlag) {
    const std::string link = Place("icon.lnk");
    const std::string iconFile = MakeFile("icons.ico");
    ASSERT_EQ(1, CreateShellLink(Text(VersionToolPath()), Text(link), Text(""), Text("")));
    // The icon location is set on the saved shortcut through the shell.
    IShellLinkA* shellLink = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                           reinterpret_cast<void**>(&shellLink))));
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    // IPersistFile takes wide paths only, although the link interface used here is the 8-bit one.
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    // Loading the saved shortcut first keeps its target; saving a fresh object would write a
    // shortcut with nothing but the icon.
    ASSERT_TRUE(SUCCEEDED(file->Load(wide, STGM_READ)));
    shellLink->SetIconLocation(iconFile.c_str(), 0);
    ASSERT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
    // Both interfaces are released before the shortcut is resolved, so the resolver reads the
    // saved file on its own.
    file->Release();
    shellLink->Release();
    EXPECT_EQ(iconFile, Resolve(link, kResolveNoRoot | kResolveIconFile));
    // The same shortcut without the icon flag still leads to its target, so the flag alone decides
    // between the two.
    EXPECT_EQ(VersionToolPath(), Resolve(link, kResolveNoRoot));
    // The icon chooser asks for the icon file and gets nothing for a file
    // that is no shortcut.
    InstallPrograms();
    EXPECT_EQ(iconFile, Str(AutoString(g_IconChooserNeighbours.shortcutIconFile(Text(link)))));
    EXPECT_EQ("", Str(AutoString(g_IconChooserNeighbours.shortcutIconFile(Text(iconFile)))));
    ResetIconChooserNeighbours();
    ResetShellLinkServices();
    ResetFileTypesNeighbours();
}

TEST_F(ProgramServicesTest, ALinkPathTooLongForTheShellIsRefusedAndNothingIsWritten) {
    // Long enough that a path cut to the shell's limit would still name a
    // file in the test's folder.
    std::string name = "long";
    while (folder_.size() + 1 + name.size() + 4 < MAX_PATH + 20) name += "x";
    // The loop above stops when the whole path, with its backslash and ".lnk", has MAX_PATH + 20 =
    // 280 characters. Place is not used because no file is expected.
    const std::string link = folder_ + "\\" + name + ".lnk";
    EXPECT_EQ(0, CreateShellLink(Text(VersionToolPath()), Text(link), Text(""), Text("")));
    WIN32_FIND_DATAA found;
    // Lists the whole folder instead of asking for the long name, so a file written under a
    // shortened name is noticed too.
    const HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
    std::vector<std::string> names;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Skips the "." and ".." entries that each directory listing brings along.
            if (found.cFileName[0] != '.') names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(names.empty()) << names.front();
}

}  // namespace
