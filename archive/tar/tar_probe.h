#pragma once
#include <cstdint>

#include "archive/codec/codec_streams.h"
#include "archive/tar/tar_records.h"
// The test that tells a TAR file inside gzip from any other gzip file, made
// on the inflated bytes as they come: the first block must be a TAR header
// whose checksum matches, or a zero block (an empty TAR, as tar writes it:
// one record of zero blocks) followed by nothing but zeros within one
// record, so that a compressed file of zeros is not inflated whole. The
// bytes of an accepted TAR pass on to the keeping sink; any other file is
// refused at once (the write fails, which ends the inflate), before the
// keeping sink has seen a byte of it. Free of Windows so that the native
// build fuzzes it.

constexpr int64_t kTarEmptyRecordLimit = 20 * kTarBlockSize;

class TarProbeSink : public DecodedSink {
public:
    // keep receives the bytes of an accepted TAR, the first block first.
    explicit TarProbeSink(DecodedSink* keep) : keep_(keep) {}

    bool WriteDecoded(const uint8_t* bytes, int32_t count) override;

    // Once the inflate has ended: a first block was accepted, nothing was
    // refused since, and the bytes kept came in whole blocks.
    bool HoldsTar() const { return accepted_ && !refused_ && kept_ % kTarBlockSize == 0; }
    // Bytes the keeping sink took (the first block included).
    int64_t Kept() const { return kept_; }

private:
    bool Probe(const uint8_t* bytes, int32_t count);
    bool AcceptFirstBlock();
    bool Keep(const uint8_t* bytes, int32_t count);

    DecodedSink* keep_;
    uint8_t first_[kTarBlockSize] = {};
    int32_t probed_ = 0;
    bool zerosOnly_ = false;
    bool accepted_ = false;
    bool refused_ = false;
    int64_t kept_ = 0;
};
