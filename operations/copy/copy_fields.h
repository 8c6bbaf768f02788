#pragma once
#include <cstdint>
// How the copy dialog fills its source, target and pattern fields from the
// command that opened it (its path S and arguments T0) and the stored
// fields, after the options were loaded: a stored keyword empties the
// target, a target beginning with '.' lies relative to the source, a file
// without a target is opened as a container into a directory of its name,
// a directory without one goes to itself plus a suffix, and one file shows
// its name as the pattern. Plain text in, plain text out, so that the
// rules are tested on their own.

// Source path kinds the rules look at.
constexpr int32_t kPathKindDirectory = -1;
constexpr int32_t kPathKindOneFile = -3;

// Room for each field, with its terminating zero.
constexpr int32_t kCopyFieldSize = 1024;

struct CopyFieldInput {
    const char* commandPath;       // S (may be empty)
    const char* commandArguments;  // T0 (may be empty)
    const char* sourceField;       // as loaded
    const char* targetField;
    const char* patternField;
    int32_t pathKind;              // the source field's path kind
    const char* clearKeyword;      // a stored target of this text empties it
    const char* directorySuffix;   // appended to a directory without target
    const char* allFilesPattern;
};

struct CopyFieldOutput {
    char sourceField[kCopyFieldSize];
    char targetField[kCopyFieldSize];
    char patternField[kCopyFieldSize];
    int32_t pathKind;
    // The source field is empty: its browse action runs (and, when the
    // user chooses something while the target is empty, the target's
    // browse starts at it).
    bool browseSource;
    // The target field is still empty: its browse starts at the path of
    // the file window behind.
    bool browseTargetFromOtherWindow;
};

// Fills out; 0 when a field would not fit (out then holds the input's fields).
int ComputeCopyFields(const CopyFieldInput& in, CopyFieldOutput* out);
