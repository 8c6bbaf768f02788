// Loads arbitrary phrase tables and expands arbitrary text with them. The
// first byte chooses: bit 0 compressed topics, bit 1 HC30, bit 2 |PhrIndex
// with |PhrImage (else |Phrases). Then the phrase file (and, for the index,
// the image), each after its 16-bit length; the rest is the stored text,
// expanded by both methods into a small and a full-size buffer.
#include "tests/corvex/help_file_image.h"

#include "corvex/reader/help_phrases.h"

namespace {
constexpr uint8_t kIndexed = 4;
uint8_t expanded[kExpandCapacity + 1];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzParts parts(&data, &size);
    if (!parts.chosen)
        return 0;
    if (parts.choice & kIndexed) {
        parts.Add(TakePart("|PhrIndex", &data, &size));
        parts.Add(TakePart("|PhrImage", &data, &size));
    } else {
        parts.Add(TakePart("|Phrases", &data, &size));
    }
    FuzzHelpFile file(parts.parts, parts.count);
    ConverterContext* context = file.context;
    if (!context)
        return 0;
    uint32_t stored = static_cast<uint32_t>(size);
    for (uint32_t capacity : {static_cast<uint32_t>(17), kExpandCapacity + 1}) {
        for (bool indexed : {false, true}) {
            uint32_t produced;
            if (ExpandText(context, data, stored, expanded, capacity, &produced, indexed) != kHelpOk)
                break;
            if (produced >= capacity || expanded[produced] != 0)
                abort();
        }
        if (file.report.fatal)
            break;
    }
    return 0;
}
