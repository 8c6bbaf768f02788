/*
 * Decides how a program is to be started and builds the argument text for the command interpreter.
 * The functions keep no state between calls, and the strings they return are new and belong to the
 * caller. ReplaceArgumentTokens walks the arguments with NextToken and copies everything it
 * doesn't replace unchanged, blanks included.
 */
#include "app/cmdline/interpreter_line.h"

#include "app/programs/command_path_text.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextQuote = 20;
constexpr int kTextBlank = 23;
constexpr int kTextOldInterpreterName = 1444;
constexpr int kTextBatchExtension = 1445;
constexpr int kTextRunAndClose = 1446;

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr uint32_t kLowWordMask = 0xFFFF;
constexpr int kHighWordShift = 16;

// /S: the interpreter removes exactly the outer pair of quotation marks.
constexpr char kNtKeepOpenSwitches[] = "/S /K ";
constexpr char kNtCloseSwitches[] = "/S /C ";

// Empty arguments add no blank, so the line then ends with the target itself.
[[nodiscard]] RcString TargetWithArguments(const RcString& target, const RcString& arguments) {
    RcString line;
    line.InitCopy(target);
    if (!arguments.IsEmpty()) {
        AppendStr(line, GetText(kTextBlank));
        AppendStr(line, arguments);
    }
    return line;
}

// The positions leave out the marks: in a "b c" the second token has start 3 and end 6, and its
// marks are at 2 and 6.
struct Token {
    int32_t start;  // the first character of its text
    int32_t end;    // after its text
    bool quoted;    // enclosed in quotation marks (around start .. end)
};

// The next token at or after position; false at the end.
bool NextToken(const RcString& text, int32_t position, Token* token) {
    const char* characters = text.CStr();
    const int32_t length = text.GetLength();
    while (position < length && characters[position] == kBlank) ++position;
    if (position >= length) return false;
    if (characters[position] == kQuote) {
        // A mark that is never closed falls through and counts as the first character of an
        // ordinary word.
        const int32_t closing = text.Find(position + 1, kQuote);
        if (closing >= 0) {
            *token = {position + 1, closing, true};
            return true;
        }
    }
    // Starting one further on makes each word at least one character long, so the caller's loop
    // always advances.
    int32_t end = position + 1;
    while (end < length && characters[end] != kBlank && characters[end] != kQuote) ++end;
    *token = {position, end, false};
    return true;
}

}  // namespace

// The low word holds the signature and the high word the version. A PE or NE file with version 0
// is not caught by the first test and ends at the last return.
StartDecision DecideStartByExeType(uint32_t exeType) {
    const uint32_t signature = exeType & kLowWordMask;
    const uint32_t version = exeType >> kHighWordShift;
    if ((signature == kExeSignaturePe || signature == kExeSignatureNe) && version != 0) {
        return {false, signature == kExeSignatureNe && version < kFirstLongNameNeVersion};
    }
    if (signature == kExeSignatureMz || signature == kExeSignatureMzSwapped) return {true, true};
    return {true, false};
}

bool BatchNeedsOldInterpreter(const RcString& interpreterPath, const RcString& program) {
    AutoString upperInterpreter;
    upperInterpreter->Assign(interpreterPath);
    upperInterpreter->ToUpper();
    if (upperInterpreter->Find(0, GetText(kTextOldInterpreterName)) < 0) return false;
    AutoString extension(GetExtension(program));
    extension->ToUpper();
    return extension->Equals(GetText(kTextBatchExtension));
}

// For C:\a.bat with arguments x y and keepOpen false this gives /S /C "C:\a.bat x y". Marks inside
// the target survive, as only the outer pair is removed.
RcString BuildNtInterpreterArguments(const RcString& target, const RcString& arguments, bool keepOpen) {
    RcString line;
    line.InitCStr(keepOpen ? kNtKeepOpenSwitches : kNtCloseSwitches);
    AppendStr(line, GetText(kTextQuote));
    AppendOwned(line, TargetWithArguments(target, arguments));
    AppendStr(line, GetText(kTextQuote));
    return line;
}

RcString BuildPifInterpreterArguments(const RcString& target, const RcString& arguments) {
    return ConcatStr(GetText(kTextRunAndClose), AutoString(TargetWithArguments(target, arguments)));
}

RcString ReplaceArgumentTokens(const RcString& arguments, TokenReplacer replace, void* context) {
    RcString result;
    result.InitCopy(SharedEmptyText());
    int32_t copied = 0;
    int32_t position = 0;
    Token token;
    while (NextToken(arguments, position, &token)) {
        position = token.quoted ? token.end + 1 : token.end;
        AutoString text(arguments.Mid(token.start, token.end - token.start));
        RcString replacement;
        // A refused token leaves copied where it is, so its text goes out with the next piece. The
        // replacement is released only after a true result, so the callback must leave nothing in
        // it when it returns false.
        if (!replace(text, &replacement, context)) continue;
        AutoString owned(replacement);
        AutoString quoted(QuoteForCommandLine(owned));
        const int32_t spanStart = token.quoted ? token.start - 1 : token.start;
        AppendOwned(result, arguments.Mid(copied, spanStart - copied));
        const bool enclosed = quoted->GetLength() > 0 && quoted->CStr()[0] == kQuote;
        const char* characters = arguments.CStr();
        // A quoted replacement must not touch its neighbours: if "b c" in a"b c"d becomes "x y",
        // the result is a "x y" d.
        if (enclosed && spanStart > 0 && characters[spanStart - 1] != kBlank) AppendStr(result, GetText(kTextBlank));
        AppendStr(result, quoted);
        if (enclosed && position < arguments.GetLength() && characters[position] != kBlank) {
            AppendStr(result, GetText(kTextBlank));
        }
        copied = position;
    }
    // The rest after the last replacement, or the whole text when nothing was replaced.
    AppendOwned(result, arguments.Mid(copied, arguments.GetLength() - copied));
    return result;
}
