#include "archive/tar/tar_walk.h"

#include "archive/zip/zip_records.h"

namespace {

bool EndsInDot(const uint8_t* path, int32_t length) {
    return (length == 1 && path[0] == '.') || (length >= 2 && path[length - 1] == '.' && path[length - 2] == '/');
}

// The member's path from its header: '\' becomes '/', a final '/' marks a
// directory and goes, and the rest is confined below the target.
void ReadMemberPath(const uint8_t* block, uint8_t* path, TarWalkMember* member) {
    int32_t length = ReadTarPath(block, path);
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '\\') path[i] = '/';
    }
    const bool slash = length > 0 && path[length - 1] == '/';
    member->directory = slash || block[kTarTypeOffset] == kTarTypeDirectory;
    while (length > 0 && path[length - 1] == '/') --length;
    member->hidden = length == 0 || (member->directory && EndsInDot(path, length));
    member->confined = false;
    // "./" in front is how TAR programs name the archive's own root: no
    // change for safety, unlike the confinement below.
    int32_t lead = 0;
    while (length - lead > 2 && path[lead] == '.' && path[lead + 1] == '/') lead += 2;
    if (lead > 0 && !member->hidden) {
        for (int32_t i = lead; i < length; ++i) path[i - lead] = path[i];
        length -= lead;
    }
    if (!member->hidden) {
        const int32_t kept = ConfineZipName(path, length);
        member->confined = kept != length;
        length = kept;
        while (length > 0 && path[length - 1] == '/') --length;
        if (length == 0) member->hidden = true;
    }
    member->pathLength = length;
    int32_t prefix = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '/') prefix = i + 1;
    }
    member->prefixLength = member->hidden ? 0 : prefix;
}

}  // namespace

int64_t TarDataBytes(uint64_t size, bool directory) {
    if (directory) return 0;
    return static_cast<int64_t>((size + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize);
}

int32_t WalkTar(ArchiveByteSource& source, TarWalkSink& sink, TarWalkResult* result) {
    const int64_t size = source.Size();
    result->size = size;
    result->endOffset = size;
    if (size <= 0 || size % kTarBlockSize != 0) return kTarWalkNotTar;
    uint8_t block[kTarBlockSize];
    uint8_t path[kTarMaxPath + 1];
    int64_t offset = 0;
    while (offset < size) {
        if (source.ReadAt(offset, block, kTarBlockSize) != kTarBlockSize) break;
        if (IsTarZeroBlock(block)) {
            result->endOffset = offset;
            return kTarWalkRead;
        }
        TarWalkMember member = {};
        uint64_t mode = 0;
        if (!TarChecksumMatches(block) || !ParseTarOctal(block + kTarSizeOffset, kTarSizeSize, &member.size) ||
            !ParseTarOctal(block + kTarTimeOffset, kTarTimeSize, &member.mtime) ||
            !ParseTarOctal(block + kTarModeOffset, kTarIdSize, &mode)) {
            return kTarWalkNotTar;
        }
        member.headerOffset = offset;
        member.block = block;
        member.path = path;
        ReadMemberPath(block, path, &member);
        if (member.size > static_cast<uint64_t>(size)) return kTarWalkNotTar;
        member.dataBytes = TarDataBytes(member.size, member.directory);
        if (member.dataBytes > size - offset - kTarBlockSize) return kTarWalkNotTar;
        if (!sink.OnMember(member)) return kTarWalkStopped;
        offset += kTarBlockSize + member.dataBytes;
    }
    result->endOffset = offset;
    return kTarWalkRead;
}
