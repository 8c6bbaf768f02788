/*
 * Searches the editor's lines for a prepared pattern and drives the replace run built on that
 * search. PrepareFindRequest converts the dialog text once, so that FindMatch folds only line
 * characters while it walks the rows from the caret, without wrapping round or matching across
 * rows. RunReplace alternates between the host's edit and a new FindMatch from NextRunOrigin,
 * which fetches the lines afresh. The request only points at the caller's out buffer, which must
 * stay unchanged meanwhile.
 */
#include "editor/text/find_matcher.h"

namespace {

constexpr uint8_t kBlank = ' ';

// The cast comes before the lookup because char may be signed: byte 200 would otherwise become a
// negative index.
uint8_t Fold(const uint8_t* table, char c) { return table ? table[uint8_t(c)] : uint8_t(c); }

// The count pattern characters from the first equal the line's from column.
bool EqualAt(const FindRequest& request, const char* line, int32_t column, int32_t count) {
    // No bounds check here: callers keep column + count within the line.
    for (int32_t i = 0; i < count; ++i) {
        if (Fold(request.lineFold, line[column + i]) != request.pattern[i]) return false;
    }
    return true;
}

bool FullMatchAt(const FindRequest& request, const char* line, int32_t length, int32_t column) {
    if (!EqualAt(request, line, column, request.length)) return false;
    return !(request.options & kFindWholeWords) ||
           IsWholeWordAt(line, length, column, request.length, request.isWordSeparator);
}

// Fewer than the pattern's characters remain: the rest of the line must
// match, and every pattern character past the end must be one of its
// trailing blanks (the line's own trailing blanks are not stored).
bool TailMatchAt(const FindRequest& request, const char* line, int32_t length, int32_t column) {
    int32_t rest = length - column;
    // Pattern "ab  " (length 4, two trailing blanks) on line "xab" at column 1: rest is 2, the two
    // blanks cover the two missing characters, and only "ab" is compared.
    if (request.trailingBlanks < request.length - rest) return false;
    if (!EqualAt(request, line, column, rest)) return false;
    return !(request.options & kFindWholeWords) ||
           IsWholeWordAt(line, length, column, request.length, request.isWordSeparator);
}

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Full matches in ascending columns, then tail matches.
bool FindInRowForwards(const FindRequest& request, const char* line, int32_t length, int32_t from,
                       int32_t* column) {
    int32_t s = Max(from, 0);
    for (; s <= length - request.length; ++s) {
        if (FullMatchAt(request, line, length, s)) {
            *column = s;
            return true;
        }
    }
    // With length 5 and a pattern of 3, columns 0 to 2 were tried as full matches, and 3 and 4 are
    // tails. An empty line has no column to try, so not even a blank pattern matches it.
    for (s = Max(s, length - request.length + 1); s < length; ++s) {
        if (TailMatchAt(request, line, length, s)) {
            *column = s;
            return true;
        }
    }
    return false;
}

// Tail matches in descending columns from start, then full matches.
bool FindInRowBackwards(const FindRequest& request, const char* line, int32_t length, int32_t start,
                        int32_t* column) {
    // Pulls kFindLastColumn, or a caret beyond the text, back to the last stored character. A
    // negative start passes both loops, so the row yields nothing.
    start = Min(start, length - 1);
    int32_t s = start;
    for (; s >= Max(length - request.length + 1, 0); --s) {
        if (TailMatchAt(request, line, length, s)) {
            *column = s;
            return true;
        }
    }
    for (s = Min(s, length - request.length); s >= 0; --s) {
        if (FullMatchAt(request, line, length, s)) {
            *column = s;
            return true;
        }
    }
    return false;
}

}  // namespace

FindRequest PrepareFindRequest(const char* text, int32_t length, uint32_t options, bool oemDocument,
                               const FindCharTables& tables, uint8_t* out) {
    bool caseSensitive = (options & kFindCaseSensitive) != 0;
    int32_t trailing = 0;
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = uint8_t(text[i]);
        // Upper-casing must come before the OEM conversion, as ansiUpper is indexed by ANSI bytes.
        if (!caseSensitive) c = tables.ansiUpper[c];
        // The dialog's text is ANSI; an OEM document is searched in OEM.
        if (oemDocument) c = tables.ansiToOem[c];
        out[i] = c;
        trailing = c == kBlank ? trailing + 1 : 0;
    }
    FindRequest request;
    request.pattern = out;
    request.length = length;
    request.trailingBlanks = trailing;
    request.options = options;
    request.lineFold = caseSensitive ? nullptr : (oemDocument ? tables.oemUpper : tables.ansiUpper);
    request.isWordSeparator = tables.isWordSeparator;
    return request;
}

