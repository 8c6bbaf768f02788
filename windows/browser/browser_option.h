#pragma once
// The directory browser's one remembered option, whether it hides the
// files ("directories only"): a per-user registry value under the
// program's key, written as one digit when a browser that offered the box
// closes, and read when the next one opens. Anything but the digit for on
// (a missing or damaged value) reads as off.
bool ReadDirectoriesOnlyOption();
void WriteDirectoriesOnlyOption(bool on);
