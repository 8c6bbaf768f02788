// Writes shell shortcut files with the program's CreateShellLink and reads
// them back with ResolveShellLink, so that a host tool can judge the files.
//   shell_link_probe write LINK TARGET DESCRIPTION ARGUMENTS
//   shell_link_probe resolve LINK FLAGS
// Prints "written N" (the result of CreateShellLink) or "resolved PATH";
// the exit code is 0 when the call ran.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/programs/shell_links.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"

namespace {

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    InstallPathNormalizer();
    CoInitialize(nullptr);
    int status = 2;
    if (argc == 6 && strcmp(argv[1], "write") == 0) {
        AutoString link(Text(argv[2]));
        AutoString target(Text(argv[3]));
        AutoString description(Text(argv[4]));
        AutoString arguments(Text(argv[5]));
        printf("written %d\n", CreateShellLink(target, link, description, arguments));
        status = 0;
    } else if (argc == 4 && strcmp(argv[1], "resolve") == 0) {
        AutoString link(Text(argv[2]));
        AutoString resolved(ResolveShellLink(link, static_cast<uint32_t>(atoi(argv[3]))));
        printf("resolved %s\n", resolved.CStr());
        status = 0;
    }
    fflush(stdout);
    CoUninitialize();
    return status;
}
