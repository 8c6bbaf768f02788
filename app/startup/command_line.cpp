/*
 * Parses the program's command line into a list of CmdLineItem and builds command line text back
 * from such a list. The parser looks for the introducer and the option words in an upper-cased
 * copy but takes values from the original at the same offsets, so the two copies must stay equally
 * long. Text without an introducer is one word or one path; otherwise each introducer starts a
 * segment for ParseOption. Errors join the list as items of their own, and parsing goes on after
 * them. The caller owns the list and frees it with DeleteCmdLineItems.
 */
#include "app/startup/command_line.h"

#include <windows.h>

#include <cstring>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextIntroducer = 18;
constexpr int kTextNoStoredConfigWord = 19;
constexpr int kTextQuote = 20;
constexpr int kTextInvalidPathBefore = 21;
constexpr int kTextInvalidPathAfter = 22;
constexpr int kTextWordEnd = 23;
constexpr int kTextSecondWordEnd = 24;
constexpr int kTextConflict = 25;
constexpr int kTextOpenDirectoryWord = 26;
constexpr int kTextViewWord = 27;
constexpr int kTextEditWord = 28;
constexpr int kTextConfigFileWord = 29;
constexpr int kTextSecondConfigFile = 30;
constexpr int kTextMissingPath = 31;
constexpr int kTextUnknownOptionBefore = 32;
constexpr int kTextUnknownOptionAfter = 33;
// Indexed by an item's kind minus kCmdLineOpenDirectory, so the order here must follow the order
// of the kinds.
constexpr int kPrefixTexts[] = {34, 35, 36};  // open directory, view, edit
constexpr DWORD kFullPathBuffer = 260;

// The option words in the order they are tried.
struct OptionWord {
    int textId;
    int32_t kind;
};
// The order decides which option an abbreviation means when it fits several words.
constexpr OptionWord kOptionWords[] = {
    {kTextNoStoredConfigWord, kCmdLineNoStoredConfig}, {kTextOpenDirectoryWord, kCmdLineOpenDirectory},
    {kTextViewWord, kCmdLineView},                     {kTextEditWord, kCmdLineEdit},
    {kTextConfigFileWord, kCmdLineConfigFile},
};

// Which configuration option was accepted first. The two exclude each other, so ParseOption
// carries this from segment to segment.
enum ConfigOptionSeen { kNoConfigOption, kNoStoredConfigSeen, kConfigFileSeen };

char CharOf(int textId) { return GetText(textId).CStr()[0]; }

RcString EmptyText() {
    RcString empty;
    empty.InitBlanks(0);
    return empty;
}

// A copy, since the item that receives it releases its text in the end, and the table's own string
// must survive that.
RcString TextOf(int textId) {
    RcString text;
    text.InitCopy(GetText(textId));
    return text;
}

// The item takes over text; the caller must not release it afterwards.
void AddItem(CountedList* items, int32_t kind, RcString text) {
    auto* item = new CmdLineItem{kind, text};
    items->InsertAt(item, items->Count());
}

void AddMessage(CountedList* items, int textId) { AddItem(items, kCmdLineError, TextOf(textId)); }

void AddFramedMessage(CountedList* items, int before, const char* text, int32_t length, int after) {
    RcString message = TextOf(before);
    RcString middle;
    middle.InitBuffer(text, length);
    AppendOwned(message, middle);
    AppendStr(message, GetText(after));
    AddItem(items, kCmdLineError, message);
}

bool EndsInColon(const RcString& path) { return path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == ':'; }

// The whole text as one path: a root or container opens, a file is the
// configuration.
void ParsePathAlone(CountedList* items, const char* text, int32_t length) {
    const char quote = CharOf(kTextQuote);
    const char* start = text;
    int32_t size = length;
    if (length > 0 && text[0] == quote) {
        // What follows the closing quote is ignored: "C:\A B" X in quotes this way gives C:\A B.
        // Without a closing quote, everything after the opening one is taken.
        const char* closing = static_cast<const char*>(memchr(text + 1, quote, static_cast<size_t>(length - 1)));
        start = text + 1;
        size = closing ? static_cast<int32_t>(closing - start) : length - 1;
    }
    AutoString typed(RcString{});
    typed->InitBuffer(start, size);
    AutoString path(NormalizeValidPath(typed));
    if (path->GetLength() == 0) {
        AddFramedMessage(items, kTextInvalidPathBefore, text, length, kTextInvalidPathAfter);
    } else if (EndsInColon(path)) {
        AddItem(items, kCmdLineOpenDirectory, path.Detach());
    } else if (IsContainerName(path, true)) {
        // A container's root is written with a colon at its end, so C:\PACK.ZIP, once recognised
        // as a container, is opened as C:\PACK.ZIP:.
        RcString root = path.Detach();
        AppendCStr(root, ":");
        AddItem(items, kCmdLineOpenDirectory, root);
    } else {
        AddItem(items, kCmdLineConfigFile, path.Detach());
    }
}

