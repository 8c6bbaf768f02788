/*
 * Decodes RAR 1.5 members one item at a time: a literal, a near or far match, or a change of mode.
 * DecodeRar15 sets up the bit reader and the output, and the decoder then loops until the machine
 * stops running. Code tables are chosen from averages, weights and counters in the caller's
 * Rar15State, which items update as they are decoded. Reads and updates must therefore keep the
 * encoder's order, or later codes are looked up in the wrong table.
 */
#include "archive/codec/rar/rar15_decoder.h"

#include "archive/codec/rar/rar15_tables.h"

namespace {

constexpr uint32_t kStreamSymbolBoundary = 0x1000;
constexpr int32_t kHighPlaceSymbol = 256;
constexpr uint32_t kRepeatBit = 0x8000;
constexpr uint32_t kSwitchLength = kRar15SwitchLengthCode + 2;
constexpr uint32_t kPeek16Below = 0x100;
constexpr int32_t kRar15TailBits = 16;

class Rar15Decoder {
public:
    Rar15Decoder(DecodeMachine& m, Rar15State& s) : m_(m), s_(s), tables_(Rar15Tables()) {}

    void Run() {
        ReadFlags();
        // NextFlag decrements before it tests, so 8 here gives eight flags; its own refill sets 7
        // because that call already uses one.
        s_.flagCount = 8;
        while (m_.Running()) {
            if (s_.streamMode) {
                Literal();
            } else if (NextFlag()) {
                // The one-bit flag goes to the heavier kind, literals on a tie, and "01" to the
                // other. The encoder makes the same comparison.
                if (s_.matchWeight > s_.literalWeight)
                    LongMatch();
                else
                    Literal();
            } else if (NextFlag()) {
                if (s_.matchWeight > s_.literalWeight)
                    Literal();
                else
                    LongMatch();
            } else {
                ShortMatch();
            }
        }
    }

private:
    int32_t ReadCode(int32_t which) {
        const Rar15CodeTable& code = tables_[which];
        int32_t symbol = Rar15LookupSymbol(code, m_.PeekBits(16));
        m_.SkipBits(code.lengths[symbol]);
        return symbol;
    }

    bool NextFlag() {
        // At 0 the next flag byte is still unread. Literal relies on this to see that all eight
        // flags are used.
        if (--s_.flagCount < 0) {
            ReadFlags();
            s_.flagCount = 7;
        }
        bool bit = (s_.flagByte & 0x80) != 0;
        s_.flagByte = (s_.flagByte << 1) & 0xFF;
        return bit;
    }

    void ReadFlags() {
        int32_t place = ReadCode(kRar15Place2);
        s_.flagByte = s_.flags.Use(place, kRar15RebalanceAt) >> 8;
    }

    // Enters the distance in the ring as well as in the last match. Repeats and far matches call
    // CopyMatch directly, so they leave the ring alone.
    void Copy(uint32_t distance, uint32_t length) {
        s_.PutDistance(distance);
        s_.lastDistance = distance;
        s_.lastLength = length;
        m_.CopyMatch(distance, length);
    }

    void Literal() {
        const Rar15CodeTable& code = tables_[Rar15LiteralPlaceCode(s_.literalAverage)];
        uint32_t peek = m_.PeekBits(16);
        int32_t symbol = Rar15LookupSymbol(code, peek);
        // The lookup holds a 257th symbol as 0: its code is all ones where
        // symbol 0's is all zeros.
        if (s_.streamMode && symbol == 0 && peek >= kStreamSymbolBoundary) symbol = kHighPlaceSymbol;
        m_.SkipBits(code.lengths[symbol]);
        int32_t place = symbol;
        if (!s_.streamMode) {
            // Stream mode starts only with no flag bits left over, since its literals take none;
            // the first flag after it loads a new byte.
            if (s_.literalRun >= kRar15StreamRunStart && s_.flagCount == 0) s_.streamMode = 1;
            ++s_.literalRun;
        } else if (symbol > 0) {
            // Symbol 0 is the escape here, so places move up by one: symbol 256 means place 255.
            place = symbol - 1;
        } else {
            StreamEscape();
            return;
        }
        uint8_t byte = s_.TakeLiteral(place);
        if (m_.Running()) m_.PutByte(byte);
    }

    // Place 0 in stream mode: a 1 bit leaves stream mode, a 0 bit brings a
    // short near match that leaves no trace in the state.
    void StreamEscape() {
        if (m_.GetBits(1)) {
            s_.literalRun = 0;
            s_.streamMode = 0;
            return;
        }
        uint32_t length = 3 + m_.GetBits(1);
        uint32_t distance = static_cast<uint32_t>(ReadCode(kRar15Place2)) << kRar15StreamDistanceBits;
        distance |= m_.GetBits(kRar15StreamDistanceBits);
        m_.CopyMatch(distance, length);
    }

