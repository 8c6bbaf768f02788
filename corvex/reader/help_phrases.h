#pragma once
// The phrase tables of a help file and the expansion of phrase-compressed
// topic text. |Phrases (HC30, HC31) holds 16-bit offsets and the phrase
// text; |PhrIndex (HCRTF) holds the phrase lengths as a bit stream and
// |PhrImage their text. Offsets must increase and lie inside the text,
// counts must fit the files that state them, and expansion never writes
// past its output capacity.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

// The largest text part of one record after expansion.
constexpr uint32_t kExpandCapacity = 65280;

struct PhraseTables {
    bool indexed = false;  // from |PhrIndex
    uint32_t count = 0;
    HelpTable<uint32_t> offsets;  // count + 1 offsets into text
    HelpBytes text;
};

// Loads |Phrases, or else |PhrIndex with |PhrImage; no table when neither
// exists.
HelpStatus LoadPhrases(ConverterContext* context);
void FreePhrases(ConverterContext* context);
bool HasPhrases(const ConverterContext* context);

// Phrase `number`: false when there is no such phrase.
bool GetPhrase(const ConverterContext* context, uint32_t number, const uint8_t** text, uint32_t* length);

// Expands `length` stored bytes into `out` (capacity bytes, the last of
// which always takes the terminating NUL); *produced gets the length before
// the NUL. `indexed` selects the method of |PhrIndex. A phrase number past
// the table or a copy past the stored text is damage; output beyond the
// capacity is cut with a warning.
HelpStatus ExpandText(ConverterContext* context, const uint8_t* stored, uint32_t length, uint8_t* out,
                      uint32_t capacity, uint32_t* produced, bool indexed);

// The phrase lengths of a |PhrIndex bit stream (`bitCount` B): each is 1,
// plus 2^B for every 1 bit before a 0 bit, plus the next B bits, least
// significant bit first. False when the stream ends early.
bool DecodePhraseLengths(const uint8_t* bits, uint32_t bytes, unsigned bitCount, uint32_t count, uint32_t* lengths);
