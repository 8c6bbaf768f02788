#pragma once
#include <cstdint>
// The byte layout of a gzip member, without Windows, shared by the archive
// class and the fuzzer: the header (fixed part, then the extra field, the
// stored name, the comment and the header CRC as the flags announce them)
// and the 8-byte trailer behind the deflate data. The parser checks every
// length against the bytes it was given and never reads beyond them.

constexpr uint8_t kGzipId1 = 0x1F;
constexpr uint8_t kGzipId2 = 0x8B;
// The second identification byte of the early format, still read.
constexpr uint8_t kGzipId2Old = 0x9E;
constexpr uint8_t kGzipMethodDeflate = 8;

constexpr uint8_t kGzipFlagText = 0x01;
constexpr uint8_t kGzipFlagHeaderCrc = 0x02;
constexpr uint8_t kGzipFlagExtra = 0x04;
constexpr uint8_t kGzipFlagName = 0x08;
constexpr uint8_t kGzipFlagComment = 0x10;
// The program's own encrypted member: a 12-byte traditional encryption
// header leads the packed data. gzip itself refuses such a member.
constexpr uint8_t kGzipFlagEncrypted = 0x20;
// Bits no writer may set; gzip refuses a member with any of them.
constexpr uint8_t kGzipFlagsReserved = 0xC0;

constexpr int32_t kGzipFixedHeaderSize = 10;
constexpr int32_t kGzipHeaderCrcSize = 2;
constexpr int32_t kGzipTrailerSize = 8;
// The bytes a header may take: an extra field of 65,535 bytes, and a name
// and comment that fit with it.
constexpr int32_t kGzipMaxHeaderBytes = 0x20000;

// The fixed fields of a header, read or to be written.
struct GzipFixedFields {
    uint8_t id2;
    uint8_t method;
    uint8_t flags;
    uint8_t extraFlags;
    uint8_t os;
    uint32_t mtime;
};

// A header as read: the fixed fields and where each optional part lies
// within the bytes given to the parser.
struct GzipHeader : GzipFixedFields {
    // The extra field including its 16-bit length (0 when absent).
    int32_t extraOffset;
    int32_t extraLength;
    // The stored name without its terminating zero.
    int32_t nameOffset;
    int32_t nameLength;
    // The comment including its terminating zero (0 when absent).
    int32_t commentOffset;
    int32_t commentLength;
    uint16_t headerCrc;
    // Bytes from the first identification byte to the deflate data.
    int32_t headerLength;
};

enum GzipHeaderVerdict : int32_t {
    kGzipHeaderRead = 1,
    kGzipHeaderShort = 0,      // a part runs past the bytes given
    kGzipHeaderNotGzip = -1,   // no identification bytes
    kGzipHeaderReserved = -2,  // reserved flag bits set
    kGzipHeaderBadCrc = -3,    // the header CRC does not match
};

// Parses the header at the start of bytes (count bytes available).
int32_t ParseGzipHeader(const uint8_t* bytes, int32_t count, GzipHeader* out);

// What a header to be written holds: the fixed fields, and the optional
// parts as the flags select them (the extra field including its length, the
// name without, the comment with its terminating zero). The flag bits
// kGzipFlagExtra, kGzipFlagName and kGzipFlagComment follow the parts given;
// kGzipFlagHeaderCrc is kept from flags and the CRC computed.
struct GzipHeaderParts : GzipFixedFields {
    const uint8_t* extra;
    int32_t extraLength;
    // Written when hasName is set (an empty name is then a lone zero).
    bool hasName;
    const uint8_t* name;
    int32_t nameLength;
    const uint8_t* comment;
    int32_t commentLength;
};

// The bytes BuildGzipHeader writes, or -1 when a part does not fit the
// layout (an extra field whose length is not its 16-bit prefix plus the
// data, a name or comment holding a zero byte, a comment without its zero).
int32_t GzipHeaderSize(const GzipHeaderParts& parts);
// Writes the header into out (GzipHeaderSize bytes): its length, or -1.
int32_t BuildGzipHeader(const GzipHeaderParts& parts, uint8_t* out);

struct GzipTrailer {
    uint32_t crc;
    // The unpacked size modulo 2^32.
    uint32_t isize;
};
void ParseGzipTrailer(const uint8_t* bytes, GzipTrailer* out);
void BuildGzipTrailer(const GzipTrailer& trailer, uint8_t* out);
// 1 when a member of size bytes matches the trailer's size field (sizes of
// 4 GiB and more wrap).
int GzipSizeMatches(uint32_t isize, int64_t size);

// Whether the last 8 bytes of a file can be the trailer of one deflate
// stream of `packed` bytes (the rest of the file behind its header): the
// size they give must be one such a stream can decode to. Deflate expands
// at most kDeflateMostExpansion-fold, and no writer spends more than twice
// the data (plus block headers) on them; a zero CRC with a zero size is an
// empty member, which takes a few bytes only. Bytes that fail it are no
// trailer (padding or other bytes behind the member); passing it proves
// nothing for large streams, whose sizes wrap at 4 GiB.
constexpr int64_t kDeflateMostExpansion = 1032;
int GzipTrailerFitsStream(const GzipTrailer& trailer, int64_t packed);

// 1 when bytes (count of them, at least kGzipMemberStartBytes) may begin a
// further member that the member walk reads: the identification bytes,
// method 8 and no reserved flag bit. The whole header is checked apart.
constexpr int32_t kGzipMemberStartBytes = 4;
int MayStartGzipMember(const uint8_t* bytes);
