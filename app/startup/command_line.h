#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The program's command line: options and paths turned into items. The
// configuration's items are taken at start; the others open windows once the
// user interface stands, and a second instance hands them to the running one
// as a rebuilt command line.

struct CountedList;

enum CmdLineItemKind : int32_t {
    kCmdLineError = 0,          // text: a message to show
    kCmdLineOpenDirectory = 1,  // a directory, drive or container to open
    kCmdLineView = 2,           // a file to view
    kCmdLineEdit = 3,           // a file to edit
    kCmdLineConfigFile = 4,     // the configuration file to use
    kCmdLineNoStoredConfig = 5, // start without the stored configuration
};

struct CmdLineItem {
    int32_t kind;
    RcString text;
};

// A new list of new items (the caller owns it: DeleteCmdLineItems).
CountedList* ParseCommandLine(const char* commandLine);
// The items of kinds 1 to 3 as a command line that ParseCommandLine reads
// back into the same items (a new string).
[[nodiscard]] RcString BuildCommandLine(const CountedList* items);
void DeleteCmdLineItems(CountedList* items);
