/*
 * Keeps the entered lines in a list created on first use and mirrors them to numbered registry
 * values. RecordCommandLine filters a line, removes its equals and appends it, so a repeated line
 * moves to the newest place. Loading replaces the list and stops at the first gap in the numbers,
 * which is why saving numbers the lines without gaps and then deletes the numbers beyond them.
 */
#include "app/cmdline/command_history.h"

#include <windows.h>

#include "foundation/config/registry.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextHistoryKey = 1436;
constexpr int kTextChangeDirectory = 1439;

CountedList* g_CommandHistory = nullptr;

// Creates the list when needed; CommandHistoryCount only looks, so asking for the count allocates
// nothing.
CountedList& History() {
    if (!g_CommandHistory) g_CommandHistory = NewCountedList();
    return *g_CommandHistory;
}

RcString UpperCopy(const RcString& text) {
    RcString upper;
    upper.InitCopy(text);
    upper.ToUpper();
    return upper;
}

void RemoveEqualLines(const RcString& typed) {
    AutoString wanted(UpperCopy(typed));
    CountedList& history = History();
    // Runs backwards because a deletion moves the later lines down by one.
    for (int32_t index = history.Count() - 1; index >= 0; --index) {
        AutoString line(UpperCopy(*static_cast<const RcString*>(history.GetAt(index))));
        if (line->Equals(wanted)) DeleteLineAt(&history, index);
    }
}

// A value name that is a decimal index without leading zeros.
bool IsIndexName(const RcString& name, int32_t* index) {
    // Nine digits reach 999999999 at most, which fits int32_t, so the sum below cannot overflow.
    if (name.IsEmpty() || name.GetLength() > 9) return false;
    // "0" passes but "07" does not: saving never writes such a name, so it is left in the
    // registry.
    if (name.GetLength() > 1 && name.CStr()[0] == '0') return false;
    int32_t value = 0;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const char c = name.CStr()[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *index = value;
    return true;
}

// The numbered values at or above count, collected before any is deleted
// (deleting shifts the enumeration).
void RemoveValuesFrom(int32_t count) {
    HKEY key = nullptr;
    if (!RegOpenKeyPath(HKEY_CURRENT_USER, GetText(kTextHistoryKey), KEY_READ, &key)) return;
    CountedList* stale = NewCountedList();
    for (DWORD position = 0;; ++position) {
        AutoString name;
        if (!RegEnumValueName(key, position, &name.Get())) break;
        int32_t index = 0;
        if (IsIndexName(name, &index) && index >= count) stale->InsertAt(NewStringCopy(name), stale->Count());
    }
    RegCloseKey(key);
    for (int32_t i = 0; i < stale->Count(); ++i)
        RegDeleteValuePath(HKEY_CURRENT_USER, GetText(kTextHistoryKey),
                           static_cast<const RcString*>(stale->GetAt(i))->CStr());
    DeleteStringList(stale);
}

}  // namespace

int32_t CommandHistoryCount() { return g_CommandHistory ? g_CommandHistory->Count() : 0; }

const RcString& CommandHistoryLine(int32_t index) {
    // An index out of range gives the empty text. Otherwise the reference points into the list and
    // must not be kept across a change to it.
    if (index < 0 || index >= CommandHistoryCount()) return SharedEmptyText();
    return *static_cast<const RcString*>(g_CommandHistory->GetAt(index));
}

bool IsRecordedLine(const RcString& typed) {
    const RcString& cd = GetText(kTextChangeDirectory);
    int32_t start = 0;
    // "cd .." leaves only a blank and dots and is dropped, while "cd src" is kept for its letters.
    // The same test drops an empty line or one of dots alone.
    if (typed.GetLength() >= cd.GetLength()) {
        AutoString head(typed.Mid(0, cd.GetLength()));
        head->ToUpper();
        if (head->Equals(cd)) start = cd.GetLength();
    }
    for (int32_t i = start; i < typed.GetLength(); ++i) {
        const char c = typed.CStr()[i];
        if (c != ' ' && c != '\\' && c != '.' && c != '"') return true;
    }
    return false;
}

void RecordCommandLine(const RcString& typed) {
    if (!IsRecordedLine(typed)) return;
    // Equal lines leave before typed is copied, so typed must not be a reference into the history
    // itself.
    RemoveEqualLines(typed);
    CountedList& history = History();
    history.InsertAt(NewStringCopy(typed), history.Count());
    // One line at most leaves: a longer history loaded keeps its length.
    if (history.Count() > kHistoryKeptAfterLine) DeleteLineAt(&history, 0);
}

void LoadCommandHistory() {
    ClearCommandHistory();
    CountedList& history = History();
    for (int32_t index = 0; index < kHistoryLoadLimit; ++index) {
        AutoString name(DecimalText(index));
        AutoString line;
        if (!RegQueryString(HKEY_CURRENT_USER, GetText(kTextHistoryKey), &line.Get(), name.CStr(), nullptr)) break;
        history.InsertAt(NewStringCopy(line), history.Count());
    }
}

void SaveCommandHistory() {
    const int32_t count = CommandHistoryCount();
    for (int32_t index = 0; index < count; ++index) {
        AutoString name(DecimalText(index));
        RegSetString(HKEY_CURRENT_USER, GetText(kTextHistoryKey), CommandHistoryLine(index), name.CStr(),
                     kRegKindString);
    }
    // Comes after the writing: with 3 lines, "0" to "2" are written and "3" upwards deleted.
    RemoveValuesFrom(count);
}

void ClearCommandHistory() {
    if (!g_CommandHistory) return;
    DeleteStringList(g_CommandHistory);
    g_CommandHistory = nullptr;
}
