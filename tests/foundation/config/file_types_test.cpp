/*
 * Checks how file type associations are read from, written to and removed from the registry,
 * working on real keys below HKEY_CLASSES_ROOT. Each test plants keys with SetValue, calls the
 * functions of file_types.h, and compares the list records, the registry and the calls recorded by
 * FakeServices. The fixture clears the test keys before and after every test and swaps in the fake
 * services before it creates the list, so no test sees keys or icon ids of another. A new test has
 * to keep its key names within the prefixes that IsTestKey accepts, or clean up after itself.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/config/file_types.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"

namespace {

// Every key a test makes below HKEY_CLASSES_ROOT starts with ".velt" or
// "velt"; the fixture removes them all (the prefix is a throwaway one).
bool IsTestKey(const char* name) {
    // The comparison ignores case because registration writes extensions in upper case, such as
    // ".VELTNEW", while the tests plant lower case names.
    return _strnicmp(name, ".velt", 5) == 0 || _strnicmp(name, "velt", 4) == 0;
}

// Works in two passes: names are collected first and deleted afterwards, because deleting a key
// during the enumeration would shift the indexes and skip its neighbours.
void RemoveTestKeys() {
    std::vector<std::string> doomed;
    // A registry key name has at most 255 characters, so 256 bytes hold it with its terminator.
    char name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites the length with that of the name it found, so it must be set back to
        // the buffer size on every pass.
        DWORD length = sizeof(name);
        // Any error ends the loop, the regular one being that no more subkeys are left.
        if (RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        if (IsTestKey(name)) doomed.push_back(name);
    }
    // Takes the whole tree, since the keys have subkeys such as shell\open\command that a plain
    // key deletion would refuse.
    for (const std::string& key : doomed) RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
}

// Writes the default value of a key. An ASSERT in here ends only this helper, not the calling
// test, and it needs the void return type.
void SetValue(const std::string& path, const std::string& data, DWORD type = REG_SZ) {
    HKEY key;
    // Creates missing parent keys along the path and opens a key that already exists, so the same
    // call also changes a value, as the reload test does.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating zero, which string values in the registry are expected to
    // include.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                             DWORD(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool ClassKeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The default value of a key below HKEY_CLASSES_ROOT and its type; "<none>"
// when missing.
std::string DefaultValue(const std::string& path, DWORD* type = nullptr) {
    char buffer[1024];
    DWORD size = sizeof(buffer);
    DWORD found = 0;
    // RRF_NOEXPAND hands back the text as stored, so a test can tell "%VELT_TOOLS%\v.exe" from its
    // expanded form.
    if (RegGetValueA(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     &found, buffer, &size) != ERROR_SUCCESS)
        return "<none>";
    if (type) *type = found;
    return buffer;
}

// Ties an RcString to a scope, so that a failing ASSERT, which leaves the test early, still
// releases it.
struct Str {
    RcString s;
    explicit Str(const char* text = "") { s.InitCStr(text); }
    // Takes over the reference the caller holds without adding one. It suits strings returned by
    // the Get functions, which are released once the temporary ends.
    explicit Str(RcString taken) : s(taken) {}
    ~Str() { s.Release(); }
    // Returns a copy, so the text outlives a temporary Str.
    std::string Text() const { return std::string(s.text, size_t(s.length)); }
};

// Services of the program and icon layers, recorded.
struct FakeServices {
    // The state is static because the services are plain functions without an object. It survives
    // from test to test until Install resets it.
    static std::vector<std::string> calls;
    static std::string description;
    static bool findPrograms;
    static int32_t nextIconId;

    // Answers with the name itself, so the log and the later calls show exactly which path was cut
    // out of a command or icon text. With findPrograms off it returns an empty string, meaning not
    // found.
    static RcString FindProgramPath(const RcString& name) {
        calls.push_back(std::string("find ") + name.text);
        RcString path;
        path.InitCStr(findPrograms ? name.text : "");
        return path;
    }
    static RcString GetProgramDescription(const RcString& path) {
        calls.push_back(std::string("describe ") + path.text);
        RcString text;
        text.InitCStr(description.c_str());
        return text;
    }
    // Hands out the made-up handles 1 and 2, by which AddIcon tells these icons from real ones
    // that need freeing.
    static int ExtractShellIcons(const RcString& path, HICON* large, HICON* small, int index) {
        calls.push_back(std::string("shell icons ") + path.text + " " + std::to_string(index));
        *large = reinterpret_cast<HICON>(1);
        *small = reinterpret_cast<HICON>(2);
        return 1;
    }
    // Logs only whether each size was present, since real handle values differ from run to run.
    // The id is not counted up, so two types may both get 500.
    static int32_t AddIcon(HICON large, HICON small) {
        calls.push_back(std::string("add ") + (large ? "large" : "-") + " " + (small ? "small" : "-"));
        // Real icons from ExtractIconExA are the caller's to free.
        if (large != reinterpret_cast<HICON>(1)) DestroyIcon(large);
        if (small != reinterpret_cast<HICON>(2)) DestroyIcon(small);
        return nextIconId;
    }
    static void Install() {
        calls.clear();
        description = "";
        findPrograms = true;
        nextIconId = 500;
        // The order has to match the members of the services structure, as the list is positional.
        g_FileTypeServices = {FindProgramPath, GetProgramDescription, ExtractShellIcons, AddIcon};
    }
};
std::vector<std::string> FakeServices::calls;
std::string FakeServices::description;
bool FakeServices::findPrograms;
int32_t FakeServices::nextIconId;

class FileTypesTest : public testing::Test {
protected:
    // Runs once before the first test. OwnClass and several expectations read the text table, so
    // it has to exist by then.
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void SetUp() override {
        // Clears what an aborted earlier run may have left, since TearDown did not get its turn
        // there.
        RemoveTestKeys();
        // Gives the expansion a known result: "%VELT_TOOLS%\tool.exe" becomes "C:\tools\tool.exe".
        SetEnvironmentVariableA("VELT_TOOLS", "C:\\tools");
        FakeServices::Install();
        CreateFileTypeList();
    }
    void TearDown() override {
        DestroyFileTypeList();
        RemoveTestKeys();
        ResetFileTypeServices();
    }

    // The record belongs to the list, not the caller. Look it up again after a reload, as the
    // register test does, instead of keeping the pointer.
    static const RegisteredFileType* Find(const char* extension) {
        Str key(extension);
        return FindFileType(key.s);
    }

    // The texts the program gives its own classes and commands.
    static std::string OwnClass(const char* extension) {
        // Builds the class name expected from RegisterFileType: the extension followed by text 93,
        // all in lower case. For "VELTNEW" it starts with "veltnew", so the fixture's prefix
        // covers it.
        std::string name = std::string(extension) + GetText(93).text;
        // The cast matters because tolower is undefined for negative char values.
        for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
        return name;
    }
};

TEST_F(FileTypesTest, LoadListsOnlyExtensionsWithAnOpenCommand) {
    // Command at the extension: the class's description is not used.
    SetValue(".veltdirect", "veltdirect_class");
    SetValue(".veltdirect\\shell\\open\\command", "\"C:\\Prog Dir\\app.exe\" \"%1\"");
    SetValue("veltdirect_class", "Class description");
    // Command through the class, expanded, with the class's default icon.
    SetValue(".veltclass", "veltclass_class");
    SetValue("veltclass_class", "Velt Document");
    // Three steps show in the expected "C:\tools\tool.exe": the variable is expanded, the text is
    // cut at %1 together with the " /x" behind it, and the blank before it goes.
    SetValue("veltclass_class\\shell\\open\\command", "%VELT_TOOLS%\\tool.exe %1 /x", REG_EXPAND_SZ);
    SetValue("veltclass_class\\DefaultIcon", "%VELT_TOOLS%\\icons.dll,3", REG_EXPAND_SZ);
    // The extension's own default icon comes first.
    SetValue(".veltownicon", "veltclass_class");
    SetValue(".veltownicon\\DefaultIcon", "own.ico");
    // No command anywhere.
    SetValue(".veltnocommand", "veltnocommand_class");
    SetValue("veltnocommand_class", "Nothing to run");
    // Only a subkey is given a value here, so the extension has neither a class name nor a
    // command.
    SetValue(".veltbare\\ShellNew", "");
    // A class without a description (as assoc and ftype make them) still
    // gives its command.
    SetValue(".veltnodescription", "veltnodescription_class");
    SetValue("veltnodescription_class\\shell\\open\\command", "x.exe \"%1\"");

    LoadFileTypes();
    const RegisteredFileType* direct = Find("veltdirect");
    ASSERT_NE(direct, nullptr);
    EXPECT_STREQ(direct->extension.text, "VELTDIRECT");
    EXPECT_STREQ(direct->className.text, "veltdirect_class");
    EXPECT_STREQ(direct->description.text, "");
    EXPECT_STREQ(direct->command.text, "\"C:\\Prog Dir\\app.exe\"") << "cut before the quoted placeholder";
    // -1 marks an icon not yet worked out; loading alone asks no icon service.
    EXPECT_EQ(direct->iconId, -1);

    const RegisteredFileType* viaClass = Find("VELTCLASS");
    ASSERT_NE(viaClass, nullptr);
    EXPECT_STREQ(viaClass->description.text, "Velt Document");
    EXPECT_STREQ(viaClass->command.text, "C:\\tools\\tool.exe");
    EXPECT_STREQ(viaClass->defaultIcon.text, "C:\\tools\\icons.dll,3");
    ASSERT_NE(Find("veltownicon"), nullptr);
    EXPECT_STREQ(Find("veltownicon")->defaultIcon.text, "own.ico");

    EXPECT_EQ(Find("veltnocommand"), nullptr);
    ASSERT_NE(Find("veltnodescription"), nullptr);
    EXPECT_STREQ(Find("veltnodescription")->description.text, "");
    EXPECT_STREQ(Find("veltnodescription")->command.text, "x.exe");
    EXPECT_EQ(Find("veltbare"), nullptr);
    // The list is ordered by extension.
    for (int32_t i = 1; i <= g_FileTypes.LastIndex(); ++i)
        EXPECT_LT(CompareFileTypes(g_FileTypes.GetAt(i - 1), g_FileTypes.GetAt(i), 0), 0);
}

TEST_F(FileTypesTest, ExtensionWithoutClassNameReadsNothingOfTheRootKey) {
    // An empty class name must not turn into the root key's own values.
    bool hadShell = ClassKeyExists("shell");
    SetValue("shell\\open\\command", "rootcommand.exe %1");
    HKEY root = HKEY_CLASSES_ROOT;
    // The size 10 is the nine characters of "root text" and the terminating zero.
    RegSetValueExA(root, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("root text"), 10);
    SetValue(".veltnoclass", "");
    LoadFileTypes();
    // Had the empty name been used as a path, the command planted under the root would have put
    // this extension in the list.
    EXPECT_EQ(Find("veltnoclass"), nullptr);
    RegDeleteValueA(root, nullptr);
    if (!hadShell) RegDeleteTreeA(HKEY_CLASSES_ROOT, "shell");
}

TEST_F(FileTypesTest, DescriptionFallsBackToTheProgramThenToTheExtension) {
    SetValue(".veltquoted", "veltquoted_class");
    SetValue(".veltquoted\\shell\\open\\command", "\"C:\\Prog Dir\\app.exe\" /open \"%1\"");
    SetValue(".veltplain", "veltplain_class");
    // Leading blanks and an unquoted path: the program is the text from the first non-blank up to
    // the next blank, "C:\bin\viewer.exe".
    SetValue(".veltplain\\shell\\open\\command", "  C:\\bin\\viewer.exe -v %1");
    SetValue(".veltdescribed", "veltdescribed_class");
    SetValue("veltdescribed_class", "Described");
    SetValue("veltdescribed_class\\shell\\open\\command", "x.exe");

    FakeServices::description = "App Description";
    Str extension("veltquoted");
    // No LoadFileTypes comes first, so the getter has to bring in the new keys itself.
    EXPECT_EQ(Str(GetFileTypeDescription(extension.s)).Text(), "App Description");
    EXPECT_EQ(FakeServices::calls,
              (std::vector<std::string>{"find C:\\Prog Dir\\app.exe", "describe C:\\Prog Dir\\app.exe"}));

    FakeServices::calls.clear();
    Str plain("VeltPlain");
    EXPECT_EQ(Str(GetFileTypeDescription(plain.s)).Text(), "App Description");
    EXPECT_EQ(FakeServices::calls.front(), "find C:\\bin\\viewer.exe");

    // No description of the program: text 91 and the extension.
    FakeServices::description = "";
    // The same extension now gives another answer, so a description taken from the program is
    // worked out on each request and not kept, unlike the icon id.
    EXPECT_EQ(Str(GetFileTypeDescription(plain.s)).Text(), std::string(GetText(91).text) + "VELTPLAIN");
    // No program found at all: the same, and nobody is asked to describe.
    FakeServices::findPrograms = false;
    FakeServices::calls.clear();
    EXPECT_EQ(Str(GetFileTypeDescription(plain.s)).Text(), std::string(GetText(91).text) + "VELTPLAIN");
    // The single call is the search for the program; with an empty path the description service is
    // skipped.
    EXPECT_EQ(FakeServices::calls.size(), 1u);

    Str described("veltdescribed");
    EXPECT_EQ(Str(GetFileTypeDescription(described.s)).Text(), "Described");
    Str unknown("veltunknown");
    EXPECT_EQ(Str(GetFileTypeDescription(unknown.s)).Text(), "");
    EXPECT_EQ(Str(GetFileTypeCommand(unknown.s)).Text(), "");
    EXPECT_EQ(Str(GetFileTypeCommand(described.s)).Text(), "x.exe");
}

TEST_F(FileTypesTest, IconIsComputedOnceAndKeptInTheRecord) {
    SetValue(".veltquotedicon", "veltquotedicon_class");
    SetValue(".veltquotedicon\\shell\\open\\command", "prog.exe %1");
    // The quotes enclose only the path, so they have to be removed before the ",0" is split off.
    // Index 0 then leads to the shell icon service, which is asked with -1.
    SetValue(".veltquotedicon\\DefaultIcon", "\"C:\\a b\\icons.dll\",0");
    SetValue(".veltnoicon", "veltnoicon_class");
    SetValue(".veltnoicon\\shell\\open\\command", "\"C:\\x y\\prog.exe\" \"%1\"");

    Str quoted("veltquotedicon");
    EXPECT_EQ(GetFileTypeIcon(quoted.s), 500);
    EXPECT_EQ(FakeServices::calls,
              (std::vector<std::string>{"find C:\\a b\\icons.dll", "shell icons C:\\a b\\icons.dll -1",
                                        "add large small"}));
    // The second request answers from the record, even with the keys gone.
    FakeServices::calls.clear();
    RemoveTestKeys();
    EXPECT_EQ(GetFileTypeIcon(quoted.s), 500);
    EXPECT_TRUE(FakeServices::calls.empty());

    // Without a default icon the program's icon is taken.
    SetValue(".veltnoicon", "veltnoicon_class");
    SetValue(".veltnoicon\\shell\\open\\command", "\"C:\\x y\\prog.exe\" \"%1\"");
    LoadFileTypes();
    FakeServices::calls.clear();
    // A different id proves that this answer is new and not the 500 from before.
    FakeServices::nextIconId = 501;
    Str noIcon("veltnoicon");
    EXPECT_EQ(GetFileTypeIcon(noIcon.s), 501);
    EXPECT_EQ(FakeServices::calls.front(), "find C:\\x y\\prog.exe");

    // Nothing found: the generic icon, kept as well.
    SetValue(".veltnothing", "veltnothing_class");
    SetValue(".veltnothing\\shell\\open\\command", "missing.exe");
    LoadFileTypes();
    FakeServices::findPrograms = false;
    FakeServices::calls.clear();
    Str nothing("veltnothing");
    EXPECT_EQ(GetFileTypeIcon(nothing.s), kGenericFileIconId);
    EXPECT_EQ(GetFileTypeIcon(nothing.s), kGenericFileIconId);
    // Two requests but one search: the generic id is stored in the record, so a missing program is
    // not looked for again.
    EXPECT_EQ(FakeServices::calls.size(), 1u);
    Str unknown("veltunknown");
    // An extension without a record gets the generic icon too, not an error value.
    EXPECT_EQ(GetFileTypeIcon(unknown.s), kGenericFileIconId);
}

// Counterpart to the ",0" case: with index 3 no shell icon call appears in the log, and real
// handles reach AddIcon, which frees them.
TEST_F(FileTypesTest, IconWithAnIndexComesFromTheFileItself) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    // Needs a library present on every Windows system with more than three icons; the directory is
    // asked for because it can differ.
    std::string library = std::string(system) + "\\shell32.dll";
    SetValue(".veltindexed", "veltindexed_class");
    SetValue(".veltindexed\\shell\\open\\command", "prog.exe");
    SetValue(".veltindexed\\DefaultIcon", library + ",3");
    Str extension("veltindexed");
    EXPECT_EQ(GetFileTypeIcon(extension.s), 500);
    EXPECT_EQ(FakeServices::calls, (std::vector<std::string>{"find " + library, "add large small"}));
}

TEST_F(FileTypesTest, ReloadKeepsIconIdsOfUnchangedTypes) {
    SetValue(".veltsame", "veltsame_class");
    SetValue(".veltsame\\shell\\open\\command", "same.exe %1");
    SetValue(".veltchanged", "veltchanged_class");
    SetValue(".veltchanged\\shell\\open\\command", "old.exe %1");
    Str same("veltsame"), changed("veltchanged");
    EXPECT_EQ(GetFileTypeIcon(same.s), 500);
    // Both types get 500 as the fake id stands still; what counts below is whether the id survives
    // the reload.
    EXPECT_EQ(GetFileTypeIcon(changed.s), 500);
    SetValue(".veltchanged\\shell\\open\\command", "new.exe %1");
    LoadFileTypes();
    EXPECT_EQ(Find("veltsame")->iconId, 500);
    // The command went from old.exe to new.exe, so the stored icon may be wrong and is reset to -1
    // for the next request to work out.
    EXPECT_EQ(Find("veltchanged")->iconId, -1);
}

TEST_F(FileTypesTest, RegisterWritesTheExtensionAndAClassOfItsOwn) {
    Str extension("veltnew"), command("C:\\tools\\new.exe"), description("New type");
    ASSERT_EQ(RegisterFileType(extension.s, command.s, description.s), 1);
    const std::string ownClass = OwnClass("VELTNEW");
    DWORD type = 0;
    EXPECT_EQ(DefaultValue(".VELTNEW"), ownClass);
    EXPECT_EQ(DefaultValue(ownClass), "New type");
    // The command came without a placeholder, so text 97 is appended in the registry, while the
    // list shows the command without it.
    EXPECT_EQ(DefaultValue(ownClass + "\\shell\\open\\command", &type),
              std::string("C:\\tools\\new.exe") + GetText(97).text);
    EXPECT_EQ(type, DWORD(REG_SZ));
    const RegisteredFileType* listed = Find("veltnew");
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->command.text, "C:\\tools\\new.exe");
    EXPECT_STREQ(listed->className.text, ownClass.c_str());

    // What the list holds is what a reload reads back.
    LoadFileTypes();
    listed = Find("veltnew");
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->command.text, "C:\\tools\\new.exe");
    EXPECT_STREQ(listed->description.text, "New type");

    // A command with its own placeholder is written as it stands; one with
    // environment variables as an expandable string.
    Str withArgument("C:\\x.exe /o \"%1\" /q"), withVariable("%VELT_TOOLS%\\v.exe");
    Str second("veltarg"), third("veltvar");
    ASSERT_EQ(RegisterFileType(second.s, withArgument.s, description.s), 1);
    // Nothing is appended here, because the text already has "%1". The list record ends before the
    // quoted placeholder, so " /q" is missing there.
    EXPECT_EQ(DefaultValue(OwnClass("VELTARG") + "\\shell\\open\\command"), "C:\\x.exe /o \"%1\" /q");
    EXPECT_STREQ(Find("veltarg")->command.text, "C:\\x.exe /o");
    ASSERT_EQ(RegisterFileType(third.s, withVariable.s, description.s), 1);
    EXPECT_EQ(DefaultValue(OwnClass("VELTVAR") + "\\shell\\open\\command", &type),
              std::string("%VELT_TOOLS%\\v.exe") + GetText(97).text);
    EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));

    // A quoted program path without a placeholder keeps its closing mark,
    // in the list right after registering as after a reload.
    Str quoted("\"C:\\Program Files\\x.exe\""), fourth("veltpathonly");
    ASSERT_EQ(RegisterFileType(fourth.s, quoted.s, description.s), 1);
    // Cutting off the appended placeholder must not take the quote that closes the path, although
    // it too stands right before the cut.
    EXPECT_STREQ(Find("veltpathonly")->command.text, "\"C:\\Program Files\\x.exe\"");
    LoadFileTypes();
    EXPECT_STREQ(Find("veltpathonly")->command.text, "\"C:\\Program Files\\x.exe\"");
}

TEST_F(FileTypesTest, SameCommandAndDescriptionShareOneClass) {
    Str first("veltone"), second("velttwo"), command("C:\\tools\\shared.exe"), description("Shared");
    ASSERT_EQ(RegisterFileType(first.s, command.s, description.s), 1);
    ASSERT_EQ(RegisterFileType(second.s, command.s, description.s), 1);
    const std::string sharedClass = OwnClass("VELTONE");
    // The second extension finds a class with equal command and description and points to it, so
    // the class carries the name of the first extension.
    EXPECT_EQ(DefaultValue(".VELTTWO"), sharedClass);
    EXPECT_FALSE(ClassKeyExists(OwnClass("VELTTWO"))) << "only the extension key is written";

    // The class stays while another extension uses it.
    ASSERT_EQ(UnregisterFileType(first.s), 1);
    EXPECT_FALSE(ClassKeyExists(".VELTONE"));
    EXPECT_TRUE(ClassKeyExists(sharedClass));
    EXPECT_EQ(Find("veltone"), nullptr);
    // Velttwo's class is not named after it, so it stays too.
    ASSERT_EQ(UnregisterFileType(second.s), 1);
    EXPECT_FALSE(ClassKeyExists(".VELTTWO"));
    EXPECT_TRUE(ClassKeyExists(sharedClass));

    // A class of this program's making goes with its last extension.
    Str third("veltthree");
    // By now neither earlier extension is listed, so there is nothing to share and veltthree gets
    // a class named after itself.
    ASSERT_EQ(RegisterFileType(third.s, command.s, description.s), 1);
    ASSERT_EQ(UnregisterFileType(third.s), 1);
    EXPECT_FALSE(ClassKeyExists(OwnClass("VELTTHREE")));
}

TEST_F(FileTypesTest, ClassesWithoutTheCommandAreNotShared) {
    // The extension carries the command; its class has none to share.
    SetValue(".veltholder", "veltholder_class");
    SetValue(".veltholder\\shell\\open\\command", "C:\\tools\\held.exe \"%1\"");
    // Makes the class key exist without a command, so that its mere existence cannot pass for a
    // usable class.
    SetValue("veltholder_class\\DefaultIcon", "x.ico");
    Str extension("veltnewer"), command("C:\\tools\\held.exe"), description("");
    // Command and empty description both equal the veltholder record, so comparing records alone
    // would choose veltholder_class and leave the new extension without a command.
    ASSERT_EQ(RegisterFileType(extension.s, command.s, description.s), 1);
    EXPECT_EQ(DefaultValue(".VELTNEWER"), OwnClass("VELTNEWER"));
    LoadFileTypes();
    ASSERT_NE(Find("veltnewer"), nullptr);
    EXPECT_STREQ(Find("veltnewer")->command.text, "C:\\tools\\held.exe");
}

TEST_F(FileTypesTest, RegisterReplacesAnExistingAssociation) {
    Str extension("veltredo"), oldCommand("old.exe"), newCommand("new.exe"), description("Redo");
    ASSERT_EQ(RegisterFileType(extension.s, oldCommand.s, description.s), 1);
    ASSERT_EQ(RegisterFileType(extension.s, newCommand.s, description.s), 1);
    EXPECT_EQ(Str(GetFileTypeCommand(extension.s)).Text(), "new.exe");
    EXPECT_EQ(DefaultValue(OwnClass("VELTREDO") + "\\shell\\open\\command"),
              std::string("new.exe") + GetText(97).text);
    int32_t count = 0;
    // LastIndex is the index of the last entry, hence the comparison with <=.
    for (int32_t i = 0; i <= g_FileTypes.LastIndex(); ++i)
        if (strcmp(static_cast<RegisteredFileType*>(g_FileTypes.GetAt(i))->extension.text, "VELTREDO") == 0)
            ++count;
    // The second registration has to replace the list record, not add another beside it.
    EXPECT_EQ(count, 1);
}

TEST_F(FileTypesTest, RegisterRefusesExtensionsThatLeaveTheirKey) {
    Str command("x.exe"), description("Bad");
    // An empty extension would name the key "." and a backslash would reach into a subkey, so that
    // registering or removing would touch something other than the extension's own key.
    for (const char* bad : {"", "VELTA\\SHELL", "\\VELTB"}) {
        Str extension(bad);
        EXPECT_EQ(RegisterFileType(extension.s, command.s, description.s), 0) << bad;
        EXPECT_EQ(UnregisterFileType(extension.s), 0) << bad;
    }
    EXPECT_FALSE(ClassKeyExists(".VELTA"));
    // Together with the check above this shows that the refusal comes before the first write.
    EXPECT_FALSE(ClassKeyExists(".VELTA\\SHELL"));
}

TEST_F(FileTypesTest, UnregisterRemovesTheWinIniEntryAndKeepsForeignClasses) {
    SetValue(".veltforeign", "veltforeign_class");
    SetValue("veltforeign_class", "Foreign");
    SetValue("veltforeign_class\\shell\\open\\command", "foreign.exe %1");
    // The profile functions address win.ini, whose Extensions section holds the older form of the
    // same association.
    ASSERT_TRUE(WriteProfileStringA("Extensions", "veltforeign", "foreign.exe ^.veltforeign"));
    Str extension("veltforeign");
    ASSERT_EQ(UnregisterFileType(extension.s), 1);
    char value[64];
    // "<gone>" is the default the call returns when the entry is missing, which tells a removed
    // entry from an empty one.
    GetProfileStringA("Extensions", "veltforeign", "<gone>", value, sizeof(value));
    EXPECT_STREQ(value, "<gone>");
    EXPECT_FALSE(ClassKeyExists(".veltforeign"));
    EXPECT_TRUE(ClassKeyExists("veltforeign_class")) << "a class the program did not make stays";
    EXPECT_EQ(Find("veltforeign"), nullptr);
    // A second removal reports 0, so callers can tell that nothing was registered.
    EXPECT_EQ(UnregisterFileType(extension.s), 0) << "nothing left to remove";
}

}  // namespace
