#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ziptools/join/join_zip_records.h"
// The join's record walk over parts held in memory, driven the way the join
// run drives it: a part is begun, records are read and written until the
// part is exhausted, then the next part follows. Shared by the record
// tests and the fuzzer.

struct JoinedParts {
    int32_t result;  // kJoinReadComplete, kJoinReadError, kJoinReadNextPart
                     // (parts ran out), or kJoinWriteCancelled/kJoinWriteError + 10
    std::string output;
    int32_t partsBegun;
};

class MemoryJoinIo : public JoinZipIo {
public:
    MemoryJoinIo(const std::vector<std::string>& parts, int32_t cancelAfter)
        : parts_(parts), cancelAfter_(cancelAfter) {}
    void UsePart(size_t index) {
        part_ = index;
        at_ = 0;
    }
    bool ReadPart(void* buffer, int32_t count) override {
        const std::string& part = parts_[part_];
        if (count < 0 || at_ + size_t(count) > part.size()) return false;
        part.copy(static_cast<char*>(buffer), size_t(count), at_);
        at_ += size_t(count);
        return true;
    }
    bool WriteTarget(const void* buffer, int32_t count) override {
        output.append(static_cast<const char*>(buffer), size_t(count));
        return true;
    }
    int CheckProgress(int64_t done, int64_t total) override {
        if (done < 0 || done > total) return 0;
        return cancelAfter_ < 0 || checks_++ < cancelAfter_ ? 1 : 0;
    }

    std::string output;

private:
    const std::vector<std::string>& parts_;
    int32_t cancelAfter_;  // -1: never cancel
    int32_t checks_ = 0;
    size_t part_ = 0;
    size_t at_ = 0;
};

// Offset of the write results in JoinedParts::result.
constexpr int32_t kJoinedWriteResult = 10;

inline JoinedParts JoinMemoryParts(const std::vector<std::string>& parts, int32_t cancelAfter = -1) {
    MemoryJoinIo io(parts, cancelAfter);
    JoinZipRecords records;
    static uint8_t copy[kJoinCopyBytes];
    JoinedParts joined = {kJoinReadNextPart, std::string(), 0};
    for (size_t index = 0; index < parts.size(); ++index) {
        if (!records.BeginPart(int64_t(parts[index].size()))) {
            joined.result = kJoinReadError;
            break;
        }
        io.UsePart(index);
        int32_t read;
        while ((read = records.ReadRecord(io)) == kJoinReadWrite) {
            const int32_t written = records.WriteRecord(io, copy);
            if (written != kJoinWriteDone) {
                read = kJoinedWriteResult + written;
                break;
            }
        }
        joined.result = read;
        if (read != kJoinReadNextPart) break;
    }
    joined.output = io.output;
    joined.partsBegun = records.PartCount();
    return joined;
}
