// The TAR class's test of a gzip file (TarProbeSink): is it a TAR inside
// gzip? A gzip input (magic 1F 8B) has its header parsed and its deflate
// data inflated through the probe, as the class does; any other input is
// taken as inflated bytes already, handed to the probe in chunks whose size
// its first byte gives (so that headers can be fuzzed directly). Whatever
// the bytes, the probe keeps an unchanged prefix of them and only when the
// first block is a TAR header whose checksum matches, or a zero block
// followed by zeros within one record; a TAR header is never refused; what
// it holds at the end is whole blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/gzip/gzip_records.h"
#include "archive/tar/tar_probe.h"
#include "fuzz/fuzz_streams.h"

namespace {

constexpr int64_t kInflatedLimit = int64_t(1) << 24;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Every byte offered to the probe (up to a bound that ends endless streams).
class OfferedBytes : public DecodedSink {
public:
    explicit OfferedBytes(DecodedSink* next, int32_t piece) : next_(next), piece_(piece) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        while (count > 0) {
            if (static_cast<int64_t>(offered.size()) >= kInflatedLimit) return false;
            const int32_t take = piece_ > 0 && piece_ < count ? piece_ : count;
            offered.insert(offered.end(), bytes, bytes + take);
            if (!next_->WriteDecoded(bytes, take)) {
                refused = true;
                return false;
            }
            bytes += take;
            count -= take;
        }
        return true;
    }
    std::vector<uint8_t> offered;
    bool refused = false;

private:
    DecodedSink* next_;
    int32_t piece_;
};

class KeptBytes : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        if (count <= 0) __builtin_trap();
        kept.insert(kept.end(), bytes, bytes + count);
        return true;
    }
    std::vector<uint8_t> kept;
};

bool AllZero(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

void CheckVerdict(const TarProbeSink& probe, const OfferedBytes& offered, const KeptBytes& kept) {
    const std::vector<uint8_t>& in = offered.offered;
    const std::vector<uint8_t>& out = kept.kept;
    Check(probe.Kept() == static_cast<int64_t>(out.size()));
    Check(out.size() <= in.size() && (out.empty() || memcmp(out.data(), in.data(), out.size()) == 0));
    if (in.size() < static_cast<size_t>(kTarBlockSize)) {
        Check(out.empty() && !probe.HoldsTar());
        return;
    }
    const uint8_t* first = in.data();
    if (IsTarZeroBlock(first)) {
        Check(out.size() >= static_cast<size_t>(kTarBlockSize) && AllZero(out.data(), out.size()));
        Check(static_cast<int64_t>(out.size()) <= kTarEmptyRecordLimit);
        // Refused exactly when a byte is not zero or lies past the record.
        Check(offered.refused == (in.size() > kTarEmptyRecordLimit || !AllZero(in.data(), in.size())));
    } else if (TarChecksumMatches(first)) {
        Check(!offered.refused && out.size() == in.size());
    } else {
        Check(out.empty() && offered.refused && !probe.HoldsTar());
    }
    if (probe.HoldsTar()) Check(out.size() >= static_cast<size_t>(kTarBlockSize) && out.size() % kTarBlockSize == 0);
}

void ProbeGzip(const uint8_t* data, size_t size) {
    GzipHeader header;
    if (ParseGzipHeader(data, static_cast<int32_t>(size), &header) != kGzipHeaderRead) return;
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    KeptBytes kept;
    TarProbeSink probe(&kept);
    OfferedBytes offered(&probe, 0);
    const size_t rest = size - static_cast<size_t>(header.headerLength);
    FuzzBytesSource source(data + header.headerLength, rest);
    machine->BeginInput(&source, static_cast<int64_t>(rest));
    int64_t used = 0;
    int64_t produced = 0;
    InflateToEnd(*machine, -1, &offered, &used, &produced);
    CheckVerdict(probe, offered, kept);
}

void ProbeInflated(const uint8_t* data, size_t size) {
    KeptBytes kept;
    TarProbeSink probe(&kept);
    OfferedBytes offered(&probe, data[0]);
    if (size > 1) offered.WriteDecoded(data + 1, static_cast<int32_t>(size - 1));
    CheckVerdict(probe, offered, kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    if (data[0] == kGzipId1 && data[1] == kGzipId2) {
        ProbeGzip(data, size);
    } else {
        ProbeInflated(data, size);
    }
    return 0;
}
