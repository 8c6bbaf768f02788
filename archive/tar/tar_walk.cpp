#include "archive/tar/tar_walk.h"

#include <cstring>

#include "archive/zip/zip_records.h"

namespace {

// Data of a long-name or pax header are read whole; more than this is no
// header any writer makes.
constexpr int32_t kTarMaxExtensionData = 1 << 20;

bool EndsInDot(const uint8_t* path, int32_t length) {
    return (length == 1 && path[0] == '.') || (length >= 2 && path[length - 1] == '.' && path[length - 2] == '/');
}

bool IsExtensionType(uint8_t type) {
    return type == kTarTypeGnuLongName || type == kTarTypeGnuLongLink || type == kTarTypePaxHeader ||
           type == kTarTypePaxGlobal;
}

// A stored path made safe in place: "./" in front (how TAR programs name
// the archive's own root) goes without counting as a change, the rest is
// confined below the target, final '/' removed. Its length; *confined when
// confinement changed it.
int32_t ConfineTarPath(uint8_t* path, int32_t length, bool* confined) {
    int32_t lead = 0;
    while (length - lead > 2 && path[lead] == '.' && path[lead + 1] == '/') lead += 2;
    if (lead > 0) {
        for (int32_t i = lead; i < length; ++i) path[i - lead] = path[i];
        length -= lead;
    }
    const int32_t kept = ConfineZipName(path, length);
    *confined = kept != length;
    length = kept;
    while (length > 0 && path[length - 1] == '/') --length;
    return length;
}

// The member's path (length bytes in path): '\' becomes '/', a final '/'
// marks a directory and goes, and the rest is confined below the target.
void ReadMemberPath(uint8_t type, uint8_t* path, int32_t length, TarWalkMember* member) {
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '\\') path[i] = '/';
    }
    const bool slash = length > 0 && path[length - 1] == '/';
    member->directory = slash || type == kTarTypeDirectory;
    while (length > 0 && path[length - 1] == '/') --length;
    member->hidden = length == 0 || (member->directory && EndsInDot(path, length));
    member->confined = false;
    if (!member->hidden) {
        length = ConfineTarPath(path, length, &member->confined);
        // Nothing but "." and ".." parts: no member anyone can extract.
        if (length == 0) member->hidden = member->dropped = true;
    }
    member->pathLength = length;
    int32_t prefix = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '/') prefix = i + 1;
    }
    member->prefixLength = member->hidden ? 0 : prefix;
}

// What the extension headers read so far say of the next member.
struct TarPending {
    uint8_t path[kTarMaxLongPath];
    int32_t pathLength;
    bool hasPath;
    uint8_t link[kTarMaxLongPath];
    int32_t linkLength;
    bool hasLink;
    bool hasSize;
    uint64_t size;
    bool hasMtime;
    uint64_t mtime;
    bool sparse;
    bool hasRealSize;
    uint64_t realSize;

    void Clear() {
        hasPath = hasLink = hasSize = hasMtime = sparse = hasRealSize = false;
        pathLength = linkLength = 0;
    }
};

// Copies a path from extension data (up to its first zero byte): 0 when it
// is longer than any path kept.
int TakeLongPath(const uint8_t* bytes, int32_t count, uint8_t* out, int32_t* length) {
    int32_t used = 0;
    while (used < count && bytes[used] != 0) ++used;
    if (used > kTarMaxLongPath) return 0;
    memcpy(out, bytes, static_cast<size_t>(used));
    *length = used;
    return 1;
}

// Applies one extension header's data to what waits for the next member:
// 0 when they cannot be taken.
int ApplyExtension(uint8_t type, const uint8_t* data, int32_t count, TarPending* pending, bool* holdsPath) {
    *holdsPath = false;
    if (type == kTarTypeGnuLongName) {
        *holdsPath = true;
        return pending->hasPath = TakeLongPath(data, count, pending->path, &pending->pathLength) != 0;
    }
    if (type == kTarTypeGnuLongLink) {
        return pending->hasLink = TakeLongPath(data, count, pending->link, &pending->linkLength) != 0;
    }
    // Global attributes are read and not applied.
    if (type != kTarTypePaxHeader) return 1;
    TarPaxRecords records;
    ParseTarPaxRecords(data, count, &records);
    const uint8_t* path = records.sparseName != nullptr ? records.sparseName : records.path;
    const int32_t pathLength = records.sparseName != nullptr ? records.sparseNameLength : records.pathLength;
    if (path != nullptr) {
        *holdsPath = true;
        if (!TakeLongPath(path, pathLength, pending->path, &pending->pathLength)) return 0;
        pending->hasPath = true;
    }
    if (records.linkPath != nullptr) {
        if (!TakeLongPath(records.linkPath, records.linkPathLength, pending->link, &pending->linkLength)) return 0;
        pending->hasLink = true;
    }
    if (records.hasSize) {
        pending->hasSize = true;
        pending->size = records.size;
    }
    if (records.hasMtime) {
        pending->hasMtime = true;
        pending->mtime = records.mtime;
    }
    if (records.sparse) pending->sparse = true;
    if (records.hasRealSize) {
        pending->hasRealSize = true;
        pending->realSize = records.realSize;
    }
    return 1;
}

