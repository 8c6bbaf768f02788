#include "app/cmdline/internal_commands.h"

#include "foundation/text/char_tables.h"

namespace {

// In the order they are compared; the first three change the directory.
const char* const kInternalCommands[] = {
    "CD",   "CDD",   "CHDIR", "BREAK", "CALL",     "CHCP",  "CLS",   "COPY",   "CTTY",   "DATE",  "DEL",   "DIR",
    "ECHO", "ERASE", "FOR",   "IF",    "LH",       "LOADHIGH", "MD", "MKDIR",  "PATH",   "PAUSE", "PROMPT", "RD",
    "REM",  "REN",   "RENAME", "RMDIR", "SET",     "TIME",  "TYPE",  "VER",    "VERIFY", "VOL"};
constexpr int32_t kInternalCommandCount = static_cast<int32_t>(sizeof kInternalCommands / sizeof kInternalCommands[0]);
constexpr int32_t kChangeDirectoryNames = 3;

// The empty extension first; the last one is tried on the NT family only.
const char* const kProgramExtensions[] = {"", ".exe", ".com", ".bat", ".btm", ".lnk", ".pif", ".cmd"};
constexpr int32_t kAllProgramExtensions = static_cast<int32_t>(sizeof kProgramExtensions / sizeof kProgramExtensions[0]);

// The names are plain ASCII letters: only ASCII letters of the line can
// equal them, whatever the code page does with the other bytes.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool LineBeginsWith(const char* line, size_t length, const char* name, size_t* nameLength) {
    size_t i = 0;
    for (; name[i]; ++i) {
        if (i >= length || AsciiUpper(line[i]) != name[i]) return false;
    }
    *nameLength = i;
    return true;
}

// What may follow a name so that the name stands alone: the end, a blank, a
// '.', or a character no file name may hold ("CD\", "CD..", "ECHO>x").
bool EndsName(const char* line, size_t length, size_t position) {
    if (position >= length) return true;
    const uint8_t next = static_cast<uint8_t>(line[position]);
    return next == ' ' || next == '.' || !IsLongNameChar(next);
}

}  // namespace

InternalCommandMatch FindInternalCommand(const char* line, size_t length) {
    for (int32_t i = 0; i < kInternalCommandCount; ++i) {
        size_t nameLength = 0;
        if (!LineBeginsWith(line, length, kInternalCommands[i], &nameLength)) continue;
        if (!EndsName(line, length, nameLength)) continue;
        const int32_t kind = i < kChangeDirectoryNames ? kChangeDirectoryCommand : kOtherInternalCommand;
        return {kind, static_cast<int32_t>(nameLength)};
    }
    return {kNoInternalCommand, 0};
}

int32_t ProgramExtensionCount(bool windowsNt) { return windowsNt ? kAllProgramExtensions : kAllProgramExtensions - 1; }

const char* ProgramExtension(int32_t index) {
    if (index < 0 || index >= kAllProgramExtensions) return "";
    return kProgramExtensions[index];
}
