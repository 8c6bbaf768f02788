/*
 * Joins the parts as a resumable state machine. The caller announces a part with BeginPart, then
 * calls ReadRecord, and WriteRecord whenever that reports bytes to write, until the part is
 * exhausted or the archive complete. Fixed headers are assembled and patched in header_, while the
 * data behind them is copied without being held. The state, fill_, need_ and dataLeft_ outlive a
 * part, so a record may be split at any byte. While a header is assembled, written_ is the output
 * offset of header_[0], from which the new directory offsets are derived.
 */
#include "archive/ziptools/join/join_zip_records.h"

#include <cstdlib>
#include <cstring>

#include "archive/zip/zip_records.h"
#include "foundation/system/byte_order.h"

namespace {

// The records of the 64-bit extension: an archive that has them cannot be
// joined into one with 32-bit fields.
constexpr uint32_t kZip64EndSignature = 0x06064B50u;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50u;

constexpr int32_t kSignatureBytes = 4;
// Offsets of the fields the join rewrites.
constexpr int32_t kCentralDiskStartOffset = 34;
constexpr int32_t kCentralLocalOffsetOffset = 42;
constexpr int32_t kEndDiskOffset = 4;
constexpr int32_t kEndCentralDiskOffset = 6;
constexpr int32_t kEndEntriesOnDiskOffset = 8;
constexpr int32_t kEndCentralOffsetOffset = 16;

// A descriptor search result that means "go on reading", apart from every
// JoinReadResult.
constexpr int32_t kSearchGoOn = kJoinReadComplete + 1;

int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }

}  // namespace

JoinZipRecords::JoinZipRecords()
    : state_(kStart),
      header_(),
      fill_(0),
      need_(0),
      outputCount_(0),
      dataLeft_(0),
      written_(0),
      memberDataStart_(0),
      centralStart_(-1),
      localCount_(0),
      centralCount_(0),
      partSizes_(nullptr),
      partStarts_(nullptr),
      partCount_(0),
      partCapacity_(0),
      partRead_(0),
      searchedSinceCheck_(0) {}

JoinZipRecords::~JoinZipRecords() {
    free(partSizes_);
    free(partStarts_);
}

bool JoinZipRecords::BeginPart(int64_t size) {
    if (size < 0 || partCount_ >= kJoinMaxParts) return false;
    if (partCount_ == partCapacity_) {
        const int32_t capacity = partCapacity_ == 0 ? 16 : partCapacity_ * 2;
        int64_t* sizes = static_cast<int64_t*>(realloc(partSizes_, sizeof(int64_t) * size_t(capacity)));
        if (!sizes) return false;
        // Stored at once because realloc may have freed the old block. If the second realloc
        // fails, partCapacity_ keeps the old value, which both arrays still satisfy.
        partSizes_ = sizes;
        int64_t* starts = static_cast<int64_t*>(realloc(partStarts_, sizeof(int64_t) * size_t(capacity)));
        if (!starts) return false;
        partStarts_ = starts;
        partCapacity_ = capacity;
    }
    // Running sum of the sizes: parts of 1000, 1000 and 400 bytes start at 0, 1000 and 2000.
    partStarts_[partCount_] = partCount_ == 0 ? 0 : partStarts_[partCount_ - 1] + partSizes_[partCount_ - 1];
    partSizes_[partCount_] = size;
    ++partCount_;
    partRead_ = 0;
    return true;
}

int64_t JoinZipRecords::PartLeft() const {
    return partCount_ == 0 ? 0 : partSizes_[partCount_ - 1] - partRead_;
}

// Only records the request; the loop in ReadRecord fetches the bytes, across parts if necessary,
// and enters the state next once need_ is 0.
bool JoinZipRecords::Need(int32_t count, int32_t next) {
    need_ = count;
    state_ = next;
    return true;
}

