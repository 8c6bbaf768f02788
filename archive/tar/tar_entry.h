#pragma once
#include <cstdint>

#include "archive/archive_catalog.h"
#include "archive/tar/tar_records.h"
// One member of a TAR archive: the catalog entry and its whole header
// block, kept as read so that a rewrite changes only what the program
// changed. The packed size is the data without their padding to whole
// blocks (what a stored copy reads); DataBlocks gives the padded size.
class TarEntry : public ArchiveEntry {
public:
    TarEntry(const uint8_t* raw, int32_t length);
    // Leaves the container-order list and the extension chain it is in.
    ~TarEntry() override;

    // A member the program makes: mode 0666 (0777 for a directory), owner
    // 0, type '0' or '5', the old layout without magic.
    void InitNew(bool directory);
    // The data blocks the member takes behind its header.
    int64_t DataBlocks() const;
    // The path of a link's target (confined as member paths are), kept
    // for extracting a hard link from its target's data.
    void SetLinkTarget(const uint8_t* path, int32_t length);
    // Fills the header for the stored path (when the name is no longer the
    // one read: the prefix is cleared), the size, the time and the checksum.
    void BuildHeader(const uint8_t* path, int32_t pathLength);
    // The extension header joins the chain of the member it describes.
    void AttachTo(TarEntry* owner);
    void Detach();

    uint8_t header[kTarBlockSize];
    // The name and prefix fields are those read (untouched by renames).
    int32_t nameKept;
    // The header must be rebuilt at the next write-back.
    int32_t headerDirty;
    // An extension header (GNU long name or link, pax): the member behind
    // it, the next extension of the same member, and whether it holds the
    // member's path.
    TarEntry* owner;
    TarEntry* nextExtension;
    int32_t holdsPath;
    // The first extension header of a member.
    TarEntry* firstExtension;
    // What the header stands for (TarMemberKind of tar_walk.h).
    int32_t kind;
    // A member as read keeps the bytes behind its header (a link's size
    // field or a sparse member's real size tell nothing of them) and its
    // size field; -1 for data the program stored.
    int64_t keptBlocks;
    uint8_t* linkTarget;  // owned; null when none
    int32_t linkTargetLength;
};
