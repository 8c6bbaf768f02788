/*
 * Works out what the source, target and pattern fields should hold from a command's path and
 * arguments and the fields' present texts. ComputeCopyFields first derives a target path when the
 * command gives none, then merges both paths into the fields, and last narrows the pattern for a
 * single file. All texts are built in fixed-size FieldText buffers that note an overflow instead
 * of cutting text, and one overflow anywhere discards the whole result in favour of the input.
 */
#include "operations/copy/copy_fields.h"

#include <cstring>

namespace {

// A field's text with its room: appends past the room set the overflow
// flag and are dropped.
struct FieldText {
    char text[kCopyFieldSize];
    int32_t length = 0;
    bool overflow = false;

    FieldText() { text[0] = 0; }
    void Set(const char* part, int32_t count) {
        length = 0;
        text[0] = 0;
        Append(part, count);
    }
    void Set(const char* part) { Set(part, static_cast<int32_t>(strlen(part))); }
    void Append(const char* part, int32_t count) {
        if (count < 0) count = 0;
        // The >= keeps one byte for the terminating zero. A part that doesn't fit is dropped
        // whole, and the flag stays set even after a later Set.
        if (length + count >= kCopyFieldSize) {
            overflow = true;
            return;
        }
        memmove(text + length, part, static_cast<size_t>(count));
        length += count;
        text[length] = 0;
    }
    void Append(const char* part) { Append(part, static_cast<int32_t>(strlen(part))); }
    bool Empty() const { return length == 0; }
    bool Equals(const FieldText& other) const { return length == other.length && strcmp(text, other.text) == 0; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without leading and trailing blanks.
void Trimmed(const char* text, FieldText* out) {
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(strlen(text));
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
    out->Set(text + start, end - start);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(const char* a, const char* b) {
    while (*a && *b && Upper(*a) == Upper(*b)) {
        ++a;
        ++b;
    }
    // True only if both texts ended together, so a mere prefix does not match.
    return *a == 0 && *b == 0;
}

int32_t LastIndexOf(const char* text, int32_t length, char c) {
    for (int32_t i = length - 1; i >= 0; --i) {
        if (text[i] == c) return i;
    }
    return -1;
}

// Before the last '\'; a '\' at position 0 does not count; empty without one.
void DirectoryPart(const FieldText& path, FieldText* out) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    // "C:\a\b.txt" gives "C:\a".
    out->Set(path.text, slash > 0 ? slash : 0);
}

// After the last '\' (all of it without one).
void NamePart(const FieldText& path, FieldText* out) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    out->Set(path.text + slash + 1, path.length - slash - 1);
}

// Without the extension and its dot (of the last component only).
void WithoutExtension(const FieldText& path, FieldText* out) {
    const int32_t slash = LastIndexOf(path.text, path.length, '\\');
    const int32_t dot = LastIndexOf(path.text, path.length, '.');
    // The dot must follow the last backslash: "C:\a.b\file" stays whole, while "C:\a\b.zip"
    // becomes "C:\a\b".
    out->Set(path.text, dot > slash ? dot : path.length);
}

}  // namespace

int ComputeCopyFields(const CopyFieldInput& in, CopyFieldOutput* out) {
    FieldText s, t0, source, target, pattern;
    s.Set(in.commandPath);
    t0.Set(in.commandArguments);
    source.Set(in.sourceField);
    target.Set(in.targetField);
    pattern.Set(in.patternField);
    int32_t pathKind = in.pathKind;

    FieldText trimmedTarget;
    Trimmed(in.targetField, &trimmedTarget);
    if (EqualsNoCase(trimmedTarget.text, in.clearKeyword)) {
        target.Set("");
    } else if (!s.Empty() && t0.Empty()) {
        // A target that starts with a dot is a suffix for a directory name. With ".bak", the file
        // "C:\a\b.txt" gives "C:\a.bak", and the directory "C:\a" gives the same.
        if (trimmedTarget.text[0] == '.') {
            if (pathKind == kPathKindOneFile) {
                DirectoryPart(s, &t0);
            } else {
                t0.Set(s.text);
            }
            t0.Append(trimmedTarget.text);
            target.Set("");
        } else if (trimmedTarget.Empty()) {
            if (pathKind == kPathKindOneFile) {
                // The file is opened as a container and extracted into a
                // directory of its name.
                WithoutExtension(s, &t0);
                // "C:\a\b.zip" becomes the source "C:\a\b.zip:" with target "C:\a\b". The changed
                // kind also keeps the pattern step below from running.
                s.Append(":");
                pathKind = kPathKindDirectory;
            } else {
                t0.Set(s.text);
                t0.Append(in.directorySuffix);
            }
        } else {
            t0.Set(s.text);
        }
    }

    if (!s.Empty() || !t0.Empty()) {
        // Differing command paths overwrite the fields, though an empty one leaves its field
        // alone. Equal paths overwrite only if both fields are filled; otherwise they just fill
        // the empty ones.
        if (!s.Equals(t0) || (!source.Empty() && !target.Empty())) {
            if (!s.Empty()) source.Set(s.text);
            if (!t0.Empty()) target.Set(t0.text);
        } else {
            if (source.Empty()) source.Set(s.text);
            if (target.Empty()) target.Set(t0.text);
        }
    }

    if (!s.Empty() && source.Equals(s) && pathKind == kPathKindOneFile) {
        FieldText shown;
        shown.Set(pattern.text);
        while (shown.length > 0 && IsBlank(shown.text[shown.length - 1])) shown.text[--shown.length] = 0;
        // Only a pattern that stands for all files gives way to the file's own name; one the user
        // typed stays.
        if (shown.Empty() || strcmp(shown.text, "*") == 0 || strcmp(shown.text, in.allFilesPattern) == 0) {
            NamePart(s, &pattern);
        }
    }

    const bool overflow = s.overflow || t0.overflow || source.overflow || target.overflow || pattern.overflow;
    // The kind is restored with the texts, since it may have been changed to match a derived path.
    if (overflow) {
        source.Set(in.sourceField);
        target.Set(in.targetField);
        pattern.Set(in.patternField);
        pathKind = in.pathKind;
    }
    // The length stays below kCopyFieldSize, so length + 1 bytes always include the terminator.
    memcpy(out->sourceField, source.text, static_cast<size_t>(source.length) + 1);
    memcpy(out->targetField, target.text, static_cast<size_t>(target.length) + 1);
    memcpy(out->patternField, pattern.text, static_cast<size_t>(pattern.length) + 1);
    out->pathKind = pathKind;
    out->browseSource = source.Empty();
    out->browseTargetFromOtherWindow = !source.Empty() && target.Empty();
    return overflow ? 0 : 1;
}
