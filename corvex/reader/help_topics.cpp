/*
 * Walks the linked records of |TOPIC and hands them out one by one with their text expanded. Begin
 * sets the block geometry for the file's format and must succeed before the first Next. Next turns
 * a link into a block and an offset, has LoadBlock fetch the block, gathers the record with
 * CopyBytes and lets TakeText produce the text. The format and text pointers of a record lead into
 * buffers that the following Next reuses, so a caller has to copy what it wants to keep.
 */
#include "corvex/reader/help_topics.h"

#include <cstring>

#include "corvex/reader/help_lz77.h"
#include "corvex/reader/help_phrases.h"
#include "foundation/system/byte_order.h"

namespace {
constexpr uint32_t kBlockSize = 4096;
constexpr uint32_t kHc30BlockSize = 2048;
// A topic position holds the block number above this shift and the offset within the block, header
// counted, below it. Position 32780 is 2 * 16384 + 12, so it names block 2 and the first byte
// after that block's header.
constexpr unsigned kPositionShift = 14;
constexpr unsigned kHc30PositionShift = 11;
constexpr unsigned kCharacterShift = 15;
constexpr unsigned kHc30CharacterShift = 12;
// A compressed block decompresses to at most six times its stored size.
constexpr uint32_t kDecompressedFactor = 6;
constexpr int32_t kNoLink = -1;
}  // namespace

uint32_t TopicBlockCount(const ConverterContext* context) {
    const InternalFile* topic = FindInternalFile(context, "|TOPIC");
    uint32_t blockSize = context->hc30 ? kHc30BlockSize : kBlockSize;
    // Rounds up so that a partly filled last block counts: 4097 bytes make two blocks of 4096.
    return topic ? (topic->size + blockSize - 1) / blockSize : 0;
}

HelpStatus TopicStream::Begin(ConverterContext* context) {
    context_ = context;
    topic_ = FindInternalFile(context, "|TOPIC");
    bool hc30 = context->hc30;
    blockSize_ = hc30 ? kHc30BlockSize : kBlockSize;
    positionShift_ = hc30 ? kHc30PositionShift : kPositionShift;
    characterShift_ = hc30 ? kHc30CharacterShift : kCharacterShift;
    blockCount_ = TopicBlockCount(context);
    uint32_t data = blockSize_ - kTopicBlockHeaderSize;
    capacity_ = context->topicsCompressed ? data * kDecompressedFactor : data;
    if (!stored_.Allocate(data) || !block_.Allocate(capacity_))
        return ReportNoMemory(context);
    return kHelpOk;
}

HelpStatus TopicStream::LoadBlock(uint32_t block) {
    if (block >= blockCount_)
        return ReportDamage(context_, topic_);
    uint32_t start = block * blockSize_ + kTopicBlockHeaderSize;
    // The last block may be short, or even end inside its header, in which case nothing is left to
    // read and the length is 0 instead of a wrapped difference.
    uint32_t length = start >= topic_->size ? 0 : topic_->size - start;
    if (length > stored_.Size())
        length = stored_.Size();
    if (!context_->source->ReadAt(topic_->dataOffset + start, stored_.Data(), length))
        return ReportDamage(context_, topic_);
    if (context_->topicsCompressed) {
        if (!LzDecompress(stored_.Data(), length, block_.Data(), capacity_, &fill_))
            return ReportDamage(context_, topic_);
    } else {
        memcpy(block_.Data(), stored_.Data(), length);
        fill_ = length;
    }
    current_ = block;
    read_ = 0;
    return kHelpOk;
}

// Copies record bytes, continuing into the following blocks.
HelpStatus TopicStream::CopyBytes(uint8_t* destination, uint32_t count) {
    while (count) {
        // An empty block gives a take of 0 and the loop goes on to the next one. It still ends,
        // because LoadBlock refuses a block number past the last.
        if (read_ >= fill_ && LoadBlock(static_cast<uint32_t>(current_ + 1)) != kHelpOk)
            return kHelpFatal;
        uint32_t take = fill_ - read_ < count ? fill_ - read_ : count;
        memcpy(destination, block_.Data() + read_, take);
        destination += take;
        read_ += take;
        count -= take;
    }
    return kHelpOk;
}

