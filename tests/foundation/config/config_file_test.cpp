// The configuration file: the line reader, the grammar, loading with its
// question, upgrades and numeric settings, the safe save, and the file as
// Wine's profile functions read and write it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/config_values.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "tests/support/question_script.h"

namespace {

// Expected names come from the program's own text table, so the tests hold whatever wording the
// table has for a section or key.
std::string T(int id) { return Str(GetText(id)); }

// Bytes go out exactly as given, so a test decides between CR LF, a lone LF or no line end. A
// failed ASSERT leaves just this helper; the calling test carries on.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

std::string ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<no file>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // What is left are the real entries; comparing the whole list shows that a save left no
        // second file beside the configuration.
        if (strcmp(data.cFileName, ".") != 0 && strcmp(data.cFileName, "..") != 0) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// The whole store as text: "[name]*" for listed sections, one "key=value"
// per pair.
std::string Dump(bool withGeneralAndIndex = false) {
    std::string dump;
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(i));
        std::string name = Str(section->name);
        // A save adds both sections to the file, so dumps skip them by default and the expected
        // texts hold just the entries a test is about.
        if (!withGeneralAndIndex && (name == T(kTextGeneralSection) || name == T(kTextIndexSection))) continue;
        dump += "[" + name + "]" + (section->listed ? "*" : "");
        for (int32_t j = 0; j < section->pairs.Count(); ++j) {
            ConfigPair* pair = static_cast<ConfigPair*>(section->pairs.GetAt(j));
            dump += Str(pair->key) + "=" + Str(pair->value) + ";";
        }
    }
    return dump;
}

void Put(const std::string& section, const std::string& key, const std::string& value) {
    ConfigSection* target = FindNamedConfigSection(Text(section));
    // Entries go straight into the store without passing the line reader, so a test can put names
    // and values that the file format cannot carry.
    if (!target) target = AddNamedConfigSection(Text(section));
    ASSERT_NE(nullptr, target) << section;
    SetConfigPair(&target->pairs, Text(key), Text(value));
}

// The stored numeric settings: values are stored trimmed, so the leading
// blanks of the first field are not in the file.
std::string DefaultOptions() {
    RcString text = FormatNumericSettings(kNumericSettingsDefaults);
    std::string result = Str(text);
    text.Release();
    return result.substr(result.find_first_not_of(' '));
}

// A file that loads without any question: the index section and the general
// section with valid numeric settings.
std::string GoodFile(const std::string& extra, const std::string& version = "191",
                     const std::string& options = DefaultOptions()) {
    // An empty options or version leaves that key out altogether, which is not the same as a key
    // with an empty value. The extra text lands inside the index section, so it must be index
    // lines such as Dir=Other; tests append their own sections to the result.
    std::string general = "[" + T(kTextGeneralSection) + "]\r\n";
    if (!options.empty()) general += T(kTextNumericSettingsKey) + "=" + options + "\r\n";
    if (!version.empty()) general += T(kTextVersionKey) + "=" + version + "\r\n";
    return "[" + T(kTextIndexSection) + "]\r\n" + extra + "\r\n" + general + "\r\n";
}

// The hooks in SetUp are lambdas without captures, so what they count or hand out has to live at
// namespace scope; SetUp resets it for each test.
int g_WindowTypeUpdates = 0;
int g_DriveSettingsApplied = 0;
std::string g_ProgramDirectory;
std::vector<std::string> g_StartDirectories;

// Gives each test its own directory, an empty store and hooked upcalls. Tests either write a file
// and load it, or fill the store with Put and save it. Questions the program will ask have to be
// scripted before that load or save, since an unexpected one fails the test.
class ConfigFileTest : public TaskSystemTest {
protected:
    std::string directory;
    std::string configPath;

    void SetUp() override {
        TaskSystemTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and this counter keep directory names apart between parallel runs and
        // between the tests of one run: in process 812 the first is velcfg812_1.
        static int serial = 0;
        directory = std::string(temp) + "velcfg" + std::to_string(GetCurrentProcessId()) + "_" +
                    std::to_string(++serial);
        CreateDirectoryA(directory.c_str(), nullptr);
        configPath = directory + "\\VELWIN.INI";
        g_ConfigPath.AssignCStr(configPath.c_str());
        ResetConfigUpcalls();
        g_ConfigUpcalls.updateDefaultWindowType = [] { ++g_WindowTypeUpdates; };
        g_ConfigUpcalls.applyDriveSettings = [] { ++g_DriveSettingsApplied; };
        g_ConfigUpcalls.programDirectory = [] {
            RcString s;
            s.InitCStr(g_ProgramDirectory.c_str());
            return s;
        };
        g_ConfigUpcalls.startDirectory = [](int index, RcString* path) {
            if (index >= int(g_StartDirectories.size())) return 0;
            path->AssignCStr(g_StartDirectories[index].c_str());
            return 1;
        };
        g_WindowTypeUpdates = 0;
        g_DriveSettingsApplied = 0;
        // A configuration path without a file falls back to this directory, so the search finds
        // the test's own VELWIN.INI and not one that belongs to an installed program.
        g_ProgramDirectory = directory;
        g_StartDirectories.clear();
        ResetNumericSettings();
        g_StartWithoutConfig = 0;
        SaveConfigChosen = 0;
        CreateConfigStore();
    }