bool JoinZipRecords::PassThrough(JoinZipIo& io, int32_t count) {
    if (written_ + count > kJoinMaxOutput) return false;
    if (!io.WriteTarget(header_, count)) return false;
    written_ += count;
    // The rest moves to the front, so header_[0] again matches the output offset written_.
    memmove(header_, header_ + count, size_t(fill_ - count));
    fill_ -= count;
    return true;
}

bool JoinZipRecords::SetOutput(int32_t headerBytes, int64_t data) {
    // Header and data are checked together before either is written. Data of a member with a
    // descriptor is not counted here, its length being unknown; PassThrough checks it step by
    // step.
    if (written_ + headerBytes + data > kJoinMaxOutput) return false;
    outputCount_ = headerBytes;
    dataLeft_ = data;
    return true;
}

int32_t JoinZipRecords::PendingResult() const {
    // Header bytes are already in memory and can be written even when the part is used up; only
    // data still to be copied has to wait for the next part.
    if (outputCount_ == 0 && PartLeft() == 0) return kJoinReadNextPart;
    return kJoinReadWrite;
}

int32_t JoinZipRecords::TakeCentralHeader() {
    ZipCentralHeader central;
    if (!ParseZipCentralHeader(header_, kZipCentralHeaderSize, &central)) return kJoinReadError;
    if (ZipCentralNeedsExtension(central)) return kJoinReadError;
    ++centralCount_;
    // written_ does not yet include this header, so it is the header's own offset.
    if (centralStart_ < 0) centralStart_ = written_;
    // The local header lies on a part read already, within that part; its
    // offset there counts the spanning signature of the first part.
    const int32_t disk = central.diskStart;
    if (disk >= partCount_) return kJoinReadError;
    if (int64_t(central.localOffset) > partSizes_[disk]) return kJoinReadError;
    // With a first part of 1000 bytes, offset 100 on disk 1 becomes 100 + 1000 - 4 = 1096. The
    // first member, at 4 on disk 0, moves to 0; an offset below 4 there turns negative and is
    // refused.
    const int64_t offset = int64_t(central.localOffset) + partStarts_[disk] - kSignatureBytes;
    if (offset < 0 || offset > kZipMaxValue32) return kJoinReadError;
    WriteLe16(header_ + kCentralDiskStartOffset, 0);
    WriteLe32(header_ + kCentralLocalOffsetOffset, uint32_t(offset));
    state_ = kAfterHeader;
    const int64_t data = int64_t(central.nameLength) + central.extraLength + central.commentLength;
    return SetOutput(kZipCentralHeaderSize, data) ? kJoinReadWrite : kJoinReadError;
}

int32_t JoinZipRecords::TakeLocalHeader() {
    // Local headers must all come before the directory, whose start is fixed by the first central
    // header.
    if (centralCount_ > 0) return kJoinReadError;
    ZipLocalHeader local;
    if (!ParseZipLocalHeader(header_, kZipLocalHeaderSize, &local)) return kJoinReadError;
    if (local.packedSize == kZipExtensionMarker || local.size == kZipExtensionMarker) return kJoinReadError;
    ++localCount_;
    const int64_t names = int64_t(local.nameLength) + local.extraLength;
    int64_t data = names;
    if (local.flags & kZipFlagDescriptor) {
        // The sizes follow the data: the descriptor is searched for.
        memberDataStart_ = written_ + kZipLocalHeaderSize + names;
        state_ = kAfterDescribedHeader;
    } else {
        data += local.packedSize;
        state_ = kAfterHeader;
    }
    return SetOutput(kZipLocalHeaderSize, data) ? kJoinReadWrite : kJoinReadError;
}

