/*
 * Keeps the adaptive model of RAR 1.5 data: running averages, two competing weights, a ring of
 * four distances and sets that reorder themselves with use. ResetFull gives the start values;
 * after that, small methods each record one event, such as a literal, a long match or a length
 * code. The free functions at the end turn the averages into a choice of code table. Two sides
 * stay in step only by making the same calls with the same values in the same order.
 */
#include "archive/codec/rar/rar15_state.h"

#include <cstring>

#include "archive/codec/rar/rar15_tables.h"

namespace {

constexpr int32_t kRebalanceGroup = 32;
constexpr int32_t kRebalanceLevels = 7;

// A running average that forgets by 2^-shift each step.
uint32_t Average(uint32_t average, uint32_t value, int32_t shift) {
    // With a steady value the result settles near value * (2^shift - 1). From 0x3500, value 0 and
    // shift 8 give 13568 - 53 = 13515.
    uint32_t sum = average + value;
    return sum - (sum >> shift);
}

} // namespace

void Rar15CharSet::Fill(bool descending) {
    for (int32_t i = 0; i < 256; ++i) {
        // Descending order still starts with 0: place 1 holds 255 and place 255 holds 1.
        const int32_t value = descending ? (256 - i) & 0xFF : i;
        entries[i] = static_cast<uint16_t>(value << 8);
        inverse[value] = static_cast<uint8_t>(i);
    }
    std::memset(places, 0, sizeof places);
}

// Counters become 7 for places 0-31 down to 0 for places 224-255. Values stay where they are, so
// inverse needs no change.
void Rar15CharSet::Rebalance() {
    for (int32_t i = 0; i < 256; ++i)
        entries[i] = static_cast<uint16_t>((entries[i] & 0xFF00) | (kRebalanceLevels - i / kRebalanceGroup));
    std::memset(places, 0, sizeof places);
    for (int32_t i = 0; i < kRebalanceLevels; ++i) places[i] = static_cast<uint8_t>((kRebalanceLevels - i) * kRebalanceGroup);
}

uint16_t Rar15CharSet::Use(int32_t place, uint32_t rebalanceAt) {
    place &= 0xFF;
    if ((entries[place] & 0xFFu) >= rebalanceAt) Rebalance();
    const uint16_t v = entries[place];
    // Entries stay sorted by falling counter, and places[c] is where the group with counter c
    // begins. Swapping the used entry with the first of its group and advancing that border keeps
    // the order. After Fill(false), Use(5) puts value 5 with counter 1 at place 0 and value 0 at
    // place 5.
    const int32_t newPlace = places[v & 0xFF]++;
    const uint16_t moved = entries[newPlace];
    entries[place] = moved;
    // Written after entries[place], so the raised counter survives when both places are the same.
    entries[newPlace] = static_cast<uint16_t>(v + 1);
    inverse[moved >> 8] = static_cast<uint8_t>(place);
    inverse[v >> 8] = static_cast<uint8_t>(newPlace);
    return v;
}

void Rar15State::ResetFull() {
    literalAverage = kRar15InitialLiteralAverage;
    distancePlaceAverage = 0;
    shortLengthAverage = 0;
    longLengthAverage = 0;
    lengthTrend = 0;
    literalRun = 0;
    literalWeight = kRar15InitialWeight;
    matchWeight = kRar15InitialWeight;
    distanceLimit = kRar15NearDistanceLimit;
    shortCodeSwitch = 0;
    lastDistance = 0;
    lastLength = 0;
    std::memset(oldDistances, 0, sizeof oldDistances);
    oldDistanceIndex = 0;
    literals.Fill(false);
    longDistances.Fill(false);
    flags.Fill(true);
    for (int32_t i = 0; i < 256; ++i) {
        shortDistances[i] = static_cast<uint8_t>(i);
        shortInverse[i] = static_cast<uint8_t>(i);
    }
    // Unlike the other two sets, this one starts with graded counters.
    longDistances.Rebalance();
    ResetMember();
}

void Rar15State::ResetMember() {
    flagCount = 0;
    flagByte = 0;
    streamMode = 0;
    repeatCount = 0;
}

void Rar15State::PutDistance(uint32_t distance) {
    // The index names the slot to write next, so the newest distance is one behind it.
    oldDistances[oldDistanceIndex] = distance;
    oldDistanceIndex = (oldDistanceIndex + 1) & 3;
}

