#pragma once
// The names of a conversion's output files. They are made from the input
// path (the part after the last '\', ".HLP" added when the name has no
// '.'), and every name the help file itself brings (baggage files,
// pictures) passes SafeOutputName before it is created, so that no name
// leaves the current directory or opens a device.

#include <cstdint>

constexpr uint32_t kMaxOutputName = 260;
// The base name of split RTF files is cut to this many characters so that
// the number and ".RTF" still give a short name.
constexpr uint32_t kSplitBaseLength = 6;

struct OutputNames {
    char input[kMaxOutputName];    // the path opened, ".HLP" added when needed
    char file[kMaxOutputName];     // the help file's own name
    char base[kMaxOutputName];     // without its extension
    char project[kMaxOutputName];  // ".HPJ", or the null device
};

// The null device, where the project file of a printing conversion goes.
#ifdef _WIN32
constexpr const char kNullDevice[] = "NUL";
#else
constexpr const char kNullDevice[] = "/dev/null";
#endif

void MakeOutputNames(const char* inputPath, bool splitRtf, bool forPrint, OutputNames* names);

// The RTF file `number` (from 1): base + number + ".RTF" when split, else
// base + ".RTF".
void RtfFileName(const OutputNames& names, bool splitRtf, uint32_t number, char* out, uint32_t capacity);

// A name from the help file as a name in the current directory:
// separators, drive colons, ".." and the characters Windows refuses become
// '_', trailing dots and blanks too, an empty name is "_", and a device
// name gets a leading '_'. The result fits `capacity` (at least 3).
void SafeOutputName(const char* name, char* out, uint32_t capacity);
