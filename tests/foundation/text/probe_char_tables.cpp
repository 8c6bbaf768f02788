// Prints the five character tables as hex lines "<name> <512 hex digits>" for
// the host check, which compares them with Python's code page codecs.
#include <cstdio>

#include "foundation/text/char_tables.h"

int main() {
    BuildCharTables();
    struct Table {
        const char* name;
        const uint8_t* map;
    } tables[] = {
        {"OemToAnsi", g_OemToAnsi}, {"AnsiToOem", g_AnsiToOem}, {"UpperCase", g_UpperCase},
        {"LowerCase", g_LowerCase}, {"OemUpperCase", g_OemUpperCase},
    };
    for (const Table& table : tables) {
        printf("%s ", table.name);
        for (int c = 0; c < 256; ++c) printf("%02X", table.map[c]);
        printf("\n");
    }
    return 0;
}