HelpStatus TopicStream::TakeText(TopicRecord* record) {
    const uint8_t* stored = record->format + record->formatSize;
    uint32_t storedSize = record->blockSize - record->dataLen1;
    if (HasPhrases(context_)) {
        // Indexed expansion is asked for only when the stored text is shorter than its expanded
        // size. Text with 40 stored bytes and a dataLen2 of 40 is passed on as not indexed.
        bool indexed = context_->phrases->indexed && storedSize < record->dataLen2;
        if (!text_.Size() && !text_.Allocate(kExpandCapacity + 1))
            return ReportNoMemory(context_);
        uint32_t produced;
        if (ExpandText(context_, stored, storedSize, text_.Data(), kExpandCapacity + 1, &produced, indexed) != kHelpOk)
            return kHelpFatal;
        record->text = text_.Data();
        record->textSize = produced;
        return kHelpOk;
    }
    // Neither size is trusted alone: the smaller one keeps the copy inside the stored record, and
    // the buffer has one byte more for the NUL.
    uint32_t size = record->dataLen2 < storedSize ? record->dataLen2 : storedSize;
    if (text_.Size() < size + 1 && !text_.Allocate(size + 1))
        return ReportNoMemory(context_);
    memcpy(text_.Data(), stored, size);
    text_.Data()[size] = '\0';
    record->text = text_.Data();
    record->textSize = size;
    return kHelpOk;
}

HelpStatus TopicStream::Next(TopicRecord* record, bool* more) {
    *more = false;
    if (!topic_ || next_ == kNoLink)
        return kHelpOk;
    uint32_t position = static_cast<uint32_t>(next_);
    uint32_t block = position >> positionShift_;
    uint32_t offset = position & ((1u << positionShift_) - 1);
    // Links must move on; a low part inside the block header would index
    // before the block's data.
    if (next_ <= last_ || offset < kTopicBlockHeaderSize)
        return ReportDamage(context_, topic_);
    // A link past the last block, like one past the data of its block, ends
    // the stream (the last HC30 link points just past the end).
    if (block >= blockCount_)
        return kHelpOk;
    // The record before may have run on into this block, in which case CopyBytes has already
    // loaded it and it need not be read again.
    if (static_cast<int64_t>(block) != current_ && LoadBlock(block) != kHelpOk)
        return kHelpFatal;
    if (offset - kTopicBlockHeaderSize >= fill_)
        return kHelpOk;
    read_ = offset - kTopicBlockHeaderSize;
    uint8_t header[kTopicLinkHeaderSize];
    if (CopyBytes(header, sizeof header) != kHelpOk)
        return kHelpFatal;
    record->position = position;
    record->block = block;
    record->blockChanged = static_cast<int64_t>(block) != lastBlock_;
    record->characterBase = block << characterShift_;
    record->blockSize = ReadLe32(header);
    record->dataLen2 = ReadLe32(header + 4);
    record->previous = static_cast<int32_t>(ReadLe32(header + 8));
    record->next = static_cast<int32_t>(ReadLe32(header + 12));
    record->dataLen1 = ReadLe32(header + 16);
    record->type = header[20];
    // The record cannot be longer than the blocks left could hold.
    uint64_t room = static_cast<uint64_t>(blockCount_ - block) * capacity_;
    // Checked before the allocation, so that a damaged size cannot ask for more memory than the
    // remaining blocks could fill. The order of the three sizes also keeps the subtractions below
    // and in TakeText from wrapping.
    if (record->dataLen1 < kTopicLinkHeaderSize || record->blockSize < record->dataLen1 || record->blockSize > room)
        return ReportDamage(context_, topic_);
    uint32_t rest = record->blockSize - kTopicLinkHeaderSize;
    if (record_.Size() < rest + 1 && !record_.Allocate(rest + 1))
        return ReportNoMemory(context_);
    if (CopyBytes(record_.Data(), rest) != kHelpOk)
        return kHelpFatal;
    // The buffer holds the format part and then the text part. A record with blockSize 100 and
    // dataLen1 30 has 79 bytes here: 9 of format and 70 of text.
    record->format = record_.Data();
    record->formatSize = record->dataLen1 - kTopicLinkHeaderSize;
    if (TakeText(record) != kHelpOk)
        return kHelpFatal;
    last_ = next_;
    lastBlock_ = block;
    // HC30 links are distances from the current record, later ones are positions. The end mark has
    // to be tested on its own, since adding -1 to an HC30 position would not give kNoLink.
    next_ = context_->hc30 ? next_ + record->next : record->next;
    if (record->next == kNoLink)
        next_ = kNoLink;
    *more = true;
    return kHelpOk;
}
