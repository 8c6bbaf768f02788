/*
 * Keeps a TAR member's header block in step with its catalog entry and links extension headers to
 * the member they describe. The block is filled as read or by InitNew; when headerDirty is set,
 * the write-back has BuildHeader patch size, time, name and checksum into it. AttachTo and Detach
 * keep owner, firstExtension and nextExtension consistent with each other.
 */
#include "archive/tar/tar_entry.h"

#include <cstring>

#include "archive/tar/tar_walk.h"
#include "foundation/memory/memory_manager.h"

TarEntry::TarEntry(const uint8_t* raw, int32_t length)
    : ArchiveEntry(raw, length),
      nameKept(1),
      headerDirty(0),
      owner(nullptr),
      nextExtension(nullptr),
      holdsPath(0),
      firstExtension(nullptr),
      kind(kTarKindFile),
      keptBlocks(-1),
      linkTarget(nullptr),
      linkTargetLength(0) {
    memset(header, 0, sizeof header);
}

TarEntry::~TarEntry() {
    Detach();
    // The extensions outlive their member: they are only unlinked, so that no owner pointer is
    // left to the deleted entry.
    for (TarEntry* extension = firstExtension; extension != nullptr;) {
        TarEntry* next = extension->nextExtension;
        extension->owner = nullptr;
        extension->nextExtension = nullptr;
        extension = next;
    }
    SetContainerList(nullptr);
    MemFree(linkTarget);
}

void TarEntry::SetLinkTarget(const uint8_t* path, int32_t length) {
    MemFree(linkTarget);
    linkTarget = nullptr;
    linkTargetLength = 0;
    if (length <= 0) return;
    linkTarget = static_cast<uint8_t*>(MemAlloc(length));
    memcpy(linkTarget, path, static_cast<size_t>(length));
    linkTargetLength = length;
}

void TarEntry::InitNew(bool directory) {
    memset(header, 0, sizeof header);
    FormatTarOctal(directory ? kTarNewDirectoryMode : kTarNewFileMode, header + kTarModeOffset, kTarIdSize, 1);
    FormatTarOctal(0, header + kTarUidOffset, kTarIdSize, 1);
    FormatTarOctal(0, header + kTarGidOffset, kTarIdSize, 1);
    header[kTarTypeOffset] = directory ? kTarTypeDirectory : kTarTypeFile;
    kind = directory ? kTarKindDirectory : kTarKindFile;
    keptBlocks = -1;
    // Makes BuildHeader write the name; size, time and checksum also stay zero until it runs.
    nameKept = 0;
    headerDirty = 1;
}

int64_t TarEntry::DataBlocks() const {
    if (keptBlocks >= 0) return keptBlocks;
    if (IsDirectory()) return 0;
    // Rounds up to whole blocks: 700 bytes take 1024, 512 take 512, and an empty file takes none.
    return (unpackedSize + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize;
}

void TarEntry::BuildHeader(const uint8_t* path, int32_t pathLength) {
    if (!nameKept) {
        memset(header + kTarNameOffset, 0, kTarNameSize);
        const int32_t length = pathLength < kTarMaxNewPath ? pathLength : kTarMaxNewPath;
        memcpy(header + kTarNameOffset, path, static_cast<size_t>(length));
        // The whole path is in the name field now.
        if (HasTarPrefix(header)) memset(header + kTarPrefixOffset, 0, kTarPrefixSize);
    }
    if (keptBlocks < 0) {
        FormatTarOctal(static_cast<uint64_t>(IsDirectory() ? 0 : unpackedSize), header + kTarSizeOffset,
                       kTarSizeSize, 0);
    }
    uint32_t seconds = 0;
    time.GetUnixTime(&seconds);
    FormatTarOctal(seconds, header + kTarTimeOffset, kTarTimeSize, 0);
    // Must come last, since the checksum covers the fields written above.
    StoreTarChecksum(header);
}

// Appends at the tail, because PlanMember writes the chain in this order. Detaching first lets
// AddEntry move a whole chain by taking the old member's first extension until none is left.
void TarEntry::AttachTo(TarEntry* member) {
    Detach();
    owner = member;
    TarEntry** link = &member->firstExtension;
    while (*link != nullptr) link = &(*link)->nextExtension;
    *link = this;
}

void TarEntry::Detach() {
    if (owner == nullptr) return;
    for (TarEntry** link = &owner->firstExtension; *link != nullptr; link = &(*link)->nextExtension) {
        if (*link == this) {
            *link = nextExtension;
            break;
        }
    }
    owner = nullptr;
    nextExtension = nullptr;
}
