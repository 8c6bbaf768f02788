/*
 * Turns stored texts into strings, flags, numbers and paths, and writes such values back as text.
 * Reads go through ValueOrMissing and report failure through the task error, since their neutral
 * results can also be genuine values. Numbers are all parsed by ParseConfigInts, and the flag and
 * number writers end in WriteConfigString, which trims, stores and notes the change.
 */
#include "foundation/config/config_values.h"

#include <cstdio>

#include "foundation/config/config_store.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"

namespace {

// The value of a key, or null with ErrConfigMissing.
const RcString* ValueOrMissing(const RcString& section, const RcString& key) {
    const RcString* value = FindConfigValue(section, key);
    if (!value) SetTaskError(ErrConfigMissing);
    return value;
}

RcString EmptyText() {
    RcString text;
    text.InitBlanks(0);
    return text;
}

RcString ReadPathValue(const RcString& section, const RcString& key, bool rootAllowed) {
    const RcString* value = ValueOrMissing(section, key);
    if (!value) return EmptyText();
    // The path check runs first, so the last character is not looked at for a rejected value. A
    // text such as "C:" can pass only with rootAllowed.
    bool valid = IsValidCompositePath(*value) &&
                 (rootAllowed || value->CStr()[value->GetLength() - 1] != ':');
    if (!valid) {
        SetTaskError(ErrConfigBadValue);
        return EmptyText();
    }
    RcString path;
    path.InitCopy(*value);
    return path;
}

}  // namespace

RcString ReadConfigString(const RcString& section, const RcString& key) {
    const RcString* value = ValueOrMissing(section, key);
    if (!value) return EmptyText();
    RcString copy;
    copy.InitCopy(*value);
    return copy;
}

int ReadConfigBool(const RcString& section, const RcString& key) {
    const RcString* value = ValueOrMissing(section, key);
    if (!value) return 0;
    if (value->Equals(GetText(kTextTrueWord))) return 1;
    if (!value->Equals(GetText(kTextFalseWord))) SetTaskError(ErrConfigBadValue);
    return 0;
}

// With count 2, "10 -5" gives 10 and -5 and returns 0. Leading blanks fail because no digit is
// found, while trailing ones are skipped.
int32_t ParseConfigInts(const RcString& value, int32_t* values, int32_t count, int32_t min, int32_t max) {
    const char* text = value.CStr();
    int32_t length = value.GetLength();
    int32_t at = 0;
    for (int32_t n = 0; n < count; ++n) {
        bool negative = at < length && text[at] == '-';
        if (negative) ++at;
        int32_t digits = 0;
        int64_t number = 0;
        while (at < length && text[at] >= '0' && text[at] <= '9') {
            // Stops at the eleventh digit, so the 64-bit number cannot overflow before the range
            // test.
            if (++digits > 10) break;
            number = number * 10 + (text[at] - '0');
            ++at;
        }
        if (negative) number = -number;
        if (digits < 1 || digits > 10 || number < INT32_MIN || number > INT32_MAX || number < min ||
            number > max) {
            SetTaskError(ErrConfigBadValue);
            return ErrConfigBadValue;
        }
        values[n] = int32_t(number);
        // Rejects "10-5", which would otherwise read as 10 and -5.
        if (at < length && text[at] == '-') {
            SetTaskError(ErrConfigBadValue);
            return ErrConfigBadValue;
        }
        while (at < length && text[at] == ' ') ++at;
    }
    // Leftover text fails too: "10 20" with count 1 stores 10 and then returns the error.
    if (at != length) {
        SetTaskError(ErrConfigBadValue);
        return ErrConfigBadValue;
    }
    return 0;
}

void ReadConfigInts(const RcString& section, const RcString& key, int32_t* values, int32_t count,
                    int32_t min, int32_t max) {
    const RcString* value = ValueOrMissing(section, key);
    if (value) ParseConfigInts(*value, values, count, min, max);
}

int32_t ReadConfigInt(const RcString& section, const RcString& key, int32_t min, int32_t max) {
    int32_t value = 0;
    ReadConfigInts(section, key, &value, 1, min, max);
    // "5x" has already put 5 into value when the parse fails, so the error check is what turns it
    // into 0.
    return TakeTaskError(0) != 0 ? 0 : value;
}

RcString ReadConfigPath(const RcString& section, const RcString& key) {
    return ReadPathValue(section, key, false);
}

RcString ReadConfigLocation(const RcString& section, const RcString& key) {
    return ReadPathValue(section, key, true);
}

void WriteConfigString(const RcString& section, const RcString& key, const RcString& value) {
    RcString trimmed;
    trimmed.InitCopy(value);
    TrimBlanks(trimmed);
    if (!trimmed.IsEmpty()) {
        // The section is looked up, not created, so it must exist before values are written to it.
        SortedVector* pairs = FindConfigSection(section);
        if (pairs) SetConfigPair(pairs, key, trimmed);
    }
    trimmed.Release();
    NoteConfigChange();
}

void WriteConfigBool(const RcString& section, const RcString& key, int flag) {
    WriteConfigString(section, key, GetText(flag ? kTextTrueWord : kTextFalseWord));
}

void WriteConfigInt(const RcString& section, const RcString& key, int32_t value) {
    // The longest text, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    int length = snprintf(digits, sizeof digits, "%d", int(value));
    RcString text;
    text.InitBuffer(digits, length);
    WriteConfigString(section, key, text);
    text.Release();
}
