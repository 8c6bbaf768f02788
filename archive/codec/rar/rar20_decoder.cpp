/*
 * Decodes RAR 2.0 packed data into a DecodeMachine, which supplies the bits and takes the bytes
 * and matches. Tables are read first, and then Run decodes symbols until the output is complete,
 * either as literals and matches or, in audio mode, as prediction errors for channels that take
 * turns byte by byte. A symbol in the stream can call for new tables at any point. Tables,
 * distances, code lengths and channel predictors live in Rar20State, so a solid member can
 * continue from the one before it.
 */
#include "archive/codec/rar/rar20_decoder.h"

#include <cstring>

namespace {

constexpr int32_t kTableBits = 9;
constexpr int32_t kBitLengthCodes = 19;
constexpr int32_t kBitLengthBits = 4;
constexpr int32_t kTableCodes = kRar20MainCodes + kRar20DistanceCodes + kRar20RepeatCodes;
constexpr int32_t kLengthMask = 15;

constexpr uint32_t kRepeatPrevious = 16;
constexpr uint32_t kShortZeros = 17;

constexpr uint32_t kLiteralEnd = 256;
constexpr uint32_t kRepeatLast = 256;
constexpr uint32_t kOldDistanceLast = 260;
constexpr uint32_t kShortDistanceFirst = 261;
constexpr uint32_t kShortDistanceLast = 268;
constexpr uint32_t kNewTables = 269;
constexpr uint32_t kLongMatchFirst = 270;
constexpr uint32_t kAudioNewTables = 256;

constexpr uint32_t kNearDistance = 256;
constexpr uint32_t kMidDistance = 8191;
constexpr uint32_t kFarDistance = 0x3FFFF;
constexpr int64_t kLookAheadBytes = 5;
constexpr uint32_t kAudioAdaptEvery = 32;
constexpr int32_t kWeightLow = -16;
constexpr int32_t kWeightHigh = 16;

// Base and extra bits per length code cover 0 to 255 without gaps: code 11 gives 14-15, code 12
// gives 16-19 and the last one 224-255.
const uint8_t kLengthBases[kRar20RepeatCodes] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,
                                                  24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLengthBits[kRar20RepeatCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint8_t kShortBases[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Ranges of distance - 1 that follow each other without gaps. Codes 4 and 5 start at 4 and 6 with
// one extra bit, codes 6 and 7 at 8 and 12 with two; from 262144 on, every code spans 65536.
struct DistanceTables {
    uint32_t bases[kRar20DistanceCodes];
    uint8_t bits[kRar20DistanceCodes];
    DistanceTables() {
        constexpr int32_t kFixed = 4;
        constexpr int32_t kPairs = 16;
        constexpr uint32_t kFarStep = 65536;
        constexpr uint8_t kFarBits = 16;
        int32_t i = 0;
        for (; i < kFixed; ++i) {
            bases[i] = static_cast<uint32_t>(i);
            bits[i] = 0;
        }
        // Each power of two from 4 and one and a half times it.
        for (int32_t k = 1; k <= kPairs; ++k) {
            bases[i] = 2u << k;
            bits[i++] = static_cast<uint8_t>(k);
            bases[i] = 3u << k;
            bits[i++] = static_cast<uint8_t>(k);
        }
        for (uint32_t base = 4u << kPairs; i < kRar20DistanceCodes; base += kFarStep) {
            bases[i] = base;
            bits[i++] = kFarBits;
        }
    }
};

const DistanceTables& Distances() {
    static const DistanceTables tables;
    return tables;
}

class Rar20Decoder {
public:
    Rar20Decoder(DecodeMachine& m, Rar20State& s) : m_(m), s_(s) {}

    bool ReadTables() {
        // Stays false until every table is built, so a failure part way leaves the state marked as
        // unusable for a following solid member.
        s_.tablesReady = false;
        s_.audioMode = m_.GetBits(1) != 0;
        // A 0 bit drops the old code lengths; otherwise the new ones are coded as differences from
        // them.
        if (m_.GetBits(1) == 0) std::memset(s_.oldLengths, 0, sizeof s_.oldLengths);
        int32_t n = kTableCodes;
        if (s_.audioMode) {
            s_.channelCount = static_cast<int32_t>(m_.GetBits(2)) + 1;
            // The channel carries over from earlier data and may lie beyond a smaller new channel
            // count.
            if (s_.currentChannel >= s_.channelCount) s_.currentChannel = 0;
            n = kRar20AudioCodes * s_.channelCount;
        }
        uint32_t bitLengths[kBitLengthCodes];
        for (uint32_t& length : bitLengths) length = m_.GetBits(kBitLengthBits);
        if (!m_.Running()) return false;
        m_.pool.Reset();
        HuffTable bitTable;
        if (!Build(bitLengths, kBitLengthCodes, &bitTable)) return false;
        if (!ReadLengths(bitTable, n)) return false;
        // The bit-length table has done its work once the lengths are read, so the final tables
        // get the whole pool.
        m_.pool.Reset();
        uint32_t lengths[kRar20TableLengths];
        // oldLengths itself stays as the base for the next set of tables; Build takes the wider
        // type.
        for (int32_t i = 0; i < n; ++i) lengths[i] = s_.oldLengths[i];
        if (s_.audioMode) {
            for (int32_t c = 0; c < s_.channelCount; ++c)
                if (!Build(lengths + c * kRar20AudioCodes, kRar20AudioCodes, &s_.audioTables[c])) return false;
        } else if (!Build(lengths, kRar20MainCodes, &s_.mainTable) ||
                   !Build(lengths + kRar20MainCodes, kRar20DistanceCodes, &s_.distanceTable) ||
                   !Build(lengths + kRar20MainCodes + kRar20DistanceCodes, kRar20RepeatCodes, &s_.repeatTable)) {
            return false;
        }
        s_.tablesReady = true;
        return true;
    }

    // Until the output is complete; then the look-ahead.
    void Run() {
        while (m_.Running() && !m_.OutputComplete()) {
            if (s_.audioMode) {
                uint32_t symbol = DecodeTableSymbol(m_, s_.audioTables[s_.currentChannel]);
                if (!m_.Running()) return;
                // New tables may switch the mode or the channel count, so the loop starts over and
                // looks at both again.
                if (symbol == kAudioNewTables) {
                    if (!ReadTables()) return;
                    continue;
                }
                m_.PutByte(DecodeAudio(symbol));
                if (++s_.currentChannel >= s_.channelCount) s_.currentChannel = 0;
                continue;
            }
            uint32_t symbol = DecodeTableSymbol(m_, s_.mainTable);
            if (!m_.Running()) return;
            if (symbol < kLiteralEnd) {
                m_.PutByte(static_cast<uint8_t>(symbol));
            } else if (symbol == kRepeatLast) {
                // The repeated distance enters the ring again, as Copy would do; lastDistance and
                // lastLength already hold the right values.
                s_.oldDistances[s_.oldDistanceIndex] = s_.lastDistance;
                s_.oldDistanceIndex = (s_.oldDistanceIndex + 1) & 3;
                m_.CopyMatch(s_.lastDistance, s_.lastLength);
            } else if (symbol <= kOldDistanceLast) {
                OldDistanceMatch(symbol);
            } else if (symbol <= kShortDistanceLast) {
                uint32_t k = symbol - kShortDistanceFirst;
                // Two-byte matches with the distance in the symbol: 261 reaches 1-4, 263 reaches
                // 9-16 and 268 reaches 193-256.
                Copy(kShortBases[k] + 1u + m_.GetBits(kShortBits[k]), 2);
            } else if (symbol == kNewTables) {
                if (!ReadTables()) return;
            } else {
                LongMatch(symbol - kLongMatchFirst);
            }
        }
    }

    // A new-tables code right behind the output brings the next solid
    // member's tables; anything else there is left alone.
    void LookAhead(int64_t packedSize) {
        // Too few packed bytes left means there is nothing to look for. A failure in the tables
        // read below does not spoil this member, whose output is complete; it shows in tablesReady
        // when the next solid member starts.
        if (!m_.Running() || packedSize - m_.PackedConsumed() < kLookAheadBytes) return;
        if (s_.audioMode) {
            if (DecodeTableSymbol(m_, s_.audioTables[s_.currentChannel]) == kAudioNewTables && m_.Running())
                ReadTables();
        } else if (DecodeTableSymbol(m_, s_.mainTable) == kNewTables && m_.Running()) {
            ReadTables();
        }
    }

private:
    bool Build(const uint32_t* lengths, int32_t n, HuffTable* out) {
        HuffBuildRequest request{};
        request.lengths = lengths;
        request.n = n;
        request.s = n;
        request.tableBits = kTableBits;
        request.allowIncomplete = true;
        request.msbFirst = true;
        // The builder reports success as kCodecRunning; any other result ends the decoding as
        // damaged data.
        if (BuildHuffmanTable(m_.pool, request, out) != kCodecRunning) {
            m_.End(kCodecDamaged);
            return false;
        }
        return true;
    }

    // Updates oldLengths in place: entries before i are already new, those from i on still belong
    // to the previous tables.
    bool ReadLengths(const HuffTable& bitTable, int32_t n) {
        int32_t i = 0;
        while (i < n && m_.Running()) {
            uint32_t code = DecodeTableSymbol(m_, bitTable);
            if (!m_.Running()) return false;
            if (code < kRepeatPrevious) {
                // The sum wraps at 16, so a length can also go down: old length 14 with code 3
                // gives 1.
                s_.oldLengths[i] = static_cast<uint8_t>((s_.oldLengths[i] + code) & kLengthMask);
                ++i;
                continue;
            }
            int32_t count;
            uint8_t value = 0;
            if (code == kRepeatPrevious) {
                // Nothing precedes the first length: damaged data.
                if (i == 0) {
                    m_.End(kCodecDamaged);
                    return false;
                }
                count = static_cast<int32_t>(m_.GetBits(2)) + 3;
                // This is the new length just stored, not a difference; runs of 3-6 repeat it as
                // it stands.
                value = s_.oldLengths[i - 1];
            } else if (code == kShortZeros) {
                count = static_cast<int32_t>(m_.GetBits(3)) + 3;
            } else {
                count = static_cast<int32_t>(m_.GetBits(7)) + 11;
            }
            // A run that would pass the end is cut at n, which keeps the write inside the lengths
            // being read.
            for (; count > 0 && i < n; --count) s_.oldLengths[i++] = value;
        }
        return m_.Running();
    }

    void Copy(uint32_t distance, uint32_t length) {
        s_.oldDistances[s_.oldDistanceIndex] = distance;
        s_.oldDistanceIndex = (s_.oldDistanceIndex + 1) & 3;
        s_.lastDistance = distance;
        s_.lastLength = length;
        m_.CopyMatch(distance, length);
    }

    // On a bad code this ends the machine and returns 0, so callers must test Running() before
    // they use the length.
    uint32_t ReadLength(uint32_t code) {
        if (code >= static_cast<uint32_t>(kRar20RepeatCodes)) {
            m_.End(kCodecDamaged);
            return 0;
        }
        return kLengthBases[code] + m_.GetBits(kLengthBits[code]);
    }

    void OldDistanceMatch(uint32_t symbol) {
        // The index names the next slot to write, so symbol 257 takes the newest distance and 260
        // the oldest. The unsigned difference may wrap; the mask still picks the right slot.
        uint32_t distance = s_.oldDistances[(s_.oldDistanceIndex - (symbol - kRepeatLast)) & 3];
        uint32_t code = DecodeTableSymbol(m_, s_.repeatTable);
        uint32_t length = ReadLength(code) + 2;
        // Longer distances imply longer matches. Length code 5 gives 7 bytes at distance 200, 8 at
        // 300 and 9 at 9000.
        if (distance > kNearDistance) ++length;
        if (distance > kMidDistance) ++length;
        if (distance > kFarDistance) ++length;
        if (m_.Running()) Copy(distance, length);
    }

    void LongMatch(uint32_t lengthCode) {
        // The length and its extra bits come before the distance code in the stream, so this order
        // must stay. The shortest match here is 3 bytes.
        uint32_t length = ReadLength(lengthCode) + 3;
        uint32_t code = DecodeTableSymbol(m_, s_.distanceTable);
        if (!m_.Running()) return;
        if (code >= static_cast<uint32_t>(kRar20DistanceCodes)) {
            m_.End(kCodecDamaged);
            return;
        }
        const DistanceTables& d = Distances();
        // Distance code 7 has base 12 and two extra bits, which gives distances 13 to 16.
        uint32_t distance = d.bases[code] + 1 + m_.GetBits(d.bits[code]);
        if (distance > kMidDistance) ++length;
        if (distance > kFarDistance) ++length;
        if (m_.Running()) Copy(distance, length);
    }

    uint8_t DecodeAudio(uint32_t symbol) {
        Rar20AudioChannel& v = s_.channels[s_.currentChannel];
        ++v.byteCount;
        // The history shifts from the oldest end. deltas[0] is the last change of the channel and
        // deltas[1] the change of that change, so deltas[1] must be taken before deltas[0] is
        // overwritten.
        v.deltas[3] = v.deltas[2];
        v.deltas[2] = v.deltas[1];
        v.deltas[1] = v.lastDelta - v.deltas[0];
        v.deltas[0] = v.lastDelta;
        // Unsigned arithmetic: the bits kept are those of the signed sum.
        uint32_t sum = 8u * v.lastChar;
        for (int32_t k = 0; k < 4; ++k) sum += static_cast<uint32_t>(v.weights[k]) * static_cast<uint32_t>(v.deltas[k]);
        sum += static_cast<uint32_t>(v.weights[4]) * static_cast<uint32_t>(s_.channelDelta);
        // The weighted sum is in eighths, hence the shift. The symbol is how far the prediction
        // lies above the real byte, modulo 256.
        const uint32_t predicted = (sum >> 3) & 0xFF;
        const uint32_t byte = (predicted - symbol) & 0xFF;
        const int32_t d = static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(symbol))) * 8;
        const int32_t terms[5] = {v.deltas[0], v.deltas[1], v.deltas[2], v.deltas[3], s_.channelDelta};
        // errors[0] scores the weights as they are. Each later pair scores one term: the odd entry
        // is small when the error resembles the term, the even one when it resembles its negative.
        v.errors[0] += static_cast<uint32_t>(d < 0 ? -d : d);
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t minus = d - terms[k];
            const int32_t plus = d + terms[k];
            v.errors[1 + 2 * k] += static_cast<uint32_t>(minus < 0 ? -minus : minus);
            v.errors[2 + 2 * k] += static_cast<uint32_t>(plus < 0 ? -plus : plus);
        }
        // The change wraps to a signed byte: from 250 to 4 counts as +10. channelDelta hands it to
        // the next byte decoded, which belongs to the next channel when there are several.
        v.lastDelta = static_cast<int8_t>(static_cast<uint8_t>(byte - v.lastChar));
        s_.channelDelta = v.lastDelta;
        v.lastChar = byte;
        if (v.byteCount % kAudioAdaptEvery == 0) Adapt(v);
        return static_cast<uint8_t>(byte);
    }

