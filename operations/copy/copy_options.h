#pragma once
#include <cstdint>
// The option bits of one copy or move run (the job's options word), as the
// copy dialog's boxes and buttons set them and the engine reads them.

constexpr uint32_t kCopyOptionMove = 0x4;
constexpr uint32_t kCopyOptionPattern = 0x8;        // Muster
constexpr uint32_t kCopyOptionSourcePart = 0x2;     // MitPfad
constexpr uint32_t kCopyOptionReplace = 0x20;       // ask before overwriting
constexpr uint32_t kCopyOptionAskEach = 0x40;       // Fragen: ask for every file
constexpr uint32_t kCopyOptionAllToOne = 0x80;      // Sammeln: no subdirectories at the target
constexpr uint32_t kCopyOptionNoSubdirs = 0x100;
constexpr uint32_t kCopyOptionContents = 0x200;
constexpr uint32_t kCopyOptionNumberImages = 0x400;
constexpr uint32_t kCopyOptionKeepNewer = 0x800;    // ReplOld: never overwrite a newer file
constexpr uint32_t kCopyOptionSkipUnopened = 0x1000;  // SkipAll