uint8_t Rar15State::TakeLiteral(int32_t place) {
    literalAverage = Average(literalAverage, static_cast<uint32_t>(place), 8);
    literalWeight += kRar15WeightStep;
    // From 128, eight steps of 16 reach 256 and trigger the restart at 0x90; from there it takes
    // seven.
    if (literalWeight > kRar15WeightCeiling) {
        literalWeight = kRar15WeightRestart;
        matchWeight >>= 1;
    }
    return static_cast<uint8_t>(literals.Use(place, kRar15LiteralRebalanceAt) >> 8);
}

void Rar15State::CountLongMatch() {
    literalRun = 0;
    matchWeight += kRar15WeightStep;
    if (matchWeight > kRar15WeightCeiling) {
        matchWeight = kRar15WeightRestart;
        literalWeight >>= 1;
    }
}

void Rar15State::PromoteShortDistance(int32_t place) {
    place &= 0xFF;
    if (place == 0) return;
    const uint8_t a = shortDistances[place - 1];
    const uint8_t b = shortDistances[place];
    shortDistances[place - 1] = b;
    shortDistances[place] = a;
    shortInverse[b] = static_cast<uint8_t>(place - 1);
    shortInverse[a] = static_cast<uint8_t>(place);
}

void Rar15State::CountLongLength(uint32_t code) {
    longLengthAverage = Average(longLengthAverage, code, 5);
}

void Rar15State::CountDistancePlace(int32_t place) {
    distancePlaceAverage = Average(distancePlaceAverage, static_cast<uint32_t>(place), 8);
}

void Rar15State::CountShortLength(uint32_t symbol) {
    shortLengthAverage = Average(shortLengthAverage, symbol, 4);
}

uint32_t Rar15State::FinishLongMatch(uint32_t code, uint32_t distance, uint32_t oldAverage) {
    constexpr uint32_t kTrendHigh = 0xB0;
    constexpr uint32_t kLiteralAverageHigh = 0x29FF;
    constexpr uint32_t kShortLengthAverage = 64;
    constexpr uint32_t kExtraNear = 8;
    const uint32_t oldTrend = lengthTrend;
    // The trend stops rising at 255, since 256 - (256 >> 8) is 255 again.
    if (code == 0 && distance <= distanceLimit) {
        lengthTrend = Average(lengthTrend, 1, 8);
    } else if (code != 1 && code != 4) {
        if (lengthTrend > 0) --lengthTrend;
    }
    uint32_t length = code + 3;
    // Uses the limit from before this match. Under the near limit, code 0 gives 11 bytes at
    // distance 100 and 4 at distance 0x2001.
    if (distance >= distanceLimit) ++length;
    if (distance <= kRar15ShortMatchReach) length += kExtraNear;
    if (oldTrend > kTrendHigh || (literalAverage > kLiteralAverageHigh && oldAverage < kShortLengthAverage))
        distanceLimit = kRar15FarDistanceLimit;
    else
        distanceLimit = kRar15NearDistanceLimit;
    return length;
}

int32_t Rar15LiteralPlaceCode(uint32_t literalAverage) {
    if (literalAverage > 0x75FF) return kRar15Place4;
    if (literalAverage > 0x5DFF) return kRar15Place3;
    if (literalAverage > 0x35FF) return kRar15Place2;
    if (literalAverage > 0x0DFF) return kRar15Place1;
    return kRar15Place0;
}

int32_t Rar15DistancePlaceCode(uint32_t distancePlaceAverage) {
    if (distancePlaceAverage > 0x28FF) return kRar15Place2;
    if (distancePlaceAverage > 0x06FF) return kRar15Place1;
    return kRar15Place0;
}

int32_t Rar15ShortCode(const Rar15State& state) {
    constexpr uint32_t kShortAverageSplit = 37;
    if (state.shortLengthAverage < kShortAverageSplit) return state.shortCodeSwitch ? kRar15ShortA1 : kRar15ShortA0;
    return state.shortCodeSwitch ? kRar15ShortB1 : kRar15ShortB0;
}

int32_t Rar15LongLengthCode(uint32_t longLengthAverage) {
    if (longLengthAverage >= 122) return kRar15LengthB;
    if (longLengthAverage >= 64) return kRar15LengthA;
    return -1;
}
