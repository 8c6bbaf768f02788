#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Typed reads and writes of configuration values (config_store.h). A failed
// read sets task error ErrConfigMissing (the section or key is missing) or
// ErrConfigBadValue (malformed or out of range) and gives a neutral result;
// callers take the code with TakeTaskError and use their default.

// A new copy of the value; missing: ErrConfigMissing and the empty text.
[[nodiscard]] RcString ReadConfigString(const RcString& section, const RcString& key);
// 1 for the true word (text 66), 0 for the false word (text 65); 0 with an
// error otherwise.
int ReadConfigBool(const RcString& section, const RcString& key);
// One number in [min, max]; 0 whenever a task error is pending afterwards.
int32_t ReadConfigInt(const RcString& section, const RcString& key, int32_t min, int32_t max);
// count numbers in [min, max], separated by blanks: each an optional '-' and
// 1 to 10 digits within 32 bits, not followed by '-'; the whole value must be
// used. Numbers read before a failure stay in values.
void ReadConfigInts(const RcString& section, const RcString& key, int32_t* values, int32_t count,
                    int32_t min, int32_t max);
// The same on a value text (used by the loader for older layouts as well).
// Returns the task error it set, 0 on success.
int32_t ParseConfigInts(const RcString& value, int32_t* values, int32_t count, int32_t min, int32_t max);
// A valid composite path not ending in ':'; the empty text on error.
[[nodiscard]] RcString ReadConfigPath(const RcString& section, const RcString& key);
// The same, but a value ending in ':' (a drive or container root) is accepted.
[[nodiscard]] RcString ReadConfigLocation(const RcString& section, const RcString& key);

// Trims blanks at both ends; an empty result or a missing section writes
// nothing (an existing value stays). Replaces the key's value or inserts it in
// key order. Marks the configuration modified while tracking is on (also when
// nothing was written).
void WriteConfigString(const RcString& section, const RcString& key, const RcString& value);
// Text 66 for true, text 65 for false.
void WriteConfigBool(const RcString& section, const RcString& key, int flag);
// The plain decimal text.
void WriteConfigInt(const RcString& section, const RcString& key, int32_t value);
