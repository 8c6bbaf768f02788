#pragma once
#include <cstdint>
// Where a header built anew puts its member: the directory part of the
// stored path (the format's separators, ending in one, or empty) and the
// name. Free of Windows: the header builders take it as part of their
// fields.
struct StoredPlace {
    const uint8_t* directoryPath;
    int32_t directoryLength;
    const uint8_t* name;
    int32_t nameLength;
};
