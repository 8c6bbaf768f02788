#include "archive/zip/zip_entry.h"

#include "fs/containers/spool_store.h"

namespace {

// Frees a spool named in data-offset form; other values name no spool.
void FreeSpoolOffset(int64_t spoolOffset) {
    if (spoolOffset < 0) FreeSpool(SpoolOfDataOffset(spoolOffset));
}

}  // namespace

ZipEntry::ZipEntry(const uint8_t* rawName, int32_t rawLength)
    : ArchiveEntry(rawName, rawLength),
      localExtra(0),
      centralExtra(0),
      comment(0),
      localExtraLength(0),
      centralExtraLength(0),
      commentLength(0),
      method(0),
      flags(0),
      internalAttributes(0),
      versionMadeBy(0),
      versionNeeded(0),
      dosTime(0),
      dosDate(0) {
    wordsTime.InitNull();
}

ZipEntry::ZipEntry(int64_t headerOffset, const ZipLocalHeader& header, const uint8_t* rawName,
                   int32_t rawLength, int64_t localExtraSpool, SortedVector* containerOrder)
    : ZipEntry(rawName, rawLength) {
    dataOffset = headerOffset + kZipLocalHeaderSize + header.nameLength + header.extraLength;
    packedSize = header.packedSize;
    unpackedSize = header.size;
    crc = header.crc;
    method = header.method;
    flags = header.flags;
    versionNeeded = header.versionNeeded;
    localExtraLength = localExtraSpool != 0 ? header.extraLength : 0;
    localExtra = localExtraSpool;
    SetTimeFromDos(header.time, header.date);
    SetContainerList(containerOrder);
}

ZipEntry::~ZipEntry() {
    if (packedSize != 0) FreeSpoolOffset(dataOffset);
    if (localExtraLength != 0) FreeSpoolOffset(localExtra);
    if (centralExtraLength != 0) FreeSpoolOffset(centralExtra);
    if (commentLength != 0) FreeSpoolOffset(comment);
    SetContainerList(nullptr);
}

void ZipEntry::InitImplicit() {
    dataOffset = 0;
    packedSize = 0;
    unpackedSize = 0;
    attributes = kArchiveDirectoryAttribute;
    SetTime(g_DosEpochDateTime);
    versionMadeBy = kZipVersionDeflated;
    versionNeeded = kZipVersionDeflated;
}

void ZipEntry::InitNew() {
    attributes = 0x20;
    SetTime(g_DosEpochDateTime);
    versionMadeBy = kZipVersionDeflated;
    versionNeeded = kZipVersionStored;
}

void ZipEntry::SetCentralFields(const ZipCentralHeader& header, int64_t centralExtraSpool,
                                int64_t commentSpool) {
    // The whole external word: its high half holds the permissions of
    // other hosts, which a rewrite keeps.
    attributes = static_cast<int32_t>(header.externalAttributes);
    centralExtra = centralExtraSpool;
    centralExtraLength = centralExtraSpool != 0 ? header.extraLength : 0;
    comment = commentSpool;
    commentLength = commentSpool != 0 ? header.commentLength : 0;
    internalAttributes = header.internalAttributes;
    versionMadeBy = header.versionMadeBy;
}

void ZipEntry::SetTimeFromDos(uint16_t timeWord, uint16_t dateWord) {
    time.SetDosDateTime(timeWord, dateWord);
    dosTime = timeWord;
    dosDate = dateWord;
    wordsTime = time;
}

void ZipEntry::SetTime(const DateTime& newTime) {
    time = newTime;
    time.GetDosDateTime(&dosTime, &dosDate);
    wordsTime = time;
}

void ZipEntry::GetDosWords(uint16_t* timeWord, uint16_t* dateWord) const {
    // An encrypted member written with a data descriptor carries the high
    // byte of its time word as password check byte: a new time would make
    // its data unreadable, so it keeps the words it was written with.
    const bool checkedByTime = (flags & kZipFlagEncrypted) && (flags & kZipFlagDescriptor);
    if (checkedByTime || DateTime::Compare(time, wordsTime) == 0) {
        *timeWord = dosTime;
        *dateWord = dosDate;
    } else {
        time.GetDosDateTime(timeWord, dateWord);
    }
}

void ZipEntry::BuildLocalHeader(int32_t nameLength, ZipLocalHeader* out) const {
    out->versionNeeded = versionNeeded;
    out->flags = flags;
    out->method = method;
    GetDosWords(&out->time, &out->date);
    out->crc = crc;
    out->packedSize = static_cast<uint32_t>(packedSize);
    out->size = static_cast<uint32_t>(unpackedSize);
    out->nameLength = static_cast<uint16_t>(nameLength);
    out->extraLength = localExtraLength;
}

void ZipEntry::BuildCentralHeader(int32_t nameLength, int64_t localOffset, ZipCentralHeader* out) const {
    ZipLocalHeader local;
    BuildLocalHeader(nameLength, &local);
    // The fields both headers share are the local header's, but for the
    // extra field: the central one has its own.
    static_cast<ZipSharedFields&>(*out) = local;
    out->versionMadeBy = versionMadeBy;
    out->extraLength = centralExtraLength;
    out->commentLength = commentLength;
    out->diskStart = 0;
    out->internalAttributes = internalAttributes;
    out->externalAttributes = static_cast<uint32_t>(attributes);
    out->localOffset = static_cast<uint32_t>(localOffset);
}

int ZipEntry::FitsRecords() const {
    return packedSize >= 0 && packedSize <= kZipMaxValue32 && unpackedSize >= 0 &&
           unpackedSize <= kZipMaxValue32;
}
