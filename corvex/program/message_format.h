#pragma once
// Fills a converter text with a message's values. The texts come from the
// resources and name their values with printf conversions; a message
// carries up to two numbers and one name, so each conversion takes the name
// (%s) or the next number, and a text can never read a value it was not
// given.

#include <cstddef>

#include "corvex/reader/help_messages.h"

void FormatMessageText(const char* format, const HelpMessage& message, char* out, size_t capacity);
