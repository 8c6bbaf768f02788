// Registers, reads and removes file types and the program entry for
// check_file_types.py, which judges the results with reg.exe and cmd.exe.
//   file_types_probe register EXT COMMAND DESCRIPTION
//   file_types_probe unregister EXT
//   file_types_probe show EXT
//   file_types_probe entry set|has|delete
// Each prints "result N" and, where there is one, the record or the names.
#include <cstdio>
#include <cstring>

#include "foundation/config/file_types.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"

namespace {

struct Arg {
    RcString s;
    explicit Arg(const char* text) { s.InitCStr(text); }
    ~Arg() { s.Release(); }
};

void PrintRecord(const RegisteredFileType* type) {
    std::printf("found %d\n", type ? 1 : 0);
    if (!type) return;
    std::printf("class=%s\n", type->className.text);
    std::printf("description=%s\n", type->description.text);
    std::printf("command=%s\n", type->command.text);
    std::printf("icon=%s\n", type->defaultIcon.text);
}

int Usage() {
    std::fprintf(stderr, "usage: file_types_probe register|unregister|show|entry ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    BuildTextTable();
    CreateFileTypeList();
    if (argc < 3) return Usage();
    const char* verb = argv[1];
    if (std::strcmp(verb, "register") == 0 && argc == 5) {
        Arg extension(argv[2]), command(argv[3]), description(argv[4]);
        std::printf("result %d\n", RegisterFileType(extension.s, command.s, description.s));
        PrintRecord(FindFileType(extension.s));
    } else if (std::strcmp(verb, "unregister") == 0 && argc == 3) {
        Arg extension(argv[2]);
        std::printf("result %d\n", UnregisterFileType(extension.s));
    } else if (std::strcmp(verb, "show") == 0 && argc == 3) {
        Arg extension(argv[2]);
        LoadFileTypes();
        PrintRecord(FindFileType(extension.s));
    } else if (std::strcmp(verb, "entry") == 0 && argc == 3) {
        const char* what = argv[2];
        int result = std::strcmp(what, "set") == 0      ? SetProgramRegEntry()
                     : std::strcmp(what, "has") == 0    ? HasProgramRegEntry()
                     : std::strcmp(what, "delete") == 0 ? DeleteProgramRegEntry()
                                                        : -1;
        if (result < 0) return Usage();
        std::printf("result %d\n", result);
        std::printf("key=%s\nvalue=%s\nfile=%s\n", GetText(85).text, GetText(87).text, GetText(86).text);
    } else {
        return Usage();
    }
    DestroyFileTypeList();
    return 0;
}
