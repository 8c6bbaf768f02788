#include "windows/menubar/path_menu_text.h"

#include <cstring>

#include "ui/menus/menu_text.h"

namespace {

constexpr int32_t kHexDigitBits = 4;

// Appends text at the written length, storing what fits below room - 1.
class TextWriter {
public:
    TextWriter(char* buffer, int32_t room) : buffer_(buffer), room_(room) {}
    void Add(const char* text, int32_t length) {
        for (int32_t i = 0; i < length; ++i, ++length_) {
            if (length_ < room_ - 1) buffer_[length_] = text[i];
        }
    }
    void Add(const char* text) { Add(text, int32_t(std::strlen(text))); }
    void AddBlanks(int32_t count) {
        for (int32_t i = 0; i < count; ++i) Add(" ", 1);
    }
    // The icon flag character and the id as upper-case hexadecimal digits.
    void AddIconPrefix(int32_t iconId) {
        char prefix[1 + kMenuIconDigits];
        prefix[0] = kMenuFlagCharIcon;
        const auto value = static_cast<uint32_t>(iconId);
        for (int32_t i = 0; i < kMenuIconDigits; ++i) {
            const uint32_t digit = (value >> (kHexDigitBits * (kMenuIconDigits - 1 - i))) & 0xF;
            prefix[1 + i] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
        }
        Add(prefix, 1 + kMenuIconDigits);
    }
    int32_t Finish() {
        if (room_ > 0) buffer_[length_ < room_ - 1 ? length_ : room_ - 1] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int32_t room_;
    int32_t length_ = 0;
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The icon of the level text[0 .. length).
int32_t LevelIcon(const char* text, int32_t length, bool first, const PathMenuIcons& icons) {
    if (length == 0 || text[length - 1] != ':') return kPathMenuFolderIcon;
    if (first && length == 2) return icons.driveIcon(icons.context, UpperAscii(text[0]));
    const char beforeColon = length >= 2 ? UpperAscii(text[length - 2]) : 0;
    return beforeColon == icons.imageLastLetter ? kPathMenuDiskImageIcon : kPathMenuArchiveIcon;
}

// A drive's letter and "X:" from its display text (after the kind
// character); false for a text too short to hold them.
bool DriveOfDisplayName(const char* name, char drive[2]) {
    if (!name || std::strlen(name) < 3) return false;
    drive[0] = name[1];
    drive[1] = name[2];
    return true;
}

}  // namespace

int32_t CountPathMenuLevels(const char* path) {
    int32_t count = 0;
    for (const char* at = path; *at; ++at)
        if (*at == '\\') ++count;
    return count;
}

int32_t ComposePathMenuText(const char* path, const PathMenuTexts& texts, const PathMenuIcons& icons,
                            const PathMenuDrives& drives, char* buffer, int32_t room) {
    TextWriter out(buffer, room);
    const char* start = path;
    bool first = true;
    for (const char* at = path; *at; ++at) {
        if (*at != '\\') continue;
        const int32_t length = int32_t(at - start);
        out.AddIconPrefix(LevelIcon(start, length, first, icons));
        out.Add(start, length);
        if (length < kPathMenuMinimumWidth) out.AddBlanks(kPathMenuMinimumWidth - length);
        out.Add(texts.lineEnd);
        start = at + 1;
        first = false;
    }
    // The separator is a flag of the line after it, so it needs a drive
    // line to stand on.
    bool separate = !first;
    for (int32_t i = 0; i < drives.count; ++i) {
        char drive[2];
        if (!DriveOfDisplayName(drives.names[i], drive)) continue;
        if (separate) out.Add(texts.separator);
        separate = false;
        out.AddIconPrefix(icons.driveIcon(icons.context, UpperAscii(drive[0])));
        out.Add(texts.accelerator);
        out.Add(drives.names[i] + 1);
        out.Add(texts.lineEnd);
    }
    return out.Finish();
}

int32_t ComposePathMenuEntryPath(const char* path, int32_t entry, const PathMenuDrives& drives, char* buffer,
                                 int32_t room) {
    TextWriter out(buffer, room);
    const int32_t levels = CountPathMenuLevels(path);
    if (entry >= 1 && entry <= levels) {
        int32_t seen = 0;
        const char* at = path;
        for (; *at; ++at) {
            if (*at == '\\' && ++seen == entry) break;
        }
        out.Add(path, int32_t(at - path));
        return out.Finish();
    }
    const int32_t driveEntry = entry - levels - 1;
    char drive[2];
    if (driveEntry >= 0 && driveEntry < drives.count && DriveOfDisplayName(drives.names[driveEntry], drive)) {
        out.Add(drive, 2);
    } else {
        out.Add(path, std::strlen(path) < 2 ? int32_t(std::strlen(path)) : 2);
    }
    return out.Finish();
}