    void TearDown() override {
        FreeConfigStore();
        // Lifts the limit that the failed write test sets. It is set on the class, not on one
        // file, so it would otherwise reach the saves of later tests.
        LineFile::SetWriteLimitForTesting(-1);
        for (const std::string& name : FilesIn(directory)) {
            std::string path = directory + "\\" + name;
            // DeleteFileA refuses a read-only file, and RemoveDirectoryA refuses a directory that
            // still holds one.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
        RemoveDirectoryA(directory.c_str());
        ResetConfigUpcalls();
        ResetNumericSettings();
        RefreshNumericSettingFlags();
        g_StartWithoutConfig = 0;
        SaveConfigChosen = 0;
        g_ConfigPath.Assign(SharedEmptyText());
        SetTaskError(0);
        TaskSystemTest::TearDown();
    }

    void LoadFile(const std::string& content) {
        WriteFileBytes(configPath, content);
        LoadConfig();
    }

    // Reads content through the line reader into a fresh store; the errors.
    int32_t ReadLines(const std::string& content) {
        WriteFileBytes(configPath, content);
        CreateConfigStore();
        ConfigFileStream file;
        EXPECT_EQ(1, file.OpenPath(Text(configPath), ConfigFileStream::kModeRead));
        // Calling the reader directly goes round LoadConfig, so refused lines are counted here
        // without a question, an index check or an upgrade.
        int32_t errors = ReadConfigLines(file);
        file.Close();
        return errors;
    }

    // Saves the store as the end of the program does and loads it again.
    void SaveAndLoad() {
        SaveConfigChosen = 1;
        // SaveConfig frees the store, so what LoadConfig puts there afterwards has come through
        // the file.
        SaveConfig();
        SaveConfigChosen = 0;
        LoadConfig();
    }
};

TEST_F(ConfigFileTest, ReadLineEndsLinesAtControlBytes) {
    WriteFileBytes(configPath, "ab\r\ncd");
    ConfigFileStream file;
    ASSERT_EQ(1, file.OpenPath(Text(configPath), ConfigFileStream::kModeRead));
    RcString line;
    line.InitBlanks(0);
    // CR and LF each end a line, so CR LF yields the text and then an empty line. The reads give
    // 2, 0, 2 and then -1 at the end of the file, which leaves no task error.
    EXPECT_EQ(2, file.ReadLine(&line));
    EXPECT_EQ("ab", Str(line));
    EXPECT_EQ(0, file.ReadLine(&line));
    EXPECT_EQ(2, file.ReadLine(&line));
    EXPECT_EQ("cd", Str(line));
    EXPECT_EQ(-1, file.ReadLine(&line));
    EXPECT_EQ(0, TakeTaskError(0));
    line.Release();
    EXPECT_EQ(1, file.Close());
}

TEST_F(ConfigFileTest, OverlongLineIsReportedAndItsRestIsNoNewLine) {
    WriteFileBytes(configPath, std::string(1500, 'x') + "\r\nnext");
    ConfigFileStream file;
    ASSERT_EQ(1, file.OpenPath(Text(configPath), ConfigFileStream::kModeRead));
    RcString line;
    line.InitBlanks(0);
    // A line is cut at 1000 bytes and flagged. The other 500 are skipped up to the CR, so the next
    // read does not hand them out as a line that could pass for an entry.
    EXPECT_EQ(1000, file.ReadLine(&line));
    EXPECT_TRUE(file.LastLineTooLong());
    EXPECT_EQ(0, file.ReadLine(&line));  // the LF of the CR LF
    EXPECT_FALSE(file.LastLineTooLong());
    EXPECT_EQ(4, file.ReadLine(&line));
    EXPECT_EQ("next", Str(line));
    EXPECT_EQ(-1, file.ReadLine(&line));
    line.Release();
}

TEST_F(ConfigFileTest, OpeningAMissingFileFails) {
    ConfigFileStream file;
    EXPECT_EQ(0, file.OpenPath(Text(directory + "\\none.ini"), ConfigFileStream::kModeRead));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_EQ(0, file.Close());
}

TEST_F(ConfigFileTest, ReaderTakesGoodLinesAndCountsTheOthers) {
    // With "A " in front this makes a name of 62 characters, which is taken; the row with one more
    // x is refused.
    const std::string tail60(60, 't');
    // A refused header leaves no current section, so the pairs after it count as errors too: a
    // second [S] with two pairs gives 3, and neither pair reaches the first [S]. The key ends at
    // the first blank or =, and the value starts after the first =, so k==v=w is key k with value
    // =v=w. Nothing but blanks after = is an error, whereas a bare key is stored with an empty
    // value.
    struct Case {
        std::string content;
        std::string dump;
        int32_t errors;
    } cases[] = {
        {"[S]\r\n  Key  =  some value  \r\n", "[S]Key=some value;", 0},
        {"[Two Words]\r\nk=v\r\n", "[Two Words]k=v;", 0},
        {"[Set Name With Blanks]\r\n", "[Set Name With Blanks]", 0},
        {"[Two  Words]\r\nk=v\r\n", "", 2},
        {"[]\r\n[  ]\r\n", "", 2},
        {"[ Name ]\r\n", "[Name]", 0},
        {"[S\r\nk=v\r\n", "", 2},
        {"k=v\r\n[S]\r\n", "[S]", 1},
        {"[S]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n", "[S]a=1;", 3},
        {"[S]\r\na=1\r\na=2\r\n", "[S]a=1;", 1},
        {"[S]\r\na=\r\na =  \r\n", "[S]", 2},
        {"[S]\r\na\r\n", "[S]a=;", 0},
        {"[S]\r\na b=c d\r\n", "[S]a=c d;", 0},
        {"[S]\r\n=x\r\n", "[S]", 1},
        {"[S]\r\nk==v=w\r\n", "[S]k==v=w;", 0},
        {"[!0001ABCD]\r\nk=v\r\n[T]\r\n", "[T]", 2},
        {"[A " + tail60 + "]\r\n", "[A " + tail60 + "]", 0},
        {"[A " + tail60 + "x]\r\nk=v\r\n", "", 2},
        {"[S]\na=1\rb=2\r\n\r\n\r\n[T]", "[S]a=1;b=2;[T]", 0},
        {"[S]\r\nk=" + std::string(1000, 'v') + "\r\nb=2\r\n", "[S]b=2;", 1},
        {"[" + std::string(1000, 'n') + "]\r\nb=2\r\n", "", 2},
    };
    // In the two rows with 1000 filler bytes, an overlong pair costs just itself, but an overlong
    // header also takes the pair after it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.errors, ReadLines(c.content)) << c.content;
        EXPECT_EQ(c.dump, Dump(true)) << c.content;
    }
}

