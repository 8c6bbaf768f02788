#pragma once
// The edit-history ring follows the program's start and end: this installs
// the start entries that make the ring right after the date constants and
// free it near the end, and the memory manager's upcall that trims undo
// records when the heap runs dry. Called before the program starts.
void ConnectEditHistoryRing();
