#pragma once
// The topic stream: |TOPIC as a sequence of TopicLink records. Blocks are
// read (and LZ77-decompressed into a buffer of fixed capacity) one at a
// time; a record that crosses into the next block continues there. Each
// link must lie further on than the one before, its offset inside the block
// must be past the block header, and its sizes must be consistent, so a
// damaged stream ends with a fatal error instead of looping or reading
// outside its buffers.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

constexpr uint32_t kTopicLinkHeaderSize = 21;
constexpr uint32_t kTopicBlockHeaderSize = 12;

enum TopicRecordType : uint8_t {
    kRecordHc30Display = 1,
    kRecordTopicHeader = 2,
    kRecordDisplay = 32,
    kRecordTable = 35,
};

struct TopicRecord {
    uint32_t position;       // the record's topic offset
    uint32_t blockSize;      // the whole record as stored
    uint32_t dataLen2;       // the text part's expanded size
    int32_t previous;
    int32_t next;
    uint32_t dataLen1;       // header and format part
    uint8_t type;
    uint32_t block;          // the block the record starts in
    bool blockChanged;       // it starts in another block than the record before
    uint32_t characterBase;  // the character position of that block's start
    const uint8_t* format;   // the format part (LinkData1)
    uint32_t formatSize;
    const uint8_t* text;     // the text part, expanded, NUL after it
    uint32_t textSize;
};

class TopicStream {
public:
    HelpStatus Begin(ConverterContext* context);
    // The next record; *more is false at the end of the stream.
    HelpStatus Next(TopicRecord* record, bool* more);
    uint32_t BlockCount() const { return blockCount_; }

private:
    HelpStatus LoadBlock(uint32_t block);
    HelpStatus CopyBytes(uint8_t* destination, uint32_t count);
    HelpStatus TakeText(TopicRecord* record);

    ConverterContext* context_ = nullptr;
    const InternalFile* topic_ = nullptr;
    uint32_t blockSize_ = 0;
    unsigned positionShift_ = 0;
    unsigned characterShift_ = 0;
    uint32_t blockCount_ = 0;
    uint32_t capacity_ = 0;
    HelpBytes stored_;
    HelpBytes block_;
    uint32_t fill_ = 0;
    uint32_t read_ = 0;
    int64_t current_ = -1;
    int64_t next_ = kTopicBlockHeaderSize;
    int64_t last_ = -1;
    int64_t lastBlock_ = -1;
    HelpBytes record_;
    HelpBytes text_;
};

// The number of topic blocks of |TOPIC (0 when there is none).
uint32_t TopicBlockCount(const ConverterContext* context);

// Walks the whole stream, calling visit(const TopicRecord&) for every
// record; a visit that answers false ends the walk early.
template <class Visit>
HelpStatus VisitTopicRecords(ConverterContext* context, Visit visit) {
    TopicStream stream;
    if (stream.Begin(context) != kHelpOk)
        return kHelpFatal;
    for (;;) {
        TopicRecord record;
        bool more;
        if (stream.Next(&record, &more) != kHelpOk)
            return kHelpFatal;
        if (!more || !visit(record))
            return kHelpOk;
    }
}