    void ShortMatch() {
        s_.literalRun = 0;
        uint32_t peek = m_.PeekBits(16);
        if (s_.repeatCount == 2) {
            m_.SkipBits(1);
            if (peek >= kRepeatBit) {
                m_.CopyMatch(s_.lastDistance, s_.lastLength);
                return;
            }
            // peek was taken before the skip, so the repeat bit is shifted out to line the short
            // code up with the top.
            peek = (peek << 1) & 0xFFFF;
            s_.repeatCount = 0;
        }
        const Rar15CodeTable& code = tables_[Rar15ShortCode(s_)];
        int32_t symbol = Rar15LookupSymbol(code, peek);
        m_.SkipBits(code.lengths[symbol]);
        if (symbol == kRar15ShortRepeat) {
            ++s_.repeatCount;
            m_.CopyMatch(s_.lastDistance, s_.lastLength);
            return;
        }
        s_.repeatCount = 0;
        if (symbol == kRar15ShortFar) {
            uint32_t length = static_cast<uint32_t>(ReadCode(kRar15LengthB)) + 5;
            // The stream holds only the low bits; the OR restores the high bit that far distances
            // share.
            uint32_t distance = m_.GetBits(kRar15FarDistanceBits) | kRar15SwitchDistance;
            s_.lastLength = length;
            s_.lastDistance = distance;
            m_.CopyMatch(distance, length);
            return;
        }
        if (symbol >= kRar15ShortRingFirst && symbol <= kRar15ShortRingLast) {
            // Symbols count 1 to 4 steps back, wrapped by the mask: index 1 and step 3 give slot
            // 2.
            uint32_t distance = s_.oldDistances[(s_.oldDistanceIndex - (symbol - kRar15ShortRepeat)) & 3];
            uint32_t length = static_cast<uint32_t>(ReadCode(kRar15LengthA)) + 2;
            // This pair is a toggle, not a match. It is tested before the distance lengthens the
            // match, and copies nothing.
            if (length == kSwitchLength && symbol == kRar15ShortRingFirst) {
                s_.shortCodeSwitch ^= 1;
                return;
            }
            if (distance > kRar15ShortMatchReach) ++length;
            if (distance >= s_.distanceLimit) ++length;
            Copy(distance, length);
            return;
        }
        s_.CountShortLength(static_cast<uint32_t>(symbol));
        int32_t place = ReadCode(kRar15Place2);
        uint32_t distance = s_.shortDistances[place] + 1u;
        // Read the distance before promoting its place, because promotion reorders the table.
        s_.PromoteShortDistance(place);
        Copy(distance, static_cast<uint32_t>(symbol) + 2);
    }

    uint32_t LongLengthCode() {
        int32_t table = Rar15LongLengthCode(s_.longLengthAverage);
        if (table >= 0) return static_cast<uint32_t>(ReadCode(table));
        uint32_t peek = m_.PeekBits(16);
        // Eight leading zeros mark a plain 16-bit value: 0x0012 gives 18. Otherwise the zeros
        // before the first 1 are the code, so 0001 gives 3 and takes four bits.
        if (peek < kPeek16Below) {
            m_.SkipBits(16);
            return peek;
        }
        const Rar15CodeTable& unary = tables_[kRar15Unary];
        int32_t zeros = Rar15LookupSymbol(unary, peek);
        m_.SkipBits(unary.lengths[zeros]);
        return static_cast<uint32_t>(zeros);
    }

    void LongMatch() {
        s_.CountLongMatch();
        // Saved before CountLongLength changes it, as FinishLongMatch needs the earlier average.
        const uint32_t oldAverage = s_.longLengthAverage;
        uint32_t code = LongLengthCode();
        s_.CountLongLength(code);
        int32_t place = ReadCode(Rar15DistancePlaceCode(s_.distancePlaceAverage));
        s_.CountDistancePlace(place);
        uint32_t entry = s_.longDistances.Use(place, kRar15RebalanceAt);
        // The entry's high byte lands in bits 7 to 14: entry 0x1234 gives 0x0900, and low bits of
        // 5 make 0x0905.
        uint32_t distance = (((entry + 1) >> 1) & 0x7F80) | m_.GetBits(kRar15LowDistanceBits);
        uint32_t length = s_.FinishLongMatch(code, distance, oldAverage);
        Copy(distance, length);
    }

    DecodeMachine& m_;
    Rar15State& s_;
    const Rar15CodeTable* tables_;
};

} // namespace

int32_t DecodeRar15(DecodeMachine& m, Rar15State& state, int64_t size, int32_t start, DecodedSink* sink) {
    m.UseMsbFirst();
    // The stream may end with up to 15 bits behind its last code: the
    // byte's padding and the look-ahead byte an encoder adds.
    m.BeginOutputChecked(size, true, true, start, sink, kRar15TailBits);
    Rar15Decoder decoder(m, state);
    // Run reads a flag byte before its first Running test, so it must not start on a stopped
    // machine.
    if (m.Running()) decoder.Run();
    return m.Result();
}
