#pragma once
#include <cstdint>
// The companion programs' string: an owned NUL-terminated text on the
// runtime's heap, or none for the empty string. Operations that give a
// string give a new one; only Assign and ToUpper change a string. An empty
// string's text reads as "". Comparisons follow the system's lstrcmpA order
// (text_order.h). Free of Windows, so the native build tests it.

class SetupString {
public:
    SetupString() = default;
    explicit SetupString(const char* text);
    // count blanks (none for count <= 0).
    static SetupString Blanks(int32_t count);
    // The first count bytes and a NUL (empty for count <= 0).
    SetupString(const char* bytes, int32_t count);
    // value in decimal, right-aligned in width characters; all '#' when it
    // does not fit (a minus sign included).
    static SetupString Number(int32_t value, int32_t width);
    SetupString(const SetupString& other);
    SetupString& operator=(const SetupString& other);
    ~SetupString();

    static int Compare(const SetupString& a, const SetupString& b);
    int CompareWith(const SetupString& other) const { return Compare(*this, other); }
    bool Equals(const SetupString& other) const { return Compare(*this, other) == 0; }
    bool Equals(const char* text) const;
    int32_t Length() const { return length_; }
    const char* Text() const { return text_ != nullptr ? text_ : ""; }
    // Copies the text and its NUL; the buffer holds Length() + 1 bytes.
    void CopyTo(char* buffer) const;
    SetupString Mid(int32_t start, int32_t count) const;
    // The offset of other's first occurrence at or after start; -1 when
    // there is none or either string is empty.
    int32_t Find(int32_t start, const SetupString& other) const;
    void ToUpper();
    void Assign(const SetupString& other);
    void Assign(const char* text);

    // After the last '\'; all of it without one.
    SetupString FileNamePart() const;
    // After the last '.' when no '\' follows it; else empty.
    SetupString ExtensionPart() const;
    // Before the last '\' at position 1 or later; empty without one.
    SetupString DirectoryPart() const;
    // Up to and with the last ':'; empty without one.
    SetupString DrivePart() const;
    // FileNamePart without its extension.
    SetupString TitlePart() const;
    // Without leading and trailing blanks (' ' only).
    SetupString Trim() const;

    // The two texts one after the other.
    static SetupString Joined(const char* a, int32_t aLength, const char* b, int32_t bLength);

private:
    void Take(const char* bytes, int32_t count);
    void Release();

    char* text_ = nullptr;
    int32_t length_ = 0;
};

SetupString operator+(const SetupString& a, const SetupString& b);
SetupString operator+(const char* a, const SetupString& b);
SetupString operator+(const SetupString& a, const char* b);
