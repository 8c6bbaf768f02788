#pragma once
// Fixed character tables (ANSI 1252 and OEM 437, ASCII letters plus a-umlaut)
// and helpers that build a document from strings and read it back, shared by
// the editor's native tests and its undo fuzzer.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/text/document_engine.h"

struct FixedCharTables {
    uint8_t ansiToOem[256];
    uint8_t oemToAnsi[256];
    uint8_t oemUpperCase[256];
    uint8_t upperCase[256];
    uint8_t lowerCase[256];
    DocumentCharTables view;

    FixedCharTables() {
        for (int c = 0; c < 256; ++c) {
            ansiToOem[c] = oemToAnsi[c] = oemUpperCase[c] = upperCase[c] = lowerCase[c] = static_cast<uint8_t>(c);
        }
        for (int c = 'a'; c <= 'z'; ++c) {
            upperCase[c] = oemUpperCase[c] = static_cast<uint8_t>(c - 32);
            lowerCase[c - 32] = static_cast<uint8_t>(c);
        }
        // a-umlaut: 228 and 196 in code page 1252, 132 and 142 in 437.
        ansiToOem[228] = 132;
        oemToAnsi[132] = 228;
        ansiToOem[196] = 142;
        oemToAnsi[142] = 196;
        upperCase[228] = 196;
        lowerCase[196] = 228;
        oemUpperCase[132] = 142;
        view = DocumentCharTables{ansiToOem, oemToAnsi, oemUpperCase, upperCase, lowerCase};
    }
};

inline TextLines* MakeLines(const std::vector<std::string>& lines) {
    TextLines* list = NewTextLines();
    for (const std::string& line : lines) list->Insert(list->Count(), line.data(), static_cast<int32_t>(line.size()));
    return list;
}

inline std::vector<std::string> ReadLines(const TextLines& lines) {
    std::vector<std::string> out;
    for (int32_t row = 0; row < lines.Count(); ++row) out.emplace_back(lines.Bytes(row), lines.Length(row));
    return out;
}

inline std::string Repeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }
