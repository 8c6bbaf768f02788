#pragma once
#include <cstdint>
// The keys of a file window's entry list that its base leaves alone: the
// window's own keys (list_key_table.h), then the item commands on the
// current entry, the one marked entry or the selection.

class FileWindow;

// 1 when the key was used.
int HandleListKey(FileWindow& window, int32_t keyCode);
