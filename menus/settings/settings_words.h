#pragma once
#include <cstdint>
// Readers of the program's settings words by what they mean, and the
// default window type of directory Commands taken from word 0.

// Word 0 bits 24-25: the window type a directory Command opens by default.
constexpr int32_t kDefaultWindowTypeShift = 24;
constexpr uint32_t kDefaultWindowTypeMask = 0x3000000;
// The window types the four values of the field stand for: tree with
// directory, multi-directory, directory, tree.
constexpr int32_t kWindowTypeForField[4] = {5, 2, 1, 3};

// Sets g_DefaultWindowType from bits 24-25 of word 0 of g_NumericSettings
// (through the neighbour below) and answers those bits (still in place).
uint32_t UpdateDefaultWindowType();

// The window type directory Commands open for the type the settings name.
// The default answers the type itself for the types the file windows build
// (directory, tree, tree with directory) and the directory window for the
// others, so a drive or a directory on the command line still opens a
// window.
struct SettingsWordsNeighbours {
    int32_t (*openableWindowType)(int32_t settingsType);
};
extern SettingsWordsNeighbours g_SettingsWordsNeighbours;
void ResetSettingsWordsNeighbours();

// Deleting asks first unless fewer bytes than LargeDeleteKilobytes() x 1024,
// fewer files than LargeDeleteFiles() and fewer directories than
// LargeDeleteDirectories() go.
int32_t LargeDeleteKilobytes();
int32_t LargeDeleteFiles();
int32_t LargeDeleteDirectories();

// Makes the loader, the Mode menu and the Command runner call
// UpdateDefaultWindowType; the neighbour back to its default.
void InstallSettingsWords();