TEST_F(ConfigFileTest, SavedEntriesLoadBackAndUnreadableOnesAreLeftOut) {
    const std::string longValue(995, 'v');  // "long=" + 995 bytes: a line of 1000
    struct Case {
        std::string section, key, value;
        // Whether the entry survives the save. The others could not be read back as stored: the
        // reader trims blanks around a value, and a blank or = inside a key ends the key early.
        bool written;
    } cases[] = {
        {"Plain", "Key", "Value", true},
        {"Plain", "empty", "", true},
        {"Plain", "equals", "a=b", true},
        {"Plain", "high\xe4", "\xe4\xf6\xfc\xdf \x7f", true},
        {"Plain", "semi;colon#", "; not a comment", true},
        {"Plain", "bracket", "[x]", true},
        {"Plain", "long", longValue, true},
        {"Plain", "toolong", longValue + "v", false},
        {"Plain", "has blank", "v", false},
        {"Plain", "a=b", "v", false},
        {"Plain", "[k", "v", false},
        {"Plain", "tab", "a\tb", false},
        {"Plain", "lead", " v", false},
        {"Plain", "trail", "v ", false},
        {"Plain", "", "v", false},
        {"Plain", "ctl\x01", "v", false},
        {"Two Words", "k", "v", true},
        {"a]b", "k", "v", true},
        {"Bad  Name", "k", "v", false},
        {"Word " + std::string(61, 'x'), "k", "v", false},
        {" Lead", "k", "v", false},
        {"Tab\tName", "k", "v", false},
    };
    // The whole set goes through one save, so leaving out a bad entry must not disturb its
    // neighbours in the same section. The empty value needs care in the writer, because the reader
    // refuses a key followed by = and nothing else but takes a bare key.
    for (const Case& c : cases) Put(c.section, c.key, c.value);
    SaveAndLoad();
    for (const Case& c : cases) {
        const RcString* value = FindConfigValue(Text(c.section), Text(c.key));
        if (c.written) {
            ASSERT_NE(nullptr, value) << c.section << "/" << c.key;
            EXPECT_EQ(c.value, Str(*value)) << c.section << "/" << c.key;
        } else {
            EXPECT_EQ(nullptr, value) << c.section << "/" << c.key;
        }
    }
    EXPECT_FALSE(ConfigSectionExists(Text("Bad  Name")));
    EXPECT_EQ(0, g_StartWithoutConfig);
}

