#pragma once
#include <cstddef>
// The one rule for putting a path into a command line: a path is enclosed
// in quotation marks when it holds a blank or a character the command
// interpreter gives a meaning to (& | < > ^ ( ) , ; =), so that a file named
// "a&b.txt" stays one operand and never ends the command. A '%' cannot be
// protected on a command line and stays as it is. Text the user typed is
// never passed through here: a typed pipe is meant. Free of windows.h.

// True when the text needs the quotation marks: it holds a blank or one of
// the interpreter's special characters and is not already enclosed in them.
bool NeedsCommandQuotes(const char* text, size_t length);
// True for the characters that make a path need the quotation marks.
bool IsCommandSpecialChar(char character);
