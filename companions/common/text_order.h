#pragma once
// The order in which the system's lstrcmpA puts two texts of the Western
// code page, as a table: letters sort alphabetically whatever their case,
// digits before letters, most punctuation before digits, and hyphen and
// apostrophe count only when the texts are otherwise alike. Only when two
// texts are alike apart from case does case decide, lower before upper; two
// texts compare equal only when their bytes are equal, so a name that
// differs in case is another name.

// -1, 0 or 1.
int CompareSystemOrder(const char* a, const char* b);