TEST_F(ConfigFileTest, EveryWrittenEntryOfRandomStoresLoadsBackUnchanged) {
    // Names and values from an alphabet rich in the bytes the format cares
    // about; whatever loads back must be exactly what was stored, and the
    // file must load without a single refused line (else the test's script
    // meets an unexpected question).
    static const char kAlphabet[] = "aZ09 =[]!;#\t\x7f\xe4.:\\\"";
    // A fixed seed gives the same 400 attempts on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    auto pick = [&](int maxLength) {
        std::string s;
        int length = int(random() % (maxLength + 1));
        for (int i = 0; i < length; ++i) s += kAlphabet[random() % (sizeof kAlphabet - 1)];
        return s;
    };
    std::map<std::string, std::map<std::string, std::string>> stored;
    for (int i = 0; i < 400; ++i) {
        std::string section = pick(6), key = pick(5), value = pick(8);
        // The reader refuses an empty section name and one that begins with !, so neither is put
        // or expected.
        if (section.empty() || section[0] == '!') continue;
        Put(section, key, value);
        stored[section][key] = value;
    }
    // The alphabet has no c, l, e or n, so this section cannot collide with a random one.
    Put("clean", "key", "value with blanks");
    SaveAndLoad();
    ASSERT_EQ(0, g_StartWithoutConfig);
    EXPECT_EQ("value with blanks", Str(*FindConfigValue(Text("clean"), Text("key"))));
    int32_t loadedPairs = 0;
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(i));
        std::string name = Str(section->name);
        if (name == T(kTextGeneralSection) || name == T(kTextIndexSection) || name == "clean") continue;
        ASSERT_EQ(1u, stored.count(name)) << name;
        for (int32_t j = 0; j < section->pairs.Count(); ++j) {
            ConfigPair* pair = static_cast<ConfigPair*>(section->pairs.GetAt(j));
            // The count must come before the lookup below, as operator[] on the map would create a
            // missing key and hide the fault. Entries left out of the file are no failure here,
            // since the loop runs over what was loaded.
            ASSERT_EQ(1u, stored[name].count(Str(pair->key))) << name << "/" << Str(pair->key);
            EXPECT_EQ(stored[name][Str(pair->key)], Str(pair->value)) << name << "/" << Str(pair->key);
            ++loadedPairs;
        }
    }
    // Without a lower bound, a save that wrote none of the random entries would pass the loop
    // above.
    EXPECT_LT(20, loadedPairs);  // the alphabet leaves enough entries writable
    // A second round changes nothing: what was written is stable.
    std::string after = Dump();
    SaveAndLoad();
    EXPECT_EQ(after, Dump());
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string old = GoodFile("") + "[Old]\r\nk=v\r\n\r\n";
    WriteFileBytes(configPath, old);
    // Each line takes at least 36 bytes with its CR LF, so the section needs 72000 or more and
    // runs into the limit of 5000 long before its end.
    for (int i = 0; i < 2000; ++i) Put("Big", "key" + std::to_string(i), "some value of the big section");
    LineFile::SetWriteLimitForTesting(5000);
    Questions().Expect(QuestionKind::Message, kTextConfigSaveFailed, IDOK);
    SaveConfigChosen = 1;
    SaveConfig();
    EXPECT_EQ(old, ReadFileBytes(configPath));
    // One name in the directory: whatever the failed save had written so far is gone too.
    EXPECT_EQ(std::vector<std::string>{"VELWIN.INI"}, FilesIn(directory));
    EXPECT_EQ(0, TakeTaskError(0));
    EXPECT_EQ(0, g_ConfigSections.Count());  // freed in any case
}

TEST_F(ConfigFileTest, ReadOnlyConfigurationIsNotReplaced) {
    const std::string old = GoodFile("");
    WriteFileBytes(configPath, old);
    // The directory itself stays writable, so a save that swaps in a new file still has to respect
    // the attribute of the old one. TearDown clears it.
    SetFileAttributesA(configPath.c_str(), FILE_ATTRIBUTE_READONLY);
    Put("New", "k", "v");
    Questions().Expect(QuestionKind::Message, kTextConfigSaveFailed, IDOK);
    SaveConfigChosen = 1;
    SaveConfig();
    EXPECT_EQ(old, ReadFileBytes(configPath));
    EXPECT_EQ(std::vector<std::string>{"VELWIN.INI"}, FilesIn(directory));
}

TEST_F(ConfigFileTest, SaveIntoAMissingDirectoryIsReported) {
    g_ConfigPath.AssignCStr((directory + "\\missing\\VELWIN.INI").c_str());
    Put("New", "k", "v");
    Questions().Expect(QuestionKind::Message, kTextConfigSaveFailed, IDOK);
    SaveConfigChosen = 1;
    SaveConfig();
    EXPECT_TRUE(FilesIn(directory).empty());
}

