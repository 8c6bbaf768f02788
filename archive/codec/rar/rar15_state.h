#pragma once
#include <cstdint>
// The adaptive state of RAR 1.5 packed data, one unit for the decoder and
// the compressor so that both sides move in step: the averages that pick
// codes, the weights that give flag bits their meaning, the distance ring,
// and the self-reordering character sets (literals, long-match distance
// high parts, flag bytes, short-match distances) that move used entries
// toward the front.
//
// The compressor also keeps inverse maps (value to place) of the sets; every
// move here updates them, so the decoder simply ignores them.

constexpr uint32_t kRar15InitialLiteralAverage = 0x3500;
constexpr uint32_t kRar15InitialWeight = 128;
constexpr uint32_t kRar15NearDistanceLimit = 0x2001;
constexpr uint32_t kRar15FarDistanceLimit = 0x7F00;
constexpr uint32_t kRar15WeightStep = 16;
constexpr uint32_t kRar15WeightCeiling = 255;
constexpr uint32_t kRar15WeightRestart = 0x90;
// A set is rebalanced before an entry whose counter has reached this moves
// (literals early, so that the byte statistics stay young).
constexpr uint32_t kRar15LiteralRebalanceAt = 0xA1;
constexpr uint32_t kRar15RebalanceAt = 0xFF;
// Short matches reach 256 bytes back; long matches of the flag-coded kind
// 0x7FFF, those behind the short-code switch 0xFFFF.
constexpr uint32_t kRar15ShortMatchReach = 256;
constexpr uint32_t kRar15SwitchDistance = 0x8000;
constexpr int32_t kRar15StreamRunStart = 16;
// Short-code symbols beyond the plain short matches (0-8): repeat the last
// match, one of the four last distances (10-13; 10 with length code 255
// toggles the short-code switch), and a far match.
constexpr int32_t kRar15ShortRepeat = 9;
constexpr int32_t kRar15ShortRingFirst = 10;
constexpr int32_t kRar15ShortRingLast = 13;
constexpr int32_t kRar15ShortFar = 14;
constexpr int32_t kRar15SwitchLengthCode = 255;
// Raw bits behind the codes: a stream-mode match's distance low part, a
// long match's, a far match's.
constexpr int32_t kRar15StreamDistanceBits = 5;
constexpr int32_t kRar15LowDistanceBits = 7;
constexpr int32_t kRar15FarDistanceBits = 15;

// One self-reordering set: entries hold a value in the high byte and a
// usage counter in the low byte; places[counter] is the place an entry with
// that counter moves to next. inverse[value] is the value's place.
struct Rar15CharSet {
    uint16_t entries[256];
    uint8_t places[256];
    uint8_t inverse[256];

    void Fill(bool descending);
    void Rebalance();
    // Moves the entry at place as one use of it; rebalances first when its
    // counter has reached rebalanceAt. Returns the entry as it was before
    // the move (after the rebalance).
    uint16_t Use(int32_t place, uint32_t rebalanceAt);
};

struct Rar15State {
    uint32_t literalAverage;
    uint32_t distancePlaceAverage;
    uint32_t shortLengthAverage;
    uint32_t longLengthAverage;
    uint32_t lengthTrend;
    uint32_t literalRun;
    uint32_t streamMode;
    int32_t flagCount;
    uint32_t flagByte;
    uint32_t repeatCount;
    uint32_t literalWeight;
    uint32_t matchWeight;
    uint32_t distanceLimit;
    uint32_t shortCodeSwitch;
    uint32_t lastDistance;
    uint32_t lastLength;
    uint32_t oldDistances[4];
    uint32_t oldDistanceIndex;

    Rar15CharSet literals;
    Rar15CharSet longDistances;
    Rar15CharSet flags;
    uint8_t shortDistances[256]; // distance - 1, in recency order
    uint8_t shortInverse[256];

    // Everything to its start values (a new stream).
    void ResetFull();
    // Only what each member of a solid stream starts afresh.
    void ResetMember();

    void PutDistance(uint32_t distance);
    // One literal's bookkeeping: the literal average by its place, the
    // weights, the move of its set entry. Returns the literal byte.
    uint8_t TakeLiteral(int32_t place);
    // The weights after a long match.
    void CountLongMatch();
    // The short-distance entry at place moves one step toward the front.
    void PromoteShortDistance(int32_t place);
    // The length and trend bookkeeping of a long match of length code
    // `code` at distance: returns the full match length (the limit as it
    // was before) and updates the trend and the limit. oldAverage is the
    // long-length average before this match.
    uint32_t FinishLongMatch(uint32_t code, uint32_t distance, uint32_t oldAverage);
    // The length average after one length code.
    void CountLongLength(uint32_t code);
    void CountDistancePlace(int32_t place);
    void CountShortLength(uint32_t symbol);
};

// The code tables chosen by the averages.
int32_t Rar15LiteralPlaceCode(uint32_t literalAverage);
int32_t Rar15DistancePlaceCode(uint32_t distancePlaceAverage);
int32_t Rar15ShortCode(const Rar15State& state);
// The long length code by the average, or -1 for the unary/16-bit form.
int32_t Rar15LongLengthCode(uint32_t longLengthAverage);
