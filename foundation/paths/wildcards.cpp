/*
 * Matches names against DOS-style patterns by cutting the pattern at its '*' characters into
 * fixed-length pieces. MatchWildcardText pins the first piece to the start of the name and the
 * last to its end, and FindWildcardPiece places the inner ones from left to right; comparison goes
 * through PieceMatchesAt. No state is kept between calls, and a placed piece is not moved again.
 */
#include "foundation/paths/wildcards.h"

#include "foundation/text/char_tables.h"

namespace {

// The text must have at least pieceLength characters left; the length is not checked here, so
// callers compare lengths first.
bool PieceMatchesAt(const char* text, const char* piece, int32_t pieceLength, bool fold) {
    for (int32_t i = 0; i < pieceLength; ++i) {
        const uint8_t p = uint8_t(piece[i]);
        if (p == '?') continue;
        const uint8_t t = uint8_t(text[i]);
        if (fold ? g_UpperCase[p] != g_UpperCase[t] : p != t) return false;
    }
    return true;
}

bool HasDot(const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '.') return true;
    }
    return false;
}

}  // namespace

int32_t FindWildcardPiece(const char* text, const char* piece, int32_t pieceLength,
                          int32_t starts, bool fold) {
    if (pieceLength <= 0) return 0;
    for (int32_t i = 0; i < starts; ++i) {
        if (PieceMatchesAt(text + i, piece, pieceLength, fold)) return i;
    }
    return -1;
}

bool MatchWildcardText(const char* name, int32_t nameLength, const char* pattern,
                       int32_t patternLength, bool fold) {
    // A final '.' is a condition, not a character to match. With "*.", "readme" has no dot and
    // goes on against "*", while "a.b" is refused at once.
    if (patternLength > 0 && pattern[patternLength - 1] == '.') {
        if (HasDot(name, nameLength)) return false;
        if (patternLength == 1) return nameLength == 0;
        --patternLength;
    }
    int32_t star = 0;
    while (star < patternLength && pattern[star] != '*') ++star;
    if (star == patternLength) {
        return nameLength == patternLength && PieceMatchesAt(name, pattern, patternLength, fold);
    }
    // The piece before the first '*' anchors the start.
    if (star > nameLength || !PieceMatchesAt(name, pattern, star, fold)) return false;
    int32_t used = star;
    int32_t pieceStart = star + 1;
    for (;;) {
        while (pieceStart < patternLength && pattern[pieceStart] == '*') ++pieceStart;
        int32_t pieceEnd = pieceStart;
        while (pieceEnd < patternLength && pattern[pieceEnd] != '*') ++pieceEnd;
        const int32_t pieceLength = pieceEnd - pieceStart;
        // Characters already used cannot serve again: "ab*ba" against "aba" leaves a rest of 1,
        // too short for the last piece of 2.
        const int32_t rest = nameLength - used;
        if (pieceEnd == patternLength) {
            // The piece after the last '*' anchors the end; an empty one
            // (a pattern ending in '*') accepts any rest.
            return pieceLength <= rest &&
                   PieceMatchesAt(name + nameLength - pieceLength, pattern + pieceStart, pieceLength, fold);
        }
        // Inner pieces have a fixed length, so the leftmost place is never
        // worse than a later one.
        const int32_t found =
            FindWildcardPiece(name + used, pattern + pieceStart, pieceLength, rest - pieceLength + 1, fold);
        // A piece longer than the rest gives zero or fewer starts, which also ends here.
        if (found < 0) return false;
        used += found + pieceLength;
        pieceStart = pieceEnd + 1;
    }
}

bool MatchWildcard(const FileNameString& name, const RcString& pattern) {
    return MatchWildcardText(name.text, name.length, pattern.text, pattern.length,
                             name.caseMode != kCaseSensitive);
}