int32_t JoinZipRecords::TakeEndRecord() {
    ZipEndRecord end;
    if (!ParseZipEndRecord(header_, kZipEndRecordSize, &end)) return kJoinReadError;
    if (ZipEndNeedsExtension(end)) return kJoinReadError;
    // Both counts must agree with the end record, so a missing or surplus member fails the join
    // here.
    if (localCount_ != centralCount_ || end.totalEntries != localCount_) return kJoinReadError;
    // An archive without members has its (empty) directory where the end
    // record begins.
    const int64_t centralOffset = centralStart_ < 0 ? written_ : centralStart_;
    WriteLe16(header_ + kEndDiskOffset, 0);
    WriteLe16(header_ + kEndCentralDiskOffset, 0);
    // With a single disk left, the entries on this disk are all the entries.
    WriteLe16(header_ + kEndEntriesOnDiskOffset, end.totalEntries);
    WriteLe32(header_ + kEndCentralOffsetOffset, uint32_t(centralOffset));
    state_ = kAfterEnd;
    return SetOutput(kZipEndRecordSize, end.commentLength) ? kJoinReadWrite : kJoinReadError;
}

// Looks through the 28-byte window for a header signature with a matching descriptor before it.
// The 16 positions 8 to 23 equal the advance, so a signature at 24 is found at 8 in the next
// window and no position is tested twice.
int32_t JoinZipRecords::SearchDescriptor(JoinZipIo& io) {
    for (int32_t at = kWindowFirstSignature; at <= kWindowLastSignature; ++at) {
        const uint32_t signature = ReadLe32(header_ + at);
        if (signature != kZipLocalSignature && signature != kZipCentralSignature) continue;
        // The descriptor's fields lie in the 12 bytes before the signature,
        // all inside the window.
        uint8_t tail[16] = {};
        const int32_t from = at < 16 ? 0 : at - 16;
        // Aligned to the end of tail, so the bytes directly before the signature come last: for at
        // = 20, header_[4] to header_[19] fill it.
        memcpy(tail + 16 - (at - from), header_ + from, size_t(at - from));
        ZipDescriptor descriptor;
        // The signature's bytes may occur by chance in packed data, so a candidate whose
        // descriptor does not fit the member is passed over.
        if (AcceptZipDescriptor(tail, memberDataStart_, written_ + at, &descriptor) == 0) continue;
        // Writes out the data and descriptor and leaves the signature at header_[0]. For at = 8,
        // 20 bytes stay, and a local header needs 10 more.
        if (!PassThrough(io, at)) return kJoinReadError;
        if (signature == kZipCentralSignature) {
            Need(kZipCentralHeaderSize - fill_, kCentralHeader);
        } else {
            Need(kZipLocalHeaderSize - fill_, kLocalHeader);
        }
        return kSearchGoOn;
    }
    // 16 of the 28 bytes go out and 12 stay, so the next 16 fill the window again.
    if (!PassThrough(io, kWindowAdvance)) return kJoinReadError;
    Need(kWindowAdvance, kDescriptorSearch);
    // Member data searched for its descriptor pass here: the progress and
    // a cancel are looked at as often as when data are copied.
    searchedSinceCheck_ += kWindowAdvance;
    if (searchedSinceCheck_ >= kJoinCopyBytes) {
        searchedSinceCheck_ = 0;
        if (!io.CheckProgress(partRead_, partSizes_[partCount_ - 1])) return kJoinReadCancelled;
    }
    return kSearchGoOn;
}