// The blocks of map entries GNU's old sparse layout puts behind the header:
// their bytes, or -1 when they run past the file.
int64_t GnuSparseMapBytes(ArchiveByteSource& source, const uint8_t* block, int64_t after, int64_t size) {
    int64_t bytes = 0;
    uint8_t more = block[kTarGnuExtendedOffset];
    uint8_t map[kTarBlockSize];
    while (more != 0) {
        if (after + bytes + kTarBlockSize > size) return -1;
        if (source.ReadAt(after + bytes, map, kTarBlockSize) != kTarBlockSize) return -1;
        bytes += kTarBlockSize;
        more = map[kTarGnuExtensionBlockFlag];
    }
    return bytes;
}

// Walks the members; the buffers are the caller's.
int32_t WalkMembers(ArchiveByteSource& source, TarWalkSink& sink, TarWalkResult* result, uint8_t* path,
                    uint8_t* link, TarPending* pending) {
    const int64_t size = result->size;
    uint8_t block[kTarBlockSize];
    int64_t offset = 0;
    pending->Clear();
    while (offset < size) {
        if (source.ReadAt(offset, block, kTarBlockSize) != kTarBlockSize) break;
        if (IsTarZeroBlock(block)) {
            result->endOffset = offset;
            return kTarWalkRead;
        }
        TarWalkMember member = {};
        uint64_t mode = 0;
        uint64_t stored = 0;
        if (!TarChecksumMatches(block) || !ParseTarOctal(block + kTarSizeOffset, kTarSizeSize, &stored) ||
            !ParseTarOctal(block + kTarTimeOffset, kTarTimeSize, &member.mtime) ||
            !ParseTarOctal(block + kTarModeOffset, kTarIdSize, &mode)) {
            return kTarWalkNotTar;
        }
        const int64_t room = size - offset - kTarBlockSize;
        const uint8_t type = block[kTarTypeOffset];
        member.headerOffset = offset;
        member.block = block;
        member.path = path;
        if (IsExtensionType(type)) {
            if (stored > static_cast<uint64_t>(kTarMaxExtensionData) || TarDataBytes(stored, false) > room) {
                return kTarWalkNotTar;
            }
            const int32_t count = static_cast<int32_t>(stored);
            uint8_t* data = new uint8_t[count + 1];
            const bool read = source.ReadAt(offset + kTarBlockSize, data, count) == count;
            const int applied = read && ApplyExtension(type, data, count, pending, &member.holdsPath);
            delete[] data;
            if (!applied) return kTarWalkNotTar;
            member.kind = kTarKindExtension;
            member.hidden = true;
            member.pathLength = ReadTarPath(block, path);
            member.size = stored;
            member.dataBytes = TarDataBytes(stored, false);
            if (!sink.OnMember(member)) return kTarWalkStopped;
            offset += kTarBlockSize + member.dataBytes;
            continue;
        }
        int32_t length = 0;
        if (pending->hasPath) {
            memcpy(path, pending->path, static_cast<size_t>(pending->pathLength));
            length = pending->pathLength;
        } else {
            length = ReadTarPath(block, path);
        }
        ReadMemberPath(type, path, length, &member);
        if (pending->hasSize) stored = pending->size;
        if (pending->hasMtime) member.mtime = pending->mtime;
        member.size = stored;
        if (stored > static_cast<uint64_t>(size)) return kTarWalkNotTar;
        int64_t mapBytes = 0;
        if (member.directory) {
            member.kind = kTarKindDirectory;
        } else if (type == kTarTypeHardLink || type == kTarTypeSymbolicLink) {
            // As GNU tar reads them, a link's size field carries no data.
            member.kind = type == kTarTypeHardLink ? kTarKindHardLink : kTarKindSymbolicLink;
            member.size = 0;
            stored = 0;
            if (pending->hasLink) {
                memcpy(link, pending->link, static_cast<size_t>(pending->linkLength));
                member.linkLength = pending->linkLength;
            } else {
                member.linkLength = ReadTarLinkName(block, link);
            }
            if (member.kind == kTarKindHardLink) {
                bool changed = false;
                for (int32_t i = 0; i < member.linkLength; ++i) {
                    if (link[i] == '\\') link[i] = '/';
                }
                member.linkLength = ConfineTarPath(link, member.linkLength, &changed);
            }
            member.link = link;
        } else if (type == kTarTypeGnuLabel) {
            member.kind = kTarKindLabel;
            member.hidden = true;
            member.prefixLength = 0;
        } else if (type == kTarTypeGnuSparse) {
            member.kind = kTarKindSparse;
            uint64_t real = 0;
            if (ParseTarOctal(block + kTarGnuRealSizeOffset, kTarSizeSize, &real) && real >= stored) {
                member.size = real;
            }
            mapBytes = GnuSparseMapBytes(source, block, offset + kTarBlockSize, size);
            if (mapBytes < 0) return kTarWalkNotTar;
        } else if (pending->sparse) {
            member.kind = kTarKindSparse;
            if (pending->hasRealSize) member.size = pending->realSize;
        }
        member.dataBytes = mapBytes + TarDataBytes(stored, member.directory);
        if (member.dataBytes > room) return kTarWalkNotTar;
        pending->Clear();
        if (!sink.OnMember(member)) return kTarWalkStopped;
        offset += kTarBlockSize + member.dataBytes;
    }
    result->endOffset = offset;
    return kTarWalkRead;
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
    // Room for a directory's separator the sink puts behind its path.
    uint8_t* path = new uint8_t[kTarMaxLongPath + 2];
    uint8_t* link = new uint8_t[kTarMaxLongPath + 2];
    TarPending* pending = new TarPending;
    const int32_t verdict = WalkMembers(source, sink, result, path, link, pending);
    delete pending;
    delete[] link;
    delete[] path;
    return verdict;
}