// An option's value as a full, canonical path; empty when it is none.
RcString OptionPath(const char* value, int32_t length) {
    const char quote = CharOf(kTextQuote);
    // Either quote may be missing. The length is tested again for the opening one because a lone
    // quote is already used up here.
    if (length > 0 && value[length - 1] == quote) --length;
    if (length > 0 && value[0] == quote) {
        ++value;
        --length;
    }
    AutoString typed(RcString{});
    typed->InitBuffer(value, length);
    // A root ("C:", "C:\\PACK.ZIP:") is taken as typed: the system would
    // read "C:" as the drive's current directory and knows no containers.
    if (!EndsInColon(typed)) {
        char full[kFullPathBuffer];
        DWORD fullLength = GetFullPathNameA(typed.CStr(), kFullPathBuffer, full, nullptr);
        // The system returns 0 on failure and the needed size when the buffer is too small; in
        // both cases the text stays as typed and NormalizeValidPath judges it.
        if (fullLength > 0 && fullLength < kFullPathBuffer) {
            // "C:\DIR\" becomes "C:\DIR", and "C:\" becomes "C:", which is the form of a root.
            if (full[fullLength - 1] == '\\') full[--fullLength] = 0;
            typed->AssignCStr(full);
        }
    }
    return NormalizeValidPath(typed);
}

// The option word a typed word names: the first whose leading part it is.
const OptionWord* MatchOption(const char* word, int32_t length) {
    for (const OptionWord& option : kOptionWords) {
        const RcString& text = GetText(option.textId);
        // Only the typed length is compared: against a table text ABC, the words A and AB match,
        // while ABCD is too long to.
        if (length <= text.GetLength() && strncmp(word, text.CStr(), static_cast<size_t>(length)) == 0) return &option;
    }
    return nullptr;
}

// Both pointers lead into longer strings, so the text ends at length and not at a NUL.
struct Segment {
    const char* upper;     // the upper-cased word
    const char* original;  // the same place as typed
    int32_t length;
};

// Splits a segment into option word and value, and adds at most one item: the option or an error.
// seen changes only when a configuration option is accepted.
void ParseOption(CountedList* items, const Segment& segment, ConfigOptionSeen* seen) {
    const char ends[] = {CharOf(kTextWordEnd), CharOf(kTextSecondWordEnd)};
    int32_t wordLength = 0;
    while (wordLength < segment.length && segment.upper[wordLength] != ends[0] && segment.upper[wordLength] != ends[1])
        ++wordLength;
    // An empty word would be a leading part of every option word.
    const OptionWord* option = wordLength > 0 ? MatchOption(segment.upper, wordLength) : nullptr;
    if (!option) {
        // The word is shown as it was typed, without its value.
        AddFramedMessage(items, kTextUnknownOptionBefore, segment.original, wordLength, kTextUnknownOptionAfter);
        return;
    }
    if (option->kind == kCmdLineNoStoredConfig) {
        // A repeat of this option is ignored silently, while one after a configuration file is a
        // conflict. Anything behind the word is not looked at.
        if (*seen == kNoConfigOption) AddItem(items, kCmdLineNoStoredConfig, EmptyText());
        if (*seen == kConfigFileSeen) AddMessage(items, kTextConflict);
        if (*seen == kNoConfigOption) *seen = kNoStoredConfigSeen;
        return;
    }
    AutoString value(RcString{});
    // Steps over the one character that ended the word. A word that fills the segment has none,
    // and the value is then empty.
    const int32_t valueStart = wordLength < segment.length ? wordLength + 1 : wordLength;
    value->InitBuffer(segment.original + valueStart, segment.length - valueStart);
    TrimBlanks(value.Get());
    AutoString path(OptionPath(value.CStr(), value->GetLength()));
    // A root can be opened as a directory but is no file to view, edit or load, so for those
    // options it is reported below as an invalid path.
    if (option->kind != kCmdLineOpenDirectory && EndsInColon(path)) path.Reset(EmptyText());
    if (path->GetLength() == 0) {
        if (value->GetLength() > 0)
            AddFramedMessage(items, kTextInvalidPathBefore, value.CStr(), value->GetLength(), kTextInvalidPathAfter);
        else
            AddMessage(items, kTextMissingPath);
        return;
    }
    if (option->kind == kCmdLineConfigFile) {
        // Tested only after the path has proved valid: a configuration option with a bad path does
        // not count as seen, and a later good one is still accepted.
        if (*seen != kNoConfigOption) {
            AddMessage(items, *seen == kConfigFileSeen ? kTextSecondConfigFile : kTextConflict);
            return;
        }
        *seen = kConfigFileSeen;
    }
    AddItem(items, option->kind, path.Detach());
}

}  // namespace

