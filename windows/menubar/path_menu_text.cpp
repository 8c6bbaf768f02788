/*
 * Composes the path menu and resolves its entries by treating every backslash as the end of a
 * level. ComposePathMenuText walks the path once for the levels, then goes through the drive list;
 * ComposePathMenuEntryPath counts the same backslashes, so both must keep one rule for what a
 * level is. Both write through a BoundedTextWriter and return what its Finish gives.
 */
#include "windows/menubar/path_menu_text.h"

#include <cstring>

#include "foundation/text/bounded_text_writer.h"
#include "ui/menus/menu_text.h"

namespace {

void AddBlanks(BoundedTextWriter& out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out.Add(" ", 1);
}

void AddIconPrefix(BoundedTextWriter& out, int32_t iconId) {
    char prefix[kMenuIconPrefixLength];
    WriteMenuIconPrefix(iconId, prefix);
    out.Add(prefix, kMenuIconPrefixLength);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The icon of the level text[0 .. length).
int32_t LevelIcon(const char* text, int32_t length, bool first, const PathMenuIcons& icons) {
    // A level without a final colon is a plain directory; the length test also covers an empty
    // level, as between two backslashes in a row.
    if (length == 0 || text[length - 1] != ':') return kPathMenuFolderIcon;
    // Only the first level can be a drive, so "C:" at the start gets a drive icon while a later
    // level ending in a colon is a container.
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
    BoundedTextWriter out(buffer, room);
    const char* start = path;
    bool first = true;
    for (const char* at = path; *at; ++at) {
        if (*at != '\\') continue;
        const int32_t length = int32_t(at - start);
        AddIconPrefix(out, LevelIcon(start, length, first, icons));
        out.Add(start, length);
        // "DOS" gets 6 blanks to reach 9; a longer name is left whole.
        if (length < kPathMenuMinimumWidth) AddBlanks(out, kPathMenuMinimumWidth - length);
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
        AddIconPrefix(out, icons.driveIcon(icons.context, UpperAscii(drive[0])));
        out.Add(texts.accelerator);
        // Skips the kind character so that the accelerator mark stands right before the drive
        // letter.
        out.Add(drives.names[i] + 1);
        out.Add(texts.lineEnd);
    }
    return out.Finish();
}

int32_t ComposePathMenuEntryPath(const char* path, int32_t entry, const PathMenuDrives& drives, char* buffer,
                                 int32_t room) {
    BoundedTextWriter out(buffer, room);
    const int32_t levels = CountPathMenuLevels(path);
    if (entry >= 1 && entry <= levels) {
        int32_t seen = 0;
        const char* at = path;
        for (; *at; ++at) {
            if (*at == '\\' && ++seen == entry) break;
        }
        // For "C:\DOS\*.*" entry 1 gives "C:" and entry 2 gives "C:\DOS".
        out.Add(path, int32_t(at - path));
        return out.Finish();
    }
    // With 2 levels, entry 3 becomes index 0 of the drive list.
    const int32_t driveEntry = entry - levels - 1;
    char drive[2];
    if (driveEntry >= 0 && driveEntry < drives.count && DriveOfDisplayName(drives.names[driveEntry], drive)) {
        out.Add(drive, 2);
    } else {
        // A path shorter than two characters is taken whole, so nothing past its end is read.
        out.Add(path, std::strlen(path) < 2 ? int32_t(std::strlen(path)) : 2);
    }
    return out.Finish();
}
