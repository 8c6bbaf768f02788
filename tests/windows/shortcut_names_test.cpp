/*
 * Checks, with tables of names and expected results, how a proposed shortcut name loses characters
 * and which names are refused, calling the shortcut functions through two small wrappers that turn
 * a std::string into a pointer and a length.
 */
#include "windows/shortcuts/shortcut_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kExtensionLength = 4;  // ".lnk"

std::string Stripped(std::string text) {
    // Stripping works in place and returns the length it kept, so whatever lies beyond that length
    // has to be cut off. Taking &text[0] is valid for the empty row too, since C++11.
    const int32_t kept = StripToLongNameChars(&text[0], int32_t(text.size()));
    return text.substr(0, size_t(kept));
}

bool Refused(const std::string& name) {
    return IsRefusedShortcutName(name.data(), int32_t(name.size()), kExtensionLength);
}

TEST(ShortcutNames, CharactersALongNameMayNotHoldAreRemoved) {
    const struct {
        const char* description;
        const char* proposed;
    } kCases[] = {
        {"Tool: Main?", "Tool Main"},
        {"A/B\\C", "ABC"},
        {"\"Quoted\" <name> | *star*", "Quoted name  star"},
        {"Tab\there", "Tabhere"},
        {"Plain Name 1.0", "Plain Name 1.0"},
        {":?*", ""},
        {"", ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.proposed, Stripped(c.description)) << c.description;
}

TEST(ShortcutNames, DeviceNamesWithAnyExtensionAndInvalidNamesAreRefused) {
    const struct {
        const char* name;
        bool refused;
    } kCases[] = {
        {"CON", true},
        {"con", true},
        {"aux.txt", true},
        {"COM1", true},
        {"LPT1.lnk", true},
        {"NUL ", true},
        {"CLOCK$", true},
        {"", true},
        {"Tool: Main", true},
        {"Why?", true},
        {"Tool Main", false},
        {"Console", false},
        {"COM10", false},
        {"LPT", false},
        {"Auxiliary tools", false},
        {"name.", false},  // ".lnk" follows, so the name does not end in a dot
    };
    for (const auto& c : kCases) EXPECT_EQ(c.refused, Refused(c.name)) << "'" << c.name << "'";
}

TEST(ShortcutNames, TheWholeFileNameMustFitTheLongNameLimit) {
    // The limit includes the extension: 256 + 4 = 260 characters still pass, 257 + 4 = 261 do not.
    EXPECT_FALSE(Refused(std::string(256, 'a')));
    EXPECT_TRUE(Refused(std::string(257, 'a')));
}

}  // namespace