CountedList* ParseCommandLine(const char* commandLine) {
    CountedList* items = NewCountedList();
    AutoString original(RcString{});
    original->InitCStr(commandLine ? commandLine : "");
    TrimBlanks(original.Get());
    // A copy of its own: the original keeps the case values are taken in.
    AutoString upper(RcString{});
    upper->InitBuffer(original.CStr(), original->GetLength());
    char* upperText = const_cast<char*>(upper.CStr());
    // The cast keeps characters above 127 from becoming negative indexes. One byte replaces one
    // byte, which keeps the offsets of both copies equal.
    for (int32_t i = 0; i < upper->GetLength(); ++i) upperText[i] = static_cast<char>(g_UpperCase[static_cast<uint8_t>(upperText[i])]);
    const int32_t length = upper->GetLength();
    const char introducer = CharOf(kTextIntroducer);
    const char* first = static_cast<const char*>(memchr(upperText, introducer, static_cast<size_t>(length)));
    if (!first) {
        if (length == 0) return items;
        // Without an introducer the word must be complete; an abbreviation would be taken as a
        // path.
        if (strcmp(upperText, GetText(kTextNoStoredConfigWord).CStr()) == 0)
            AddItem(items, kCmdLineNoStoredConfig, EmptyText());
        else
            ParsePathAlone(items, original.CStr(), length);
        return items;
    }
    // Text before the first option belongs to no option: it is named, not
    // dropped, and taken as nothing.
    const int32_t strayLength = static_cast<int32_t>(first - upperText);
    if (strayLength > 0) {
        AutoString stray(RcString{});
        stray->InitBuffer(original.CStr(), strayLength);
        TrimBlanks(stray.Get());
        AddFramedMessage(items, kTextInvalidPathBefore, stray.CStr(), stray->GetLength(), kTextInvalidPathAfter);
    }
    ConfigOptionSeen seen = kNoConfigOption;
    int32_t start = strayLength + 1;
    // Start may equal length: an introducer at the very end gives an empty segment, which is
    // reported as an unknown option. Two introducers in a row do the same. The split does not look
    // at quotes, so an introducer inside a quoted value ends that value too.
    while (start <= length) {
        const char* next = static_cast<const char*>(memchr(upperText + start, introducer, static_cast<size_t>(length - start)));
        const int32_t end = next ? static_cast<int32_t>(next - upperText) : length;
        ParseOption(items, Segment{upperText + start, original.CStr() + start, end - start}, &seen);
        start = end + 1;
    }
    return items;
}

// Writes each item as prefix, path and ending text. A null list gives an empty line, and the
// caller releases the result.
RcString BuildCommandLine(const CountedList* items) {
    RcString line = EmptyText();
    for (int32_t i = 0; items && i < items->Count(); ++i) {
        const auto* item = static_cast<const CmdLineItem*>(items->GetAt(i));
        // Only the kinds that have a prefix text are written; configuration items and errors are
        // left out, and the test also keeps the index below within the table.
        if (item->kind < kCmdLineOpenDirectory || item->kind > kCmdLineEdit) continue;
        AppendStr(line, GetText(kPrefixTexts[item->kind - kCmdLineOpenDirectory]));
        AppendStr(line, item->text);
        AppendStr(line, GetText(kTextWordEnd));
    }
    TrimTrailingBlanks(line);
    return line;
}

// Releases each item's text before the item itself, so the elements must be items made as AddItem
// makes them.
void DeleteCmdLineItems(CountedList* items) {
    DeleteListWith(items, [](void* element) {
        auto* item = static_cast<CmdLineItem*>(element);
        item->text.Release();
        delete item;
    });
}
