#pragma once
#include <string>

#include "foundation/text/rc_string.h"
// Test-side glue between std::string and the program's RcString.

// An RcString that releases itself at the end of the scope.
struct Text {
    RcString s;
    explicit Text(const std::string& text) { s.InitBuffer(text.data(), int32_t(text.size())); }
    ~Text() { s.Release(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator const RcString&() const { return s; }
};

inline std::string Str(const RcString& s) { return std::string(s.CStr(), size_t(s.GetLength())); }
