#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// The RAR 2.0 decoder: LZ77 over a dictionary of up to 1 MB with Huffman
// codes sent per block as changes to the previous block's lengths, or a
// multimedia mode that predicts each byte of up to four interleaved
// channels. The tables live in the machine's pool between members, so a
// solid member goes on with the tables the previous one left.

constexpr int32_t kRar20MainCodes = 298;
constexpr int32_t kRar20DistanceCodes = 48;
constexpr int32_t kRar20RepeatCodes = 28;
constexpr int32_t kRar20AudioCodes = 257;
constexpr int32_t kRar20MaxChannels = 4;
constexpr int32_t kRar20TableLengths = kRar20MaxChannels * kRar20AudioCodes;

struct Rar20AudioChannel {
    int32_t weights[5]; // K1-K5
    int32_t deltas[4];  // D1-D4
    int32_t lastDelta;
    uint32_t errors[11]; // Dif0-Dif10
    uint32_t byteCount;
    uint32_t lastChar;
};

struct Rar20State {
    bool tablesReady;
    bool audioMode;
    int32_t channelCount;
    int32_t currentChannel;
    int32_t channelDelta;
    Rar20AudioChannel channels[kRar20MaxChannels];
    uint32_t oldDistances[4];
    uint32_t oldDistanceIndex;
    uint32_t lastDistance;
    uint32_t lastLength;
    uint8_t oldLengths[kRar20TableLengths];
    HuffTable mainTable;
    HuffTable distanceTable;
    HuffTable repeatTable;
    HuffTable audioTables[kRar20MaxChannels];

    // A new stream: no tables, no distances, quiet predictors.
    void Reset();
};

// Decodes a member of `size` bytes from the machine's input (BeginInput
// with packedSize done; switched to MSB-first here) into the window from
// position start.
// solid: go on with the tables and state of the previous member (the caller
// has otherwise reset the state). After the output is complete, a new-tables
// code that follows is read with its tables for the next solid member.
// Returns kCodecComplete, kCodecDamaged or kCodecWriteFailed.
int32_t DecodeRar20(DecodeMachine& m, Rar20State& state, bool solid, int64_t packedSize, int64_t size,
                    int32_t start, DecodedSink* sink);
