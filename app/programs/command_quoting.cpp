#include "app/programs/command_quoting.h"

#include <cstring>

namespace {

constexpr char kQuote = '"';
// The blank and what cmd treats as command separators, redirections,
// escapes, groups and argument delimiters.
constexpr char kSpecialChars[] = " \t&|<>^(),;=";

bool IsEnclosed(const char* text, size_t length) {
    return length >= 2 && text[0] == kQuote && text[length - 1] == kQuote;
}

}  // namespace

bool IsCommandSpecialChar(char character) {
    return character != '\0' && std::strchr(kSpecialChars, character) != nullptr;
}

bool NeedsCommandQuotes(const char* text, size_t length) {
    if (IsEnclosed(text, length)) return false;
    for (size_t i = 0; i < length; ++i)
        if (IsCommandSpecialChar(text[i])) return true;
    return false;
}
