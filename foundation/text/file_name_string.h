#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// A file or path name with the case rule of the file system it belongs to.
// Names of case-insensitive file systems are kept upper-cased (g_UpperCase),
// so comparing them is a table lookup per byte.

constexpr int32_t kCaseUndecided = -1;    // a join takes the other part's mode
constexpr int32_t kCaseInsensitive = 0;   // stored upper-cased
constexpr int32_t kCaseSensitive = 2;

class FileNameString : public RcString {
public:
    int32_t caseMode;

    // Shares the text; mode kCaseInsensitive upper-cases it.
    void Init(const RcString& name, int32_t mode);
    void InitCStr(const char* name, int32_t mode);
    void InitCopy(const FileNameString& other);
    void Assign(const FileNameString& other);
    // A new mode; kCaseInsensitive upper-cases the text.
    void SetCaseMode(int32_t mode);
    using RcString::Release;

    // a + b. With a of mode 0 the characters of b are upper-cased. The mode
    // is a's, or b's when a's is undecided; a mode-0 result is upper-cased
    // as a whole. A plain text b counts as undecided.
    [[nodiscard]] static FileNameString Join(const FileNameString& a, const FileNameString& b);
    [[nodiscard]] static FileNameString Join(const FileNameString& a, const RcString& b);
    [[nodiscard]] static FileNameString Join(const FileNameString& a, const char* b);

    // Case-insensitive through g_UpperCase; the exact bytes break a tie only
    // when both are case-sensitive. -1, 0 or 1.
    static int Compare(const FileNameString& a, const FileNameString& b);
    static bool Equals(const FileNameString& a, const FileNameString& b);
};

// RcString::Mid of a name keeping its mode (upper-cased when the mode is 0).
[[nodiscard]] FileNameString GetFileNameSubstring(const FileNameString& name, int32_t start,
                                                  int32_t count);
