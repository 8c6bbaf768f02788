#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// Name patterns in the DOS manner: '?' matches exactly one character ('.'
// included), '*' any run, also an empty one; every other character stands
// for itself ('[' included). A pattern ending in '.' matches only names
// without a '.': "*." is every name without an extension, "." only the
// empty name. So "*" matches every name and "*.*" only names with a '.'.

// Case is folded through g_UpperCase unless the name is case-sensitive.
bool MatchWildcard(const FileNameString& name, const RcString& pattern);
// The same on plain texts.
bool MatchWildcardText(const char* name, int32_t nameLength, const char* pattern,
                       int32_t patternLength, bool fold);

// The first start offset i in 0 .. starts - 1 at which every character of
// the piece is '?' or equals the text's (folded when asked); -1 when none.
// An empty piece is found at 0.
int32_t FindWildcardPiece(const char* text, const char* piece, int32_t pieceLength,
                          int32_t starts, bool fold);
