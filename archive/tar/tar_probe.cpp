/*
 * Gathers the first 512 bytes over as many writes as they take, judges them once, then forwards
 * that block and the accepted bytes after it. A refusal sticks: later writes fail without being
 * looked at.
 */
#include "archive/tar/tar_probe.h"

#include <cstring>

bool TarProbeSink::WriteDecoded(const uint8_t* bytes, int32_t count) {
    if (refused_ || !Probe(bytes, count)) refused_ = true;
    return !refused_;
}

bool TarProbeSink::Probe(const uint8_t* bytes, int32_t count) {
    while (count > 0 && probed_ < kTarBlockSize) {
        const int32_t take = count < kTarBlockSize - probed_ ? count : kTarBlockSize - probed_;
        memcpy(first_ + probed_, bytes, static_cast<size_t>(take));
        probed_ += take;
        bytes += take;
        count -= take;
        if (probed_ == kTarBlockSize && !AcceptFirstBlock()) return false;
    }
    if (count == 0) return true;
    if (zerosOnly_) {
        // The first block is already in kept_, so the zeros may reach 20 * 512 = 10240 bytes in
        // total; one more byte refuses the file.
        if (kept_ + count > kTarEmptyRecordLimit) return false;
        for (int32_t i = 0; i < count; ++i) {
            if (bytes[i] != 0) return false;
        }
    }
    return Keep(bytes, count);
}

bool TarProbeSink::AcceptFirstBlock() {
    if (IsTarZeroBlock(first_)) {
        zerosOnly_ = true;
    } else if (!TarChecksumMatches(first_)) {
        return false;
    }
    accepted_ = true;
    return Keep(first_, kTarBlockSize);
}

bool TarProbeSink::Keep(const uint8_t* bytes, int32_t count) {
    if (!keep_->WriteDecoded(bytes, count)) return false;
    kept_ += count;
    return true;
}
