#pragma once
#include <cstdint>

#include "companions/common/remove_records.h"
// Writing REMOVE.DAT, free of Windows. The records go into a temporary file
// beside it, which replaces the file only when every record is written: a
// full disk during a rewrite leaves the old records that remove needs. After
// a failed create or write, appends do nothing until Close, which then
// drops the temporary file.

// Where the records go: the program's files, or memory in the tests.
class RemoveDatTarget {
public:
    // Makes the empty temporary file.
    virtual bool BeginReplacement() = 0;
    virtual bool Write(const uint8_t* bytes, int32_t count) = 0;
    // Closes the temporary file and puts it in REMOVE.DAT's place.
    virtual bool CommitReplacement() = 0;
    // Closes and deletes the temporary file; REMOVE.DAT stays as it was.
    virtual void AbandonReplacement() = 0;

protected:
    ~RemoveDatTarget() = default;
};

enum RemoveAppendResult : int32_t {
    kRemoveAppended,
    kRemoveDropped,  // no file open, or an earlier failure: nothing written
    kRemoveRefused,  // the text passes 265 characters: nothing written
};

class RemoveDatWriter {
public:
    void Create(RemoveDatTarget* target);
    RemoveAppendResult Append(const char* tag, const char* payload);
    // One old record again, byte for byte (also one without a NUL).
    RemoveAppendResult AppendRecord(const uint8_t* record);
    // True when REMOVE.DAT now holds every record appended.
    bool Close();
    bool Failed() const { return failed_; }

private:
    RemoveDatTarget* target_ = nullptr;
    bool failed_ = false;
};

// setup's extension records: for each class slot in table order (the
// Windows 95 set, then the NT set) whose text is not empty, the slot's tag
// and that text. A text too long for a record is left out.
void AppendExtensionRecords(RemoveDatWriter& writer, const char* const* slotTexts);

// An owned run of whole records, built in memory.
class RemoveRecordList {
public:
    RemoveRecordList() = default;
    RemoveRecordList(const RemoveRecordList&) = delete;
    RemoveRecordList& operator=(const RemoveRecordList&) = delete;
    ~RemoveRecordList();
    // False when the text is too long or memory runs out.
    bool Add(const char* tag, const char* payload, int32_t payloadLength);
    int32_t Count() const { return count_; }
    const uint8_t* Record(int32_t index) const { return bytes_ + static_cast<int64_t>(index) * kRemoveRecordSize; }
    bool OutOfMemory() const { return outOfMemory_; }

private:
    uint8_t* bytes_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    bool outOfMemory_ = false;
};
