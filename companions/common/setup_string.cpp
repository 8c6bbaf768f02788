/*
 * Implements an owned text whose state is either a null text_ with length_ 0, or a heap block of
 * length_ + 1 bytes ending in NUL. Take and Blanks create the blocks and Release frees them; the
 * part methods find a position and copy a slice into a new string, while the joins fill a block
 * from Blanks. Failed allocations show up only as an empty string.
 */
#include "companions/common/setup_string.h"

#include <cstdlib>
#include <cstring>

#include "companions/common/text_order.h"

namespace {

int32_t TextLength(const char* text) { return text != nullptr ? static_cast<int32_t>(strlen(text)) : 0; }

// The last position below end holding c, or -1.
int32_t LastOf(const char* text, int32_t end, char c) {
    for (int32_t i = end - 1; i >= 0; --i) {
        if (text[i] == c) return i;
    }
    return -1;
}

}  // namespace

// Overwrites text_ without freeing it, so it may run only on an empty string: in a constructor or
// after Release. Exactly count bytes are copied, with no search for a NUL among them.
void SetupString::Take(const char* bytes, int32_t count) {
    if (count <= 0) return;
    char* block = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
    if (block == nullptr) return;  // out of memory: the string stays empty
    memcpy(block, bytes, static_cast<size_t>(count));
    block[count] = 0;
    text_ = block;
    length_ = count;
}

void SetupString::Release() {
    free(text_);
    text_ = nullptr;
    length_ = 0;
}

SetupString::SetupString(const char* text) { Take(text, TextLength(text)); }

SetupString::SetupString(const char* bytes, int32_t count) { Take(bytes, count); }

SetupString SetupString::Blanks(int32_t count) {
    SetupString result;
    if (count <= 0) return result;
    result.text_ = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
    if (result.text_ == nullptr) return result;
    memset(result.text_, ' ', static_cast<size_t>(count));
    result.text_[count] = 0;
    result.length_ = count;
    return result;
}

// Digits are written from the right over the blanks. Number(-42, 5) puts 2 at position 4, 4 at
// position 3 and the minus at 2, giving "  -42"; Number(-42, 2) has no place left for the sign and
// gives "##". A width of 0 or less gives an empty string.
SetupString SetupString::Number(int32_t value, int32_t width) {
    SetupString result = Blanks(width);
    if (result.length_ == 0) return result;
    char* out = result.text_;
    // The magnitude as unsigned, so the most negative value has one too.
    uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int32_t position = width - 1;
    for (;;) {
        // The digit is written before rest is tested, so the value 0 still prints one "0".
        out[position] = static_cast<char>('0' + rest % 10);
        rest /= 10;
        if (rest == 0) break;
        if (position == 0) {
            memset(out, '#', static_cast<size_t>(width));
            return result;
        }
        --position;
    }
    if (value < 0) {
        if (position == 0) {
            memset(out, '#', static_cast<size_t>(width));
            return result;
        }
        out[position - 1] = '-';
    }
    return result;
}

SetupString::SetupString(const SetupString& other) { Take(other.text_, other.length_); }

SetupString& SetupString::operator=(const SetupString& other) {
    Assign(other);
    return *this;
}

SetupString::~SetupString() { Release(); }

int SetupString::Compare(const SetupString& a, const SetupString& b) { return CompareSystemOrder(a.Text(), b.Text()); }

bool SetupString::Equals(const char* text) const { return CompareSystemOrder(Text(), text != nullptr ? text : "") == 0; }

void SetupString::CopyTo(char* buffer) const { memcpy(buffer, Text(), static_cast<size_t>(length_) + 1); }

SetupString SetupString::Mid(int32_t start, int32_t count) const {
    if (start < 0 || start >= length_) return SetupString();
    // Comparing with length_ - start avoids the sum start + count, which could overflow for a
    // large count. Mid(4, 10) of "abcdef" is cut to 2 and gives "ef".
    if (count > length_ - start) count = length_ - start;
    return SetupString(text_ + start, count);
}

