/*
 * Streams records to a RemoveDatTarget and gathers others in a growable memory block. A writer
 * runs through Create, then appends, then Close; failed_ remembers the first failed begin or write
 * and decides there between commit and abandon. A refused text leaves failed_ alone, so the
 * records around it still get committed.
 */
#include "companions/common/remove_writer.h"

#include <cstdlib>
#include <cstring>

void RemoveDatWriter::Create(RemoveDatTarget* target) {
    target_ = target;
    failed_ = !target->BeginReplacement();
}

RemoveAppendResult RemoveDatWriter::AppendRecord(const uint8_t* record) {
    if (target_ == nullptr || failed_) return kRemoveDropped;
    if (!target_->Write(record, kRemoveRecordSize)) {
        failed_ = true;
        return kRemoveDropped;
    }
    return kRemoveAppended;
}

RemoveAppendResult RemoveDatWriter::Append(const char* tag, const char* payload) {
    uint8_t record[kRemoveRecordSize];
    if (!MakeRemoveRecord(tag, payload, record)) return kRemoveRefused;
    return AppendRecord(record);
}

bool RemoveDatWriter::Close() {
    bool replaced = false;
    if (target_ != nullptr) {
        // A failed BeginReplacement also ends here, so a target must accept AbandonReplacement
        // without a successful begin.
        if (failed_) {
            target_->AbandonReplacement();
        } else {
            replaced = target_->CommitReplacement();
        }
    }
    target_ = nullptr;
    failed_ = false;
    return replaced;
}

void AppendExtensionRecords(RemoveDatWriter& writer, const char* const* slotTexts) {
    for (int32_t slot = 0; slot < kRemoveClassSlots; ++slot) {
        if (slotTexts[slot] != nullptr && slotTexts[slot][0] != 0) {
            writer.Append(RemoveExtensionTag(slot), slotTexts[slot]);
        }
    }
}

RemoveRecordList::~RemoveRecordList() { free(bytes_); }

bool RemoveRecordList::Add(const char* tag, const char* payload, int32_t payloadLength) {
    const size_t tagLength = strlen(tag);
    // With a three-character tag the payload may have 262 characters: 3 + 262 = 265, and the
    // zeroed last byte stays as the NUL.
    if (payloadLength < 0 || tagLength + static_cast<size_t>(payloadLength) > static_cast<size_t>(kRemoveTextMax)) {
        return false;
    }
    if (count_ == capacity_) {
        const int32_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
        // The result goes through grown because a failed realloc leaves the old block valid and
        // still owned. Growth may move the block, so pointers from Record() do not outlive an Add.
        void* grown = realloc(bytes_, static_cast<size_t>(capacity) * kRemoveRecordSize);
        if (grown == nullptr) {
            outOfMemory_ = true;
            return false;
        }
        bytes_ = static_cast<uint8_t*>(grown);
        capacity_ = capacity;
    }
    uint8_t* record = bytes_ + static_cast<size_t>(count_) * kRemoveRecordSize;
    memset(record, 0, kRemoveRecordSize);
    memcpy(record, tag, tagLength);
    memcpy(record + tagLength, payload, static_cast<size_t>(payloadLength));
    ++count_;
    return true;
}
