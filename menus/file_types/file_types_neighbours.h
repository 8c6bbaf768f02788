#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The file-type dialog's neighbours: replaceable entries, each with a
// default that works alone.
struct FileTypesNeighbours {
    // The text a program path chosen by the browse button or dropped on the
    // command field becomes. Default: the path as it is; the program
    // services put in the command-line quoting rule.
    RcString (*commandOfProgramPath)(const RcString& path);
    // The list's popup: the chosen entry from 0, or -1. Default: the text
    // popup menu.
    int32_t (*trackPopup)(const RcString& lines);
};
extern FileTypesNeighbours g_FileTypesNeighbours;
void ResetFileTypesNeighbours();
