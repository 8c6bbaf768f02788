// Walks arbitrary bytes as the topic stream. The first byte chooses: bit 0
// LZ77-compressed blocks, bit 1 HC30, bit 2 |Phrases (whose bytes follow
// after their 16-bit length); the rest is |TOPIC. The walk must end by
// itself (links only move on), each record's parts must lie in it, and a
// fatal error must end the walk.
#include "tests/corvex/help_file_image.h"

#include "corvex/reader/help_topics.h"

namespace {
constexpr uint8_t kPhrases = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzParts parts(&data, &size);
    if (!parts.chosen)
        return 0;
    if (parts.choice & kPhrases)
        parts.Add(TakePart("|Phrases", &data, &size));
    parts.Add({"|TOPIC", data, size});
    FuzzHelpFile file(parts.parts, parts.count);
    ConverterContext* context = file.context;
    if (!context)
        return 0;
    TopicStream stream;
    if (stream.Begin(context) == kHelpOk) {
        uint32_t last = 0;
        for (;;) {
            TopicRecord record;
            bool more;
            if (stream.Next(&record, &more) != kHelpOk || !more)
                break;
            if ((last && record.position <= last) || record.dataLen1 < kTopicLinkHeaderSize ||
                record.text[record.textSize] != 0)
                abort();
            last = record.position;
        }
    }
    return 0;
}