int32_t SetupString::Find(int32_t start, const SetupString& other) const {
    if (length_ == 0 || other.length_ == 0 || start < 0) return -1;
    for (int32_t i = start; i + other.length_ <= length_; ++i) {
        // Bytes must match exactly, case included, unlike Equals, which goes through the system
        // order.
        if (memcmp(text_ + i, other.text_, static_cast<size_t>(other.length_)) == 0) return i;
    }
    return -1;
}

void SetupString::ToUpper() {
    for (int32_t i = 0; i < length_; ++i) {
        // Only a to z change; umlauts and other bytes above 127 stay as they are.
        if (text_[i] >= 'a' && text_[i] <= 'z') text_[i] = static_cast<char>(text_[i] - 'a' + 'A');
    }
}

void SetupString::Assign(const SetupString& other) {
    // Without this test, Release would free the very text that Take is about to copy.
    if (&other == this) return;
    Release();
    Take(other.text_, other.length_);
}

void SetupString::Assign(const char* text) {
    // The text may lie inside this string: copy before freeing.
    SetupString copy(text);
    Release();
    text_ = copy.text_;
    length_ = copy.length_;
    // The block now belongs to this string; clearing copy keeps its destructor from freeing it.
    copy.text_ = nullptr;
    copy.length_ = 0;
}

SetupString SetupString::FileNamePart() const {
    const int32_t slash = LastOf(Text(), length_, '\\');
    // Without a backslash slash is -1, so the slice starts at 0 and takes the whole text. In
    // "C:\A\B.TXT" slash is 4, and 10 - 4 - 1 = 5 characters remain: "B.TXT".
    return SetupString(Text() + slash + 1, length_ - slash - 1);
}

SetupString SetupString::ExtensionPart() const {
    for (int32_t i = length_ - 1; i >= 0; --i) {
        // A point in a directory name must not count: "C:\A.B\FILE" has no extension.
        if (text_[i] == '\\') break;
        if (text_[i] == '.') return SetupString(text_ + i + 1, length_ - i - 1);
    }
    return SetupString();
}

SetupString SetupString::DirectoryPart() const {
    const int32_t slash = LastOf(Text(), length_, '\\');
    // The backslash itself is dropped, so "C:\FILE" gives "C:" and "\FILE" gives an empty string.
    return slash >= 1 ? SetupString(text_, slash) : SetupString();
}

SetupString SetupString::DrivePart() const {
    const int32_t colon = LastOf(Text(), length_, ':');
    return SetupString(Text(), colon + 1);
}

SetupString SetupString::TitlePart() const {
    SetupString name = FileNamePart();
    const int32_t point = LastOf(name.Text(), name.length_, '.');
    // A name that starts with its only point, such as ".INI", has an empty title.
    return point < 0 ? name : SetupString(name.text_, point);
}

SetupString SetupString::Trim() const {
    int32_t end = length_;
    while (end > 0 && text_[end - 1] == ' ') --end;
    // For a text of blanks only, end has already reached 0, so start stays 0 and the result is
    // empty.
    int32_t start = 0;
    while (start < end && text_[start] == ' ') ++start;
    return SetupString(Text() + start, end - start);
}

SetupString SetupString::Joined(const char* a, int32_t aLength, const char* b, int32_t bLength) {
    // Blanks supplies a block with its NUL in place, and the copies then overwrite all the blanks.
    // Length 0 means two empty texts or no memory, and there is nothing to write to.
    SetupString result = Blanks(aLength + bLength);
    if (result.length_ == 0) return result;
    memcpy(result.text_, a, static_cast<size_t>(aLength));
    memcpy(result.text_ + aLength, b, static_cast<size_t>(bLength));
    return result;
}

SetupString operator+(const SetupString& a, const SetupString& b) {
    return SetupString::Joined(a.Text(), a.Length(), b.Text(), b.Length());
}

SetupString operator+(const char* a, const SetupString& b) {
    return SetupString::Joined(a != nullptr ? a : "", TextLength(a), b.Text(), b.Length());
}

SetupString operator+(const SetupString& a, const char* b) {
    return SetupString::Joined(a.Text(), a.Length(), b != nullptr ? b : "", TextLength(b));
}
