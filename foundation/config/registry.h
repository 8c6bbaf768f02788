#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Registry access by key path: every call opens what it needs and closes it
// again, so no key stays open. A key path is relative to a root key (or to
// an open key) with '\' between levels; the empty path is the root itself.
// Results are 1 on success and 0 on failure. Out strings must be
// initialised; they are assigned.

// Value kinds of RegSetString.
constexpr int kRegKindString = 0;        // REG_SZ
constexpr int kRegKindExpandable = 1;    // REG_EXPAND_SZ
constexpr int kRegKindExpandIfNeeded = 2;  // REG_EXPAND_SZ only when expanding changes the text

int RegOpenKeyPath(HKEY root, const RcString& path, REGSAM access, HKEY* outKey);
// Opens or creates each level in turn: intermediate levels only to create
// below them, the last with the access asked for. Null key on failure.
int RegCreateKeyPath(HKEY root, const RcString& path, REGSAM access, HKEY* outKey);

// The name of the subkey or value at an index; the empty text on failure
// (also past the last one).
int RegEnumSubkeyName(HKEY key, DWORD index, RcString* outName);
int RegEnumValueName(HKEY key, DWORD index, RcString* outName);

// Reads a string value (an empty or null value name is the key's default
// value). Only REG_SZ and REG_EXPAND_SZ values count; the text ends at the
// bytes the value holds (or its first NUL). outText and outExpandable may be
// null; on failure the text is empty and the flag 0.
int RegQueryString(HKEY root, const RcString& path, RcString* outText, const char* valueName,
                   int* outExpandable);
// The same, with the environment variables of REG_EXPAND_SZ values expanded.
int RegQueryStringExpanded(HKEY root, const RcString& path, RcString* outText,
                           const char* valueName, int* outExpandable);
// Writes a string value with its NUL, creating the key path.
int RegSetString(HKEY root, const RcString& path, const RcString& data, const char* valueName,
                 int kind);
int RegDeleteValuePath(HKEY root, const RcString& path, const char* valueName);
// Deletes a key with everything below it. Refuses the empty path (that would
// be the whole root) and paths with an empty level.
int RegDeleteKeyTree(HKEY root, const RcString& path);

// The machine-wide program start value (HKEY_LOCAL_MACHINE).
int HasProgramRegEntry();
// Data: the program directory followed by the program file's name.
int SetProgramRegEntry();
int DeleteProgramRegEntry();
