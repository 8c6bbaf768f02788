// Probe for check_config.py: saves a configuration store described by a file
// of entries, or loads a configuration file and prints the store.
//   probe_config save OUT.INI ENTRIES   each entry line: hex(section) TAB
//                                       hex(key) TAB hex(value)
//   probe_config load IN.INI            prints "S hex(name)" per section and
//                                       "P hex(key) hex(value)" per pair
//   probe_config names                  prints "N id hex(text)" for the
//                                       store's own section and key names
// Every question the loader asks is printed as "QUESTION id" and answered
// with Yes/OK.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"

namespace {

// Empty input becomes "-", so a value printed by Load still fills its column and an ENTRIES line
// still splits into three fields. The cast to unsigned keeps the table index in range for bytes
// above 0x7f: byte 0xe4 gives digits 14 and 4, "e4".
std::string Hex(const char* bytes, int32_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex.empty() ? "-" : hex;
}

// Undoes Hex, "-" included: "6162" becomes "ab". An odd number of digits is refused. On a false
// return *bytes may already hold the pairs decoded before the failure.
bool Unhex(const std::string& hex, std::string* bytes) {
    bytes->clear();
    if (hex == "-") return true;
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        if (sscanf(hex.substr(i, 2).c_str(), "%2x", &value) != 1) return false;
        *bytes += char(value);
    }
    return true;
}

// The returned string belongs to the caller, who has to Release it.
RcString Rc(const std::string& bytes) {
    RcString s;
    s.InitBuffer(bytes.data(), int32_t(bytes.size()));
    return s;
}

int PrintQuestion(const UserQuestion& question, void*) {
    printf("QUESTION %d\n", question.textId);
    return question.kind == QuestionKind::Confirm ? IDYES : IDOK;
}

// Returns the process exit code: 2 when the entries file can't be opened, 3 when a field fails to
// decode, 0 once SaveConfig has returned.
int Save(const char* outPath, const char* entriesPath) {
    FILE* entries = fopen(entriesPath, "rb");
    if (!entries) return 2;
    CreateConfigStore();
    char line[8192];
    while (fgets(line, sizeof line, entries)) {
        char section[4096], key[4096], value[4096];
        // Widths of 4095 leave room for the NUL in the 4096-byte arrays. A line with fewer than
        // three fields, such as a blank one, is skipped.
        if (sscanf(line, "%4095s %4095s %4095s", section, key, value) != 3) continue;
        std::string s, k, v;
        if (!Unhex(section, &s) || !Unhex(key, &k) || !Unhex(value, &v)) return 3;
        RcString name = Rc(s), keyText = Rc(k), valueText = Rc(v);
        // Looking up before adding gathers repeated lines of one section in a single
        // ConfigSection.
        ConfigSection* target = FindNamedConfigSection(name);
        if (!target) target = AddNamedConfigSection(name);
        if (target) SetConfigPair(&target->pairs, keyText, valueText);
        name.Release();
        keyText.Release();
        valueText.Release();
    }
    fclose(entries);
    // SaveConfig takes no arguments, so its path and the chosen flag go into globals first.
    g_ConfigPath.AssignCStr(outPath);
    SaveConfigChosen = 1;
    SaveConfig();
    printf("saved\n");
    return 0;
}

// Returns 0 even after printing WITHOUT CONFIG, so a caller has to read the output to tell.
int Load(const char* path) {
    g_ConfigPath.AssignCStr(path);
    LoadConfig();
    if (g_StartWithoutConfig) printf("WITHOUT CONFIG\n");
    for (int32_t i = 0; i < g_ConfigSections.Count(); ++i) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(i));
        printf("S %s\n", Hex(section->name.CStr(), section->name.GetLength()).c_str());
        for (int32_t j = 0; j < section->pairs.Count(); ++j) {
            ConfigPair* pair = static_cast<ConfigPair*>(section->pairs.GetAt(j));
            printf("P %s %s\n", Hex(pair->key.CStr(), pair->key.GetLength()).c_str(),
                   Hex(pair->value.CStr(), pair->value.GetLength()).c_str());
        }
    }
    FreeConfigStore();
    return 0;
}

int Names() {
    for (int id : {kTextIndexSection, kTextGeneralSection, kTextVersionKey, kTextNumericSettingsKey}) {
        const RcString& text = GetText(id);
        printf("N %d %s\n", id, Hex(text.CStr(), text.GetLength()).c_str());
    }
    return 0;
}

}  // namespace

// The question handler is installed before the chosen mode runs, so questions asked meanwhile are
// printed and answered without a user.
int main(int argc, char** argv) {
    InitMemory();
    StartTaskSystem();
    SetUserQuestionHandler(PrintQuestion, nullptr);
    // Stays 1 when the arguments match no mode.
    int result = 1;
    if (argc == 4 && strcmp(argv[1], "save") == 0) {
        result = Save(argv[2], argv[3]);
    } else if (argc == 3 && strcmp(argv[1], "load") == 0) {
        result = Load(argv[2]);
    } else if (argc == 2 && strcmp(argv[1], "names") == 0) {
        result = Names();
    } else {
        fprintf(stderr, "usage: probe_config save OUT.INI ENTRIES | load IN.INI | names\n");
    }
    fflush(stdout);
    StopTaskSystem();
    return result;
}
