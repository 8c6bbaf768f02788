/*
 * Every byte of RTF passes through Put, which charges the budget and makes the first failure
 * final. Raw and Control hand it finished syntax, while Char, Text and Name send each byte through
 * Escaped first.
 */
#include "corvex/writer/rtf_output.h"

#include <cstring>

namespace {
constexpr uint32_t kCharactersPerLine = 64;
constexpr uint8_t kFirstEightBit = 0x80;
constexpr uint8_t kTab = 0x09;
}  // namespace

void RtfOutput::Put(const char* bytes, size_t length) {
    if (failed_ || !length)
        return;
    // The budget is charged before the write, so a refused piece is left out whole rather than cut
    // in the middle.
    if ((budget_ && !budget_->Spend(length)) || fwrite(bytes, 1, length, file_) != length)
        failed_ = true;
}

void RtfOutput::Raw(const char* syntax) {
    Put(syntax, strlen(syntax));
}

void RtfOutput::Control(const char* word, long value) {
    char syntax[48];
    snprintf(syntax, sizeof syntax, "%s%ld", word, value);
    Raw(syntax);
}

// Byte 0xE4 becomes \'e4, and a stray control byte such as 0x0A becomes the visible text (0x0a).
void RtfOutput::Escaped(uint8_t byte, bool inName) {
    char out[8];
    if (byte >= kFirstEightBit || (inName && byte == ';')) {
        snprintf(out, sizeof out, "\\'%02x", byte);
    } else if (byte == kTab) {
        snprintf(out, sizeof out, "\\tab ");
    } else if (byte == '\\' || byte == '{' || byte == '}') {
        out[0] = '\\';
        out[1] = static_cast<char>(byte);
        out[2] = '\0';
    } else if (byte < 0x20) {
        snprintf(out, sizeof out, "(0x%02x)", byte);
    } else {
        out[0] = static_cast<char>(byte);
        out[1] = '\0';
    }
    Put(out, strlen(out));
    // The break comes after a complete escape, never inside one, at characters 1, 65, 129 and so
    // on. RTF readers ignore it.
    if (written_++ % kCharactersPerLine == 0)
        Put("\n", 1);
}

void RtfOutput::Char(uint8_t byte) {
    Escaped(byte, false);
}

void RtfOutput::Text(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        Escaped(static_cast<uint8_t>(text[i]), false);
}

void RtfOutput::Text(const char* text) {
    Text(text, strlen(text));
}

void RtfOutput::Name(const char* text) {
    for (const char* c = text; *c; ++c)
        Escaped(static_cast<uint8_t>(*c), true);
}
