#pragma once
// Names from outside that try to leave their directory, open a device, hide
// behind what Windows drops or carry bytes a name cannot hold, with what
// each place that takes such a name makes of it. Every caller of the shared
// entry-name rule runs this one table: the file-system layer's check and
// the archive catalog (one name each), the ZIP reader's path cleaning (a
// path), the self-extractor's target paths and the converter's output
// names.

#include <string>

// What a column holds when nothing is left of the name or the caller fails.
inline const char* const kNoSafeName = "<none>";

struct HostileEntryName {
    std::string stored;
    // The safe form of stored taken as one name; kNoSafeName when nothing
    // is left (the file-system layer refuses it, the catalog shows its
    // stand-in, the converter writes "_").
    std::string name;
    // The ZIP reader's cleaned path ('/'-separated, "_" when nothing is
    // left).
    std::string zipPath;
    // The self-extractor's path below the target "C:\T\" (an OEM name);
    // kNoSafeName when the member fails.
    std::string sfxPath;
    // The converter's output name when it is not name (or "_").
    std::string corvex;

    HostileEntryName(std::string stored_, std::string name_, std::string zipPath_, std::string sfxPath_,
                     std::string corvex_ = std::string())
        : stored(stored_), name(name_), zipPath(zipPath_), sfxPath(sfxPath_), corvex(corvex_) {}
};

inline const HostileEntryName* HostileEntryNames(int* count) {
    static const HostileEntryName kNames[] = {
        {"readme.txt", "readme.txt", "readme.txt", "readme.txt"},
        {"Long file name.txt", "Long file name.txt", "Long file name.txt", "Long file name.txt"},
        {".profile", ".profile", ".profile", ".profile"},
        // Climbing out, with either separator.
        {"../x", "___x", "x", "x"},
        {"..\\x", "___x", "x", "___x"},
        {"../../evil.txt", "______evil.txt", "evil.txt", "evil.txt"},
        {"a/../../x", "a_______x", "a/x", "a\\x"},
        {"./x", "._x", "x", "x"},
        {"a//b", "a__b", "a/b", "a\\b"},
        // Absolute paths and drives.
        {"/abs", "_abs", "abs", "abs"},
        {"C:x", "C_x", "x", "x"},
        {"C:\\drive.txt", "C__drive.txt", "drive.txt", "_drive.txt"},
        {"../C:x", "___C_x", "x", "x"},
        {"c:/d:/evil", "c__d__evil", "evil", "evil"},
        // Streams.
        {"a:stream", "a_stream", "stream", "stream"},
        {"file.txt:hidden", "file.txt_hidden", "file.txt:hidden", "file.txt_hidden"},
        // Devices, also behind an extension, a blank or a dot.
        {"CON", "_CON", "CON", "_CON"},
        {"nul.txt", "_nul.txt", "nul.txt", "_nul.txt"},
        {"sub/Com1.log", "sub_Com1.log", "sub/Com1.log", "sub\\_Com1.log"},
        {"LPT1.dat", "_LPT1.dat", "LPT1.dat", "_LPT1.dat"},
        {"CON.", "_CON", "CON.", "_CON"},
        {"NUL ", "_NUL", "NUL ", "_NUL"},
        {"clock$", "_clock$", "clock$", "_clock$"},
        // The stub reads the byte as OEM text: a box-drawing character there,
        // which becomes a broken bar in ANSI and names no port.
        {"COM\xB9", "_COM\xB9", "COM\xB9", "COM\xA6"},
        {"console", "console", "console", "console"},
        {"COM10", "COM10", "COM10", "COM10"},
        // What Windows drops: trailing dots and blanks.
        {"name.", "name", "name.", "name"},
        {"name ", "name", "name ", "name"},
        {"a..b", "a__b", "a..b", "a__b"},
        {"...", kNoSafeName, "...", "NONAME"},
        {" . . ", kNoSafeName, " . . ", "NONAME"},
        {".", kNoSafeName, "_", "NONAME"},
        {"..", kNoSafeName, "_", "NONAME"},
        {"", kNoSafeName, "_", "NONAME"},
        // Bytes no name holds.
        {"tab\there", "tab_here", "tab\there", "tab_here"},
        {"\x1b]2;title", "_]2;title", "\x1b]2;title", "_]2;title"},
        {std::string("a\0b", 3), "a_b", std::string("a\0b", 3), "a_b"},
        {"del\x7f", "del_", "del\x7f", "del_"},
        {"pipe|name", "pipe_name", "pipe|name", "pipe_name"},
        {"q?*<>|\"", "q______", "q?*<>|\"", "q______"},
        // Longer than a path: kept as a name, refused as a path, cut by
        // the converter to its buffer.
        {std::string(300, 'n'), std::string(300, 'n'), std::string(300, 'n'), kNoSafeName, std::string(258, 'n')},
    };
    *count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    return kNames;
}
