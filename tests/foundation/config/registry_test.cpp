/*
 * Exercises the registry helpers against the live registry. The fixture empties and opens one root
 * key before a test and deletes it afterwards, and tests pass that key to the helpers as the base
 * of relative paths. Values are mostly planted with plain Win32 calls, so a helper is not checked
 * only by its counterpart. Two tests reach outside the root, one to set a Wine version for a child
 * process, the other to write the program's own entry below HKEY_LOCAL_MACHINE, so these have to
 * clean up for themselves.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/config/config_upcalls.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "tests/support/child_process.h"

namespace {

// Every test works below this key of HKEY_CURRENT_USER (a throwaway prefix).
const char kTestRoot[] = "Software\\VelwinTests\\Registry";

// Owns one RcString for a scope, since RcString has to be released by hand. Passing &out.s lets a
// helper replace the text, and the destructor releases what is there at the end. Text goes by
// length, so a stray NUL inside shows up in comparisons.
struct Str {
    RcString s;
    explicit Str(const char* text = "") { s.InitCStr(text); }
    explicit Str(const std::string& text) { s.InitBuffer(text.data(), int32_t(text.size())); }
    ~Str() { s.Release(); }
    std::string Text() const { return std::string(s.text, size_t(s.length)); }
};

std::string Under(const char* path) { return std::string(kTestRoot) + (*path ? "\\" : "") + path; }

// The path starts at HKEY_CURRENT_USER, not at root_. A failed open counts as missing, whatever
// the cause.
bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Writes a raw value with the system's own call, bytes as given.
void WriteRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    // Missing levels of the path are created too. A failed ASSERT leaves only this helper, so the
    // calling test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Reads a value back with the system's own call.
bool ReadRaw(HKEY root, const std::string& path, const char* name, DWORD* type, std::string* data) {
    // Data that does not fit this buffer makes the call fail, and RRF_NOEXPAND returns %NAME%
    // parts as stored.
    char buffer[8192];
    DWORD size = sizeof(buffer);
    if (RegGetValueA(root, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, type, buffer, &size) != ERROR_SUCCESS)
        return false;
    data->assign(buffer, size);
    return true;
}

// Memory and the text table are set up once for the suite, in that order, while root_ is opened
// anew for each test.
class RegistryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void SetUp() override {
        // Keys left by a run that broke off would upset the tests, so the tree goes before it is
        // created again.
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &root_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(root_);
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
    }

    // RegQueryString below the test root; "<none>" when not found.
    std::string Query(const char* path, const char* value, int* expandable = nullptr, bool expanded = false) {
        // Both outputs start with values a query should not leave behind: "stale" and -1 reveal a
        // failure path that forgets to write them.
        Str out("stale");
        Str keyPath(path);
        int flag = -1;
        int found = expanded ? RegQueryStringExpanded(root_, keyPath.s, &out.s, value, &flag)
                             : RegQueryString(root_, keyPath.s, &out.s, value, &flag);
        if (expandable) *expandable = flag;
        if (!found) {
            EXPECT_EQ(out.Text(), "") << "a failed query leaves the empty text";
            EXPECT_EQ(flag, 0);
            return "<none>";
        }
        return out.Text();
    }

    HKEY root_ = nullptr;
};

TEST_F(RegistryTest, CreateKeyPathMakesEveryLevel) {
    HKEY key;
    Str path("a\\b\\c");
    ASSERT_EQ(RegCreateKeyPath(root_, path.s, KEY_WRITE, &key), 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(KeyExists(Under("a\\b\\c")));
    // Opening an existing path, and the empty path as the root itself.
    ASSERT_EQ(RegCreateKeyPath(root_, path.s, KEY_READ, &key), 1);
    RegCloseKey(key);
    Str empty("");
    // The empty path gives a second handle to root_ itself, proved below by "a" turning up as its
    // first subkey.
    ASSERT_EQ(RegCreateKeyPath(root_, empty.s, KEY_READ, &key), 1);
    RcString name;
    name.InitBlanks(0);
    EXPECT_EQ(RegEnumSubkeyName(key, 0, &name), 1);
    EXPECT_STREQ(name.text, "a");
    name.Release();
    RegCloseKey(key);
    // Levels that are empty are refused; the out key is null.
    for (const char* bad : {"\\x", "x\\", "x\\\\y"}) {
        Str badPath(bad);
        // A non-null start value, so that the null check shows the helper wrote the out key.
        key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegCreateKeyPath(root_, badPath.s, KEY_WRITE, &key), 0) << bad;
        EXPECT_EQ(key, nullptr) << bad;
    }
    // Two of the refused paths begin with a good level, x, yet it must not appear: a refused path
    // leaves no key behind.
    EXPECT_FALSE(KeyExists(Under("x")));
}

TEST_F(RegistryTest, OpenKeyPathFailsForMissingKeys) {
    HKEY key = reinterpret_cast<HKEY>(1);
    Str missing("no\\such\\key");
    EXPECT_EQ(RegOpenKeyPath(root_, missing.s, KEY_READ, &key), 0);
    EXPECT_EQ(key, nullptr);
    WriteRaw(Under("there"), "v", REG_SZ, "x", 2);
    Str there("there");
    ASSERT_EQ(RegOpenKeyPath(root_, there.s, KEY_READ, &key), 1);
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryStringTakesOnlyTheBytesTheValueHolds) {
    const std::string path = Under("values");
    WriteRaw(path, "plain", REG_SZ, "hello", 6);
    WriteRaw(path, nullptr, REG_SZ, "default", 8);
    // Stored without a NUL: the text ends with the value's bytes.
    WriteRaw(path, "unterminated", REG_SZ, "abc", 3);
    // Six bytes, the literal's own NUL included; the text ends at the first NUL, giving "ab".
    WriteRaw(path, "inner nul", REG_SZ, "ab\0cd", 6);
    WriteRaw(path, "empty", REG_SZ, "", 0);
    WriteRaw(path, "expand", REG_EXPAND_SZ, "%VELWIN_REG_TEST%\\x", 20);
    DWORD number = 7;
    WriteRaw(path, "number", REG_DWORD, &number, sizeof(number));
    WriteRaw(path, "binary", REG_BINARY, "text", 5);
    WriteRaw(path, "multi", REG_MULTI_SZ, "a\0b\0", 5);
    // 5003 bytes in all, so a helper that reads through a small fixed buffer would lose the end
    // marker.
    std::string longText(5000, 'L');
    longText += "end";
    WriteRaw(path, "long", REG_SZ, longText.c_str(), DWORD(longText.size()));  // no NUL either
    SetEnvironmentVariableA("VELWIN_REG_TEST", "C:\\expanded");

    // The type decides, not the bytes: "binary" holds readable text and still counts as not found.
    // The expandable flag is 1 only for REG_EXPAND_SZ, and both "" and null name the key's default
    // value.
    struct Case {
        const char* value;
        std::string expected;
        int expandable;
    } cases[] = {
        {"plain", "hello", 0},         {"", "default", 0},
        {nullptr, "default", 0},       {"unterminated", "abc", 0},
        {"inner nul", "ab", 0},        {"empty", "", 0},
        {"expand", "%VELWIN_REG_TEST%\\x", 1}, {"number", "<none>", 0},
        {"binary", "<none>", 0},       {"multi", "<none>", 0},
        {"long", longText, 0},         {"missing", "<none>", 0},
    };
    for (const Case& c : cases) {
        int expandable = -1;
        EXPECT_EQ(Query("values", c.value, &expandable), c.expected) << (c.value ? c.value : "(null)");
        EXPECT_EQ(expandable, c.expandable) << (c.value ? c.value : "(null)");
    }
    EXPECT_EQ(Query("values", "expand", nullptr, true), "C:\\expanded\\x");
    EXPECT_EQ(Query("values", "plain", nullptr, true), "hello");
    EXPECT_EQ(Query("no such key", "plain"), "<none>");
    // Without an out string only the presence counts.
    Str keyPath("values");
    EXPECT_EQ(RegQueryString(root_, keyPath.s, nullptr, "plain", nullptr), 1);
    EXPECT_EQ(RegQueryString(root_, keyPath.s, nullptr, "number", nullptr), 0);
    // The empty path reads the key given.
    HKEY values;
    ASSERT_EQ(RegOpenKeyExA(root_, "values", 0, KEY_READ, &values), ERROR_SUCCESS);
    Str out;
    Str empty("");
    EXPECT_EQ(RegQueryString(values, empty.s, &out.s, "plain", nullptr), 1);
    EXPECT_EQ(out.Text(), "hello");
    RegCloseKey(values);
}

// kRegKindExpandIfNeeded picks REG_EXPAND_SZ only when expansion would change the text.
// "%VELWIN_REG_TEST%\a" qualifies; "%VELWIN_NO_SUCH_VARIABLE%" does not, because Windows leaves
// unknown names as they are, so percent signs alone don't decide. The two other kinds fix the type
// whatever the text is.
TEST_F(RegistryTest, SetStringWritesTheKindAsked) {
    SetEnvironmentVariableA("VELWIN_REG_TEST", "C:\\expanded");
    struct Case {
        const char* name;
        const char* data;
        int kind;
        DWORD type;
    } cases[] = {
        {"sz", "%VELWIN_REG_TEST%", kRegKindString, REG_SZ},
        {"expand", "plain", kRegKindExpandable, REG_EXPAND_SZ},
        {"needed", "%VELWIN_REG_TEST%\\a", kRegKindExpandIfNeeded, REG_EXPAND_SZ},
        {"not needed", "C:\\plain", kRegKindExpandIfNeeded, REG_SZ},
        {"unknown variable", "%VELWIN_NO_SUCH_VARIABLE%", kRegKindExpandIfNeeded, REG_SZ},
        {"", "the default", kRegKindString, REG_SZ},
    };
    Str path("new\\key");
    for (const Case& c : cases) {
        Str data(c.data);
        ASSERT_EQ(RegSetString(root_, path.s, data.s, c.name, c.kind), 1) << c.name;
        DWORD type = 0;
        std::string stored;
        ASSERT_TRUE(ReadRaw(HKEY_CURRENT_USER, Under("new\\key"), c.name, &type, &stored)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(stored, std::string(c.data) + '\0') << "written with its NUL: " << c.name;
    }
}

TEST_F(RegistryTest, EnumeratesNamesInIndexOrderIncludingLongOnes) {
    const std::string path = Under("enum");
    // 300 characters exceed MAX_PATH, and also the 255 allowed for a key name, so only a value can
    // carry this name.
    std::string longName(300, 'n');
    WriteRaw(path, "first", REG_SZ, "1", 2);
    WriteRaw(path, longName.c_str(), REG_SZ, "2", 2);
    WriteRaw(path + "\\sub one", "v", REG_SZ, "x", 2);
    WriteRaw(path + "\\sub two", "v", REG_SZ, "x", 2);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(root_, "enum", 0, KEY_READ, &key), ERROR_SUCCESS);
    Str name("stale");
    std::vector<std::string> values, subkeys;
    // The call that ends the loop still writes to name: it must replace the last name found with
    // empty text.
    for (DWORD i = 0; RegEnumValueName(key, i, &name.s); ++i) values.push_back(name.Text());
    EXPECT_EQ(name.Text(), "") << "past the last one the name is empty";
    for (DWORD i = 0; RegEnumSubkeyName(key, i, &name.s); ++i) subkeys.push_back(name.Text());
    EXPECT_EQ(name.Text(), "");
    RegCloseKey(key);
    EXPECT_EQ(values, (std::vector<std::string>{"first", longName}));
    EXPECT_EQ(subkeys, (std::vector<std::string>{"sub one", "sub two"}));
}

TEST_F(RegistryTest, DeleteValuePathRemovesOneValue) {
    const std::string path = Under("del");
    WriteRaw(path, "gone", REG_SZ, "1", 2);
    WriteRaw(path, "kept", REG_SZ, "2", 2);
    Str keyPath("del");
    EXPECT_EQ(RegDeleteValuePath(root_, keyPath.s, "gone"), 1);
    EXPECT_EQ(RegDeleteValuePath(root_, keyPath.s, "gone"), 0);
    EXPECT_EQ(Query("del", "gone"), "<none>");
    EXPECT_EQ(Query("del", "kept"), "2");
    Str missing("missing");
    EXPECT_EQ(RegDeleteValuePath(root_, missing.s, "kept"), 0);
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesNestedKeys) {
    const std::string path = Under("tree");
    WriteRaw(path + "\\a\\b\\c", "v", REG_SZ, "x", 2);
    WriteRaw(path + "\\a\\d", "v", REG_SZ, "x", 2);
    WriteRaw(path + "\\e", "v", REG_SZ, "x", 2);
    WriteRaw(Under("sibling"), "v", REG_SZ, "x", 2);
    Str tree("tree");
    // Windows NT's RegDeleteKeyA refuses a key that has subkeys, so c has to go before b and b
    // before a.
    EXPECT_EQ(RegDeleteKeyTree(root_, tree.s), 1);
    EXPECT_FALSE(KeyExists(path));
    EXPECT_TRUE(KeyExists(Under("sibling")));
    EXPECT_EQ(RegDeleteKeyTree(root_, tree.s), 0) << "nothing left to delete";
}

TEST_F(RegistryTest, DeleteKeyTreeRefusesTheRootItself) {
    WriteRaw(Under("child\\grandchild"), "v", REG_SZ, "x", 2);
    WriteRaw(Under("other"), "v", REG_SZ, "x", 2);
    // An empty path would name the root key: everything below it would go.
    for (const char* bad : {"", "\\", "\\child", "child\\", "child\\\\grandchild"}) {
        Str path(bad);
        EXPECT_EQ(RegDeleteKeyTree(root_, path.s), 0) << "'" << bad << "'";
    }
    EXPECT_TRUE(KeyExists(Under("child\\grandchild")));
    EXPECT_TRUE(KeyExists(Under("other")));
}

// Windows 95's own RegDeleteKeyA removes a whole tree, so the tree walk is
// left out there. Wine plays Windows 95 for a program named in AppDefaults.
VEL_CHILD_CASE(DeleteTreeOnWindows95) {
    // This runs in a process of its own, without the fixture, so it does its own setup. Distinct
    // exit codes tell the parent where it stopped: 2 for another Windows version, 3 for the root
    // key, 4 for the path.
    InitMemory();
    BuildTextTable();
    // On Windows 95, GetVersion sets the top bit; on NT it is clear.
    if (!(GetVersion() & 0x80000000u)) {
        std::printf("not windows 95\n");
        return 2;
    }
    HKEY root;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root,
                        nullptr) != ERROR_SUCCESS)
        return 3;
    RcString path;
    path.InitCStr("w95\\a\\b");
    HKEY key;
    if (!RegCreateKeyPath(root, path, KEY_WRITE, &key)) return 4;
    RegCloseKey(key);
    path.AssignCStr("w95");
    int deleted = RegDeleteKeyTree(root, path);
    bool gone = RegOpenKeyExA(root, "w95", 0, KEY_READ, &key) != ERROR_SUCCESS;
    path.Release();
    RegCloseKey(root);
    std::printf("deleted %d gone %d\n", deleted, gone ? 1 : 0);
    return 0;
}

TEST_F(RegistryTest, DeleteKeyTreeOnWindows95LeavesTheTreeToTheSystem) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string exe = self;
    exe = exe.substr(exe.find_last_of('\\') + 1);
    std::string defaults = "Software\\Wine\\AppDefaults\\" + exe;
    // Has to be in place before the child starts, since Wine settles the version it plays at
    // process start.
    WriteRaw(defaults, "Version", REG_SZ, "win95", 6);
    ChildResult child = RunChildCase("DeleteTreeOnWindows95");
    // The setting applies to this executable by name, so it is removed before the results are
    // judged, or later runs would play Windows 95 too.
    RegDeleteTreeA(HKEY_CURRENT_USER, defaults.c_str());
    EXPECT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_NE(child.output.find("deleted 1 gone 1"), std::string::npos) << child.output;
}

TEST_F(RegistryTest, ProgramEntryIsWrittenReadAndDeleted) {
    const std::string runKey = GetText(85).text;
    const char* valueName = GetText(87).text;
    // An earlier run may have left the entry, which lies outside the fixture's root; the result is
    // ignored because there may be nothing to delete.
    DeleteProgramRegEntry();
    EXPECT_EQ(HasProgramRegEntry(), 0);
    ASSERT_EQ(SetProgramRegEntry(), 1);
    EXPECT_EQ(HasProgramRegEntry(), 1);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(ReadRaw(HKEY_LOCAL_MACHINE, runKey, valueName, &type, &data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The directory string is ours to release. The stored text joins it directly with text 86.
    RcString directory = g_ConfigUpcalls.programDirectory();
    EXPECT_EQ(data, std::string(directory.text) + GetText(86).text + '\0');
    directory.Release();
    EXPECT_EQ(DeleteProgramRegEntry(), 1);
    EXPECT_EQ(HasProgramRegEntry(), 0);
    EXPECT_EQ(DeleteProgramRegEntry(), 0);
}

}  // namespace