    // The weight whose error sum was smallest moves one step toward it.
    static void Adapt(Rar20AudioChannel& v) {
        int32_t best = 0;
        for (int32_t k = 1; k < 11; ++k)
            if (v.errors[k] < v.errors[best]) best = k;
        std::memset(v.errors, 0, sizeof v.errors);
        // Entry 0 won, so no single step would have done better and the weights stay. Ties go to
        // the lower index.
        if (best == 0) return;
        // Entries 3 and 4 both belong to weight 1. An odd winner means the prediction overshot in
        // the direction of the term, so the weight falls; an even one raises it.
        int32_t& weight = v.weights[(best - 1) / 2];
        if (best & 1) {
            if (weight >= kWeightLow) --weight;
        } else if (weight < kWeightHigh) {
            ++weight;
        }
    }

    DecodeMachine& m_;
    Rar20State& s_;
};

} // namespace

// The tables keep their old contents, but clearing tablesReady stops a solid member from starting
// on them.
void Rar20State::Reset() {
    tablesReady = false;
    audioMode = false;
    channelCount = 1;
    currentChannel = 0;
    channelDelta = 0;
    std::memset(channels, 0, sizeof channels);
    std::memset(oldDistances, 0, sizeof oldDistances);
    oldDistanceIndex = 0;
    lastDistance = 0;
    lastLength = 0;
    std::memset(oldLengths, 0, sizeof oldLengths);
}

// Reset is not called here: unless the caller does so, distances, channel predictors and old
// lengths carry over even into a member that is not solid.
int32_t DecodeRar20(DecodeMachine& m, Rar20State& state, bool solid, int64_t packedSize, int64_t size,
                    int32_t start, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, false, false, start, sink);
    if (!m.Running()) return m.Result();
    Rar20Decoder decoder(m, state);
    if (!solid) {
        // An empty member may come without any packed data.
        if (!decoder.ReadTables()) return m.OutputComplete() ? kCodecComplete : m.Result();
    } else if (!state.tablesReady && !m.OutputComplete()) {
        // A solid member goes on with the tables left before it.
        m.End(kCodecDamaged);
        return m.Result();
    }
    decoder.Run();
    if (!m.OutputComplete()) return m.Result();
    decoder.LookAhead(packedSize);
    return kCodecComplete;
}
