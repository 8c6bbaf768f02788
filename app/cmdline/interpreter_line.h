#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// How a command-line program is started: directly or through the command
// interpreter, the interpreter's own command line, and the rewriting of the
// argument tokens that name files inside archives or need their short form.

// The executable type the shell reports: the signature in the low word, the
// Windows version the program needs in the high word.
constexpr uint32_t kExeSignaturePe = 0x4550;  // "PE"
constexpr uint32_t kExeSignatureNe = 0x454E;  // "NE"
constexpr uint32_t kExeSignatureMz = 0x5A4D;  // "MZ"
// Some shells report a DOS program's two letters the other way round.
constexpr uint32_t kExeSignatureMzSwapped = 0x4D5A;
// NE programs for Windows versions below 3.50 take short names only.
constexpr uint32_t kFirstLongNameNeVersion = 0x0332;

struct StartDecision {
    bool throughInterpreter;
    bool dosStyle;  // gives its arguments' paths in their short form
};
// The decision for a type the shell reported (not 0).
StartDecision DecideStartByExeType(uint32_t exeType);
// Without a type from the shell: a batch program goes through the
// interpreter only when the interpreter is the old one (its path holds text
// 1444 and the program's extension is text 1445).
bool BatchNeedsOldInterpreter(const RcString& interpreterPath, const RcString& program);

// The NT family: the interpreter's arguments for running target (a program
// path already quoted, or an internal command's name) with its arguments.
// The whole line gets one more pair of quotation marks, which /S makes the
// interpreter drop, so the inner ones stay as they are.
[[nodiscard]] RcString BuildNtInterpreterArguments(const RcString& target, const RcString& arguments, bool keepOpen);
// The Windows 95 branch: text 1446, the target, and the arguments when
// there are any.
[[nodiscard]] RcString BuildPifInterpreterArguments(const RcString& target, const RcString& arguments);

// Asked for each argument token (the text without its quotation marks);
// true with a new string in *replacement when the token is replaced.
typedef bool (*TokenReplacer)(const RcString& token, RcString* replacement, void* context);
// The arguments with tokens (runs without blanks, or text between two
// quotation marks) replaced as the replacer says. A replacement is quoted
// by the command-line rule, and a quoted replacement is kept apart by blanks
// from characters that touch it. A new string.
[[nodiscard]] RcString ReplaceArgumentTokens(const RcString& arguments, TokenReplacer replace, void* context);
