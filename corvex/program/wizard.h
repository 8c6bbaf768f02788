#pragma once
// The wizard: the system's open-file dialog on template 7000, whose hook
// takes over the controls of the page dialogs 7001 to 7011 and shows them
// page by page, collects the option word and checks the chosen file.

#include <cstdint>

// Runs the wizard with the options read at start. True when the user chose
// to convert: path (MAX_PATH bytes) holds the file and *options the word
// the buttons give, forced. False when the wizard was closed.
bool RunWizard(uint32_t* options, char* path);