int32_t JoinZipRecords::ReadRecord(JoinZipIo& io) {
    if (partCount_ == 0) return kJoinReadError;
    for (;;) {
        if (need_ > 0) {
            const int32_t count = int32_t(Min64(need_, PartLeft()));
            if (count > 0) {
                if (!io.ReadPart(header_ + fill_, count)) return kJoinReadError;
                fill_ += count;
                need_ -= count;
                partRead_ += count;
            }
            // The part ended inside a record. What was read stays in header_, and the next call
            // continues with the next part: 10 of 26 bytes read leaves need_ at 16.
            if (need_ > 0) return kJoinReadNextPart;
        }
        switch (state_) {
            case kStart:
                Need(kSignatureBytes, kSpanSignature);
                break;
            case kSpanSignature:
                // The spanning signature marks the first part; it is not
                // part of the joined archive.
                if (ReadLe32(header_) != kZipDescriptorSignature) return kJoinReadError;
                // Dropping the four bytes without writing them is why TakeCentralHeader subtracts
                // kSignatureBytes.
                fill_ = 0;
                Need(kSignatureBytes, kSignature);
                break;
            case kSignature: {
                const uint32_t signature = ReadLe32(header_);
                if (signature == kZipCentralSignature) {
                    // The four signature bytes already stand at the front of header_ and count
                    // towards the header.
                    Need(kZipCentralHeaderSize - kSignatureBytes, kCentralHeader);
                } else if (signature == kZipLocalSignature) {
                    Need(kZipLocalHeaderSize - kSignatureBytes, kLocalHeader);
                } else if (signature == kZipEndSignature) {
                    Need(kZipEndRecordSize - kSignatureBytes, kEndRecord);
                } else if (signature == kZip64EndSignature || signature == kZip64LocatorSignature) {
                    return kJoinReadError;
                } else {
                    // Bytes between records go through unchanged, one at a
                    // time, until a signature comes up.
                    if (!PassThrough(io, 1)) return kJoinReadError;
                    // Three bytes remain after the shift; one more makes the next four-byte
                    // candidate, so a signature is found at any alignment.
                    Need(1, kSignature);
                }
                break;
            }
            case kCentralHeader:
                return TakeCentralHeader();
            case kLocalHeader:
                return TakeLocalHeader();
            case kEndRecord:
                return TakeEndRecord();
            case kAfterHeader:
                // Reached again after WriteRecord. If data is left because the part ran out, this
                // asks for the next part; the next signature is read only when nothing is pending.
                if (HasPending()) return PendingResult();
                Need(kSignatureBytes, kSignature);
                break;
            case kAfterEnd:
                if (HasPending()) return PendingResult();
                // Nothing may follow the end record's comment.
                return PartLeft() == 0 ? kJoinReadComplete : kJoinReadError;
            case kAfterDescribedHeader:
                if (HasPending()) return PendingResult();
                Need(kDescriptorWindow, kDescriptorSearch);
                break;
            case kDescriptorSearch: {
                const int32_t result = SearchDescriptor(io);
                if (result != kSearchGoOn) return result;
                break;
            }
            default:
                return kJoinReadError;
        }
    }
}

int32_t JoinZipRecords::WriteRecord(JoinZipIo& io, uint8_t* copyBuffer) {
    const int64_t partSize = partCount_ == 0 ? 0 : partSizes_[partCount_ - 1];
    if (outputCount_ > 0) {
        // Asked before the write, so a cancel leaves the header pending and written_ unchanged.
        if (!io.CheckProgress(partRead_, partSize)) return kJoinWriteCancelled;
        if (!io.WriteTarget(header_, outputCount_)) return kJoinWriteError;
        written_ += outputCount_;
        outputCount_ = 0;
        fill_ = 0;
    }
    // Stops at the end of the data or of the part, and both count as done. With 20000 bytes due
    // and 10000 left in the part, it copies 8192 and 1808, and dataLeft_ keeps 10000 for the next
    // part.
    while (dataLeft_ > 0 && PartLeft() > 0) {
        if (!io.CheckProgress(partRead_, partSize)) return kJoinWriteCancelled;
        const int32_t count = int32_t(Min64(kJoinCopyBytes, Min64(dataLeft_, PartLeft())));
        if (!io.ReadPart(copyBuffer, count)) return kJoinWriteError;
        partRead_ += count;
        if (!io.WriteTarget(copyBuffer, count)) return kJoinWriteError;
        written_ += count;
        dataLeft_ -= count;
    }
    return kJoinWriteDone;
}