TEST_F(ConfigFileTest, BareFileNameIsSavedInTheCurrentDirectory) {
    char previous[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    ASSERT_TRUE(SetCurrentDirectoryA(directory.c_str()));
    g_ConfigPath.AssignCStr("VELWIN.INI");
    Put("New", "k", "v");
    SaveConfigChosen = 1;
    SaveConfig();  // an unexpected failure message fails the test
    // The current directory belongs to the whole process, so it goes back before the checks. While
    // it is the test's own directory, TearDown could not remove it.
    SetCurrentDirectoryA(previous);
    EXPECT_NE(std::string::npos, ReadFileBytes(configPath).find("[New]\r\nk=v\r\n"));
    EXPECT_EQ(std::vector<std::string>{"VELWIN.INI"}, FilesIn(directory));
}

TEST_F(ConfigFileTest, SaveWritesOnlyWhenChosenAndAlwaysFreesTheStore) {
    Put("New", "k", "v");
    // SetUp left SaveConfigChosen at 0, so this call writes nothing and still empties the store.
    SaveConfig();
    EXPECT_EQ("<no file>", ReadFileBytes(configPath));
    EXPECT_EQ(0, g_ConfigSections.Count());
}

TEST_F(ConfigFileTest, SavedFileIsSortedWithTheGeneralAndIndexSections) {
    Put("b", "z", "1");
    Put("b", "a", "2");
    Put("B", "k", "3");
    SaveConfigChosen = 1;
    SaveConfig();
    // Names sort by byte value: B comes before b, and the two are separate sections. The pairs
    // were put as z, a and come out as a, z. The index and general sections were not put at all;
    // the save adds them, with the numeric settings and version 191.
    std::string expected = "[B]\r\nk=3\r\n\r\n[" + T(kTextIndexSection) + "]\r\n\r\n[" + T(kTextGeneralSection) +
                           "]\r\n" + T(kTextNumericSettingsKey) + "=" + DefaultOptions() + "\r\n" +
                           T(kTextVersionKey) + "=191\r\n\r\n[b]\r\na=2\r\nz=1\r\n\r\n";
    EXPECT_EQ(expected, ReadFileBytes(configPath));
}

TEST_F(ConfigFileTest, DamagedFileAsksAndYesKeepsWhatWasRead) {
    Questions().Expect(QuestionKind::Confirm, kTextDamagedConfigQuestion, IDYES);
    // The last line has nothing after its =, and this single refused line is enough for the
    // question.
    LoadFile(GoodFile("") + "[Kept]\r\nk=v\r\nbroken line =\r\n");
    EXPECT_EQ("[Kept]k=v;", Dump());
    EXPECT_EQ(0, g_StartWithoutConfig);
}

TEST_F(ConfigFileTest, DamagedFileAsksAndNoDiscardsEverything) {
    g_NumericSettings[9] = 7;
    Questions().Expect(QuestionKind::Confirm, kTextDamagedConfigQuestion, IDNO);
    // Here the damage is the repeated header. After No the section that was read correctly goes
    // too, and the program is left as if started without a configuration.
    LoadFile(GoodFile("") + "[Kept]\r\nk=v\r\n[Kept]\r\n");
    EXPECT_EQ(0, g_ConfigSections.Count());
    EXPECT_EQ(1, g_StartWithoutConfig);
    EXPECT_EQ(7, g_NumericSettings[9]);  // the numeric settings are not read
    EXPECT_EQ(0, g_WindowTypeUpdates);
}

TEST_F(ConfigFileTest, FileWithoutIndexSectionCountsAsDamaged) {
    Questions().Expect(QuestionKind::Confirm, kTextDamagedConfigQuestion, IDYES);
    // Each line is readable; the missing index section alone brings up the question.
    LoadFile("[" + T(kTextGeneralSection) + "]\r\n" + T(kTextNumericSettingsKey) + "=" + DefaultOptions() +
             "\r\n");
}

TEST_F(ConfigFileTest, MissingFileStartsWithoutConfigurationSilently) {
    LoadConfig();
    EXPECT_EQ(1, g_StartWithoutConfig);
    EXPECT_EQ(0, g_ConfigSections.Count());
    EXPECT_EQ(kConfigFormatVersion, g_ConfigVersion);
    // Opening a missing file sets kErrFileOpenFailed, so LoadConfig has to take that error back
    // before it returns.
    EXPECT_EQ(0, TakeTaskError(0));
}

TEST_F(ConfigFileTest, PathOfNoFileFallsBackToTheProgramDirectory) {
    WriteFileBytes(configPath, GoodFile("") + "[Found]\r\n");
    std::string elsewhere = directory + "\\other.ini";
    g_ConfigPath.AssignCStr(elsewhere.c_str());
    LoadConfig();
    // The path in use changes to the file that was found, while g_LoadedConfigPath keeps the one
    // first asked for.
    EXPECT_EQ(configPath, Str(g_ConfigPath));
    EXPECT_EQ(elsewhere, Str(g_LoadedConfigPath));
    EXPECT_TRUE(ConfigSectionExists(Text("Found")));
}

TEST_F(ConfigFileTest, StartWithoutConfigurationReadsNoFile) {
    WriteFileBytes(configPath, GoodFile("") + "[Found]\r\n");
    g_StartWithoutConfig = 1;
    LoadConfig();
    EXPECT_EQ(0, g_ConfigSections.Count());
}

TEST_F(ConfigFileTest, IndexMarksListedSectionsAndSaveEntersThem) {
    LoadFile(GoodFile("Dir=Other\r\nTree=Big One\r\n") +
             "[Dir Mine]\r\n[Dir Other]\r\n[Dir Third]\r\n[Tree Big One]\r\n[Plain]\r\n");
    // An index pair is the first word of a section name and the rest of it: Tree=Big One lists
    // [Tree Big One]. The store is in name order, which puts Plain before Tree although the file
    // has them the other way round.
    ASSERT_EQ("[Dir Mine][Dir Other]*[Dir Third][Plain][Tree Big One]*", Dump());
    // Listed two-word sets go into the index; two of one family share a key,
    // which the first in name order keeps.
    FindNamedConfigSection(Text("Dir Mine"))->listed = 1;
    // A one-word name cannot be split into key and value for the index, so Plain comes back
    // without its mark.
    FindNamedConfigSection(Text("Plain"))->listed = 1;
    SaveAndLoad();
    EXPECT_EQ("[Dir Mine]*[Dir Other][Dir Third][Plain][Tree Big One]*", Dump());
    EXPECT_EQ("Mine", Str(*FindConfigValue(GetText(kTextIndexSection), Text("Dir"))));
}

TEST_F(ConfigFileTest, IndexNamingAMissingSectionCountsAsDamaged) {
    Questions().Expect(QuestionKind::Confirm, kTextDamagedConfigQuestion, IDYES);
    LoadFile(GoodFile("Dir=Gone\r\nTree=Here\r\n") + "[Tree Here]\r\n");
    EXPECT_EQ("[Tree Here]*", Dump());
}

TEST_F(ConfigFileTest, VersionsGetTheUpgradesTheyNeed) {
    const std::string sections = "[" + T(45) + "]\r\nColumns=3\r\n[" + T(55) + "]\r\nm=*.txt\r\n[" + T(57) +
                                 "Mine]\r\n[Verzeichnis Big]\r\n[Verzeichnis Small]\r\n[Baum]\r\nb=1\r\n";
    const std::string index = "Verzeichnis=Small\r\n";
    struct Case {
        // A missing version and one that is no number count as old and get all three upgrades; 150
        // needs the last two and 165 just the last.
        std::string version;
        bool before120, before160, before170;
    } cases[] = {
        {"", true, true, true},        {"119", true, true, true},      {"150", false, true, true},
        {"165", false, false, true},   {"170", false, false, false},   {"x", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + c.version);
        LoadFile(GoodFile(index, c.version) + sections);
        // Below 120 the section of text 45 gives way to others: its Columns pair is then found
        // under text 49, and text 46 names a section that the file did not have.
        EXPECT_EQ(c.before120, ConfigSectionExists(GetText(46)));
        EXPECT_EQ(!c.before120, ConfigSectionExists(GetText(45)));
        EXPECT_EQ(c.before120, ConfigSectionExists(GetText(49)));
        EXPECT_EQ(c.before120, ConfigSectionExists(GetText(54)));
        EXPECT_EQ(c.before120, ConfigSectionExists(GetText(56)));
        if (c.before120) {
            EXPECT_EQ(T(48), Str(*FindConfigValue(GetText(46), GetText(47))));
            EXPECT_EQ("3", Str(*FindConfigValue(GetText(49), Text("Columns"))));
            EXPECT_LT(0, FindConfigSection(GetText(54))->Count());
            EXPECT_EQ("Mine", Str(*FindConfigValue(Text(T(57) + "Mine"), GetText(58))));
        }
        // The listed set of an old window type became its default section.
        std::string verzeichnisDefault = "Verzeichnis" + T(59);
        EXPECT_EQ(c.before160, !ConfigSectionExists(Text("Verzeichnis Small")));
        EXPECT_EQ(c.before160, ConfigSectionExists(Text(verzeichnisDefault)));
        EXPECT_EQ(c.before170, ConfigSectionExists(Text("Baum" + T(59))));
        EXPECT_EQ(c.before170, !ConfigSectionExists(Text("Baum")));
        EXPECT_FALSE(ConfigSectionExists(Text("Verzeichnis")));
        // The index lists Small, so that is the section renamed below 160; Big is unlisted and
        // keeps its name in each version.
        EXPECT_TRUE(ConfigSectionExists(Text("Verzeichnis Big")));
        FreeConfigStore();
    }
}

TEST_F(ConfigFileTest, UpgradeWithoutVersionKeyCountsAs110) {
    LoadFile(GoodFile("", ""));
    EXPECT_EQ(110, g_ConfigVersion);
    LoadFile(GoodFile("", "150"));
    EXPECT_EQ(150, g_ConfigVersion);
}

TEST_F(ConfigFileTest, NumericSettingsAreTakenCompletedOrRefused) {
    // The count of numbers decides how they are read. Ten fill the words in order, so word 4 is 5.
    // With nine or eight the eighth number goes to word 9, and with seven that word keeps the
    // default 4. The forms with five, seven, eight or nine numbers add 0x4000000 to word 4, so 16
    // becomes 0x4000010. Six or three numbers are refused, as are 31 in the tenth place, 0 in the
    // second and 26 << 14 in the first.
    struct Case {
        std::string options;
        bool accepted;
        int32_t word4, word7, word9;
    } cases[] = {
        {DefaultOptions(), true, 0x7FFFFFF, 0x3FFFFFF, 4},
        {"1 2 3 4 5 6 7 8 9 10", true, 5, 8, 10},
        {"1 2 3 4 16 32 48 7 8", true, 0x4000010, 0x3FFFFFF, 7},
        {"1 2 3 4 16 32 48 6", true, 0x4000010, 0x3FFFFFF, 6},
        {"1 2 3 4 16 32 48", true, 0x4000010, 0x3FFFFFF, 4},
        {"1 2 3 4 16", true, 0x4000010, 0x3FFFFFF, 4},
        {"513 2 3 4", true, 0x7FFFFFF, 0x3FFFFFF, 4},
        {"1 2 3 4 5 6", false, 0, 0, 0},
        {"1 2 3", false, 0, 0, 0},
        {"1 2 3 4 5 6 7 8 9 31", false, 0, 0, 0},
        {std::to_string(26 << 14) + " 2 3 4 5 6 7 8 9 10", false, 0, 0, 0},
        {"1 0 3 4 5 6 7 8 9 10", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ResetNumericSettings();
        g_NumericSettings[9] = 17;  // not a default: refusal must keep it
        g_WindowTypeUpdates = 0;
        g_DriveSettingsApplied = 0;
        if (!c.accepted) Questions().Expect(QuestionKind::Message, kTextBadNumericSettings, IDOK);
        LoadFile(GoodFile("", "191", c.options));
        if (c.accepted) {
            EXPECT_EQ(c.word4, g_NumericSettings[4]);
            EXPECT_EQ(c.word7, g_NumericSettings[7]);
            EXPECT_EQ(c.word9, g_NumericSettings[9]);
            EXPECT_EQ(1, g_WindowTypeUpdates);
            EXPECT_EQ(1, g_DriveSettingsApplied);
        } else {
            EXPECT_EQ(17, g_NumericSettings[9]);
            EXPECT_EQ(0, g_WindowTypeUpdates);
        }
        EXPECT_EQ(0, TakeTaskError(0));
    }
}

TEST_F(ConfigFileTest, NumericSettingsSurviveASaveWithFullFields) {
    // The low byte 0x7F leaves bit 7 clear, so this save does not rewrite the drive directory
    // sections.
    g_NumericSettings[8] = 0x7FFFFF7F;  // ten digits: fills its field
    SaveAndLoad();
    EXPECT_EQ(0x7FFFFF7F, g_NumericSettings[8]);
}

std::string DriveList(int drive) {
    std::string list;
    RcString path;
    path.InitBlanks(0);
    // Drives count from 0 for A, so C is 2. The loop ends at the first slot for which the call
    // returns 0.
    for (int slot = 0; g_ConfigUpcalls.readDriveDirectory(drive, slot, &path); ++slot) list += Str(path) + "|";
    path.Release();
    return list;
}

TEST_F(ConfigFileTest, DriveDirectoriesLoadUntilTheFirstUnusableValue) {
    const std::string c = T(kTextDriveDirectoriesPrefix) + "C:";
    const std::string e = T(kTextDriveDirectoriesPrefix) + "E:";
    // Slot 2 of C names another drive, which ends the list, so the valid slot 3 is lost as well.
    // On E the bare drive is taken, but the path with a wildcard after it is not.
    LoadFile(GoodFile("") + "[" + c + "]\r\n0=C:\\a\r\n1=C:\\b\r\n2=D:\\c\r\n3=C:\\d\r\n[" + e +
             "]\r\n0=E:\r\n1=E:\\x*y\r\n");
    EXPECT_EQ("C:\\a|C:\\b|", DriveList(2));
    EXPECT_EQ("E:|", DriveList(4));
    EXPECT_EQ("", DriveList(3));
}

TEST_F(ConfigFileTest, StartDirectoriesLeadTheirDriveWhenNothingIsStored) {
    g_StartDirectories = {"D:\\work", "D:\\work\\sub", "C:\\other"};
    LoadFile(GoodFile(""));
    EXPECT_EQ("D:\\work|D:\\work\\sub|", DriveList(3));
    EXPECT_EQ("", DriveList(2));
}

TEST_F(ConfigFileTest, DriveDirectoriesAreSavedOnlyWhenAsked) {
    const std::string c = T(kTextDriveDirectoriesPrefix) + "C:";
    const std::string d = T(kTextDriveDirectoriesPrefix) + "D:";
    LoadFile(GoodFile("") + "[" + d + "]\r\n0=D:\\old\r\n");
    RcString paths[2];
    paths[0].InitCStr("C:\\one");
    paths[1].InitCStr("C:\\two");
    g_ConfigUpcalls.storeDriveDirectories(2, paths, 2);
    g_ConfigUpcalls.storeDriveDirectories(3, paths, 0);
    paths[0].Release();
    paths[1].Release();

    SaveAndLoad();  // bit 7 of word 8 clear: the sections stay as they were
    EXPECT_FALSE(ConfigSectionExists(Text(c)));
    // Drive D had its list emptied above, yet with the bit clear its old section stays in the
    // file.
    EXPECT_TRUE(ConfigSectionExists(Text(d)));

    g_ConfigUpcalls.storeDriveDirectories(2, nullptr, 0);
    RcString one;
    one.InitCStr("C:\\one");
    g_ConfigUpcalls.storeDriveDirectories(2, &one, 1);
    g_ConfigUpcalls.storeDriveDirectories(3, &one, 0);
    // The test drops its reference before the save, so the store call must have kept its own for
    // C:\one to reach the file.
    one.Release();
    g_NumericSettings[8] |= kSaveRecentDirectoriesBit;
    SaveAndLoad();
    EXPECT_EQ("C:\\one", Str(*FindConfigValue(Text(c), Text("0"))));
    EXPECT_FALSE(ConfigSectionExists(Text(d)));
}

std::string ProfileString(const std::string& path, const std::string& section, const std::string& key) {
    char buffer[2048];
    // The fallback text comes back when the section or key is not found, so a missing entry cannot
    // be mistaken for an empty value.
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", buffer, sizeof buffer,
                                            path.c_str());
    return std::string(buffer, length);
}

TEST_F(ConfigFileTest, WineProfileFunctionsReadTheSavedFile) {
    // The rows cover what two parsers could read differently: = inside a value, inner blanks, high
    // bytes, and section names of two words.
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    } entries[] = {
        {"Plain", "Key", "Value"},          {"Plain", "equals", "a=b=c"},
        {"Plain", "blanks", "one two  three"}, {"Plain", "high", "\xe4\xf6\xfc"},
        {"Two Words", "k", "v"},            {"Two Words", "path", "C:\\dir\\a.zip:\\x"},
        {"Last", "0", "1"},
    };
    for (const Entry& e : entries) Put(e.section, e.key, e.value);
    SaveConfigChosen = 1;
    SaveConfig();
    for (const Entry& e : entries) EXPECT_EQ(e.value, ProfileString(configPath, e.section, e.key)) << e.key;
    EXPECT_EQ(DefaultOptions(), ProfileString(configPath, T(kTextGeneralSection), T(kTextNumericSettingsKey)));

    // The same sections, in our order.
    char names[4096];
    DWORD length = GetPrivateProfileSectionNamesA(names, sizeof names, configPath.c_str());
    std::string list;
    // The names come one after another, each closed by a zero byte, and an empty name ends the
    // list.
    for (const char* name = names; name < names + length && *name; name += strlen(name) + 1)
        list += std::string(name) + "|";
    EXPECT_EQ(T(kTextIndexSection) + "|" + T(kTextGeneralSection) + "|Last|Plain|Two Words|", list);
}