bool IsWholeWordAt(const char* line, int32_t length, int32_t column, int32_t patternLength,
                   bool (*isWordSeparator)(uint8_t c)) {
    auto inWord = [&](int32_t at) { return !isWordSeparator(uint8_t(line[at])); };
    // Both neighbours must be word characters to reject: "cat" at column 3 of "concat" fails on
    // the pair n and c. The range tests keep both reads inside the line.
    if (column > 0 && column < length && inWord(column - 1) && inWord(column)) return false;
    int32_t after = column + patternLength;
    if (after < length && after > 0 && inWord(after - 1) && inWord(after)) return false;
    return true;
}

bool FindMatch(const TextLineSource& lines, const FindRequest& request, FindPosition caret, FindPosition* match) {
    int32_t count = lines.LineCount();
    if (request.length <= 0 || count <= 0) return false;
    int32_t column = 0;
    if (!(request.options & kFindBackwards)) {
        for (int32_t row = Max(caret.row, 0); row < count; ++row) {
            int32_t length = 0;
            const char* line = lines.LineAt(row, &length);
            if (FindInRowForwards(request, line, length, row == caret.row ? caret.column : 0, &column)) {
                *match = {column, row};
                return true;
            }
        }
        return false;
    }
    // Negative when the caret stands nearer the line start than the pattern is long; the search
    // then moves on to the row above.
    int32_t first = caret.column - request.length;
    int32_t row = caret.row;
    if (row >= count) {
        row = count - 1;
        first = kFindLastColumn;
    }
    for (int32_t r = row; r >= 0; --r) {
        int32_t length = 0;
        const char* line = lines.LineAt(r, &length);
        if (FindInRowBackwards(request, line, length, r == row ? first : kFindLastColumn, &column)) {
            *match = {column, r};
            return true;
        }
    }
    return false;
}

MatchSelection SelectMatch(FindPosition match, int32_t patternLength, bool backwards) {
    MatchSelection selection;
    selection.start = match;
    selection.end = {Min(match.column + patternLength, kFindLastColumn), match.row};
    selection.farCaret = backwards ? selection.end : selection.start;
    selection.nearCaret = backwards ? selection.start : selection.end;
    return selection;
}

bool ReplacementFits(int32_t lineLength, int32_t column, int32_t patternLength, int32_t replaceLength) {
    // A tail match removes only what is stored: length 1020, column 1018, pattern 4 removes 2, so
    // a replacement of 5 gives 1023 and is refused.
    int32_t removed = Min(lineLength - column, patternLength);
    return replaceLength + lineLength - removed <= kFindLastColumn;
}

FindPosition NextRunOrigin(FindPosition match, ReplaceStep step, int32_t patternLength, int32_t replaceLength,
                           bool backwards) {
    // FindMatch subtracts the pattern length itself: after a match at column 6 with length 2 it
    // next tries column 4, so the matches do not overlap.
    if (backwards) return match;
    // Stepping over the inserted text keeps a -> aa from matching its own result: a match at 3
    // resumes at 5.
    int32_t behind = match.column + (step == ReplaceStep::kReplaced ? replaceLength : patternLength);
    return {Min(behind, kFindLastColumn), match.row};
}

int32_t RunReplace(const TextLineSource& lines, const FindRequest& request, int32_t replaceLength,
                   FindPosition firstMatch, ReplaceRunHost& host, uint32_t* findOptions) {
    bool backwards = (request.options & kFindBackwards) != 0;
    int32_t replaced = 0;
    FindPosition match = firstMatch;
    for (;;) {
        ReplaceStep step = host.ReplaceAt(match);
        if (step == ReplaceStep::kReplaced) ++replaced;
        // Without replace-all the first match is the only one handled. A skipped match does not
        // end the run.
        if (step == ReplaceStep::kStop || !(request.options & kFindReplaceAll)) break;
        FindPosition origin = NextRunOrigin(match, step, request.length, replaceLength, backwards);
        if (!FindMatch(lines, request, origin, &match)) break;
    }
    *findOptions &= ~kFindReplaceRestUnasked;
    return replaced;
}