TEST_F(ConfigFileTest, FileWrittenByWineProfileFunctionsLoads) {
    const char* path = configPath.c_str();
    ASSERT_TRUE(WritePrivateProfileStringA(T(kTextIndexSection).c_str(), "Dir", "Mine", path));
    ASSERT_TRUE(WritePrivateProfileStringA("Dir Mine", "width", "80", path));
    ASSERT_TRUE(WritePrivateProfileStringA("Dir Mine", "path", "C:\\x y", path));
    ASSERT_TRUE(WritePrivateProfileStringA(T(kTextGeneralSection).c_str(), T(kTextVersionKey).c_str(), "191", path));
    ASSERT_TRUE(WritePrivateProfileStringA(T(kTextGeneralSection).c_str(), T(kTextNumericSettingsKey).c_str(),
                                           "1 2 3 4 5 6 7 8 9 10", path));
    ASSERT_TRUE(WritePrivateProfileStringA("Other", "a", "b=c", path));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);  // flush Wine's cache
    LoadConfig();
    EXPECT_EQ(0, g_StartWithoutConfig);
    // The load sorts the pairs, so path stands before width although it was written later, and
    // Dir=Mine marks its section as listed. In Other the key is a and the value keeps its =.
    EXPECT_EQ("[Dir Mine]*path=C:\\x y;width=80;[Other]a=b=c;", Dump());
    EXPECT_EQ(10, g_NumericSettings[9]);
}

}  // namespace
