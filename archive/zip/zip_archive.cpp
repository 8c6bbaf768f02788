/*
 * Builds and tears down the ZIP archive object and measures its entries for the adding and
 * write-back code. Opening runs from the registered factory function through Open to ReadArchive,
 * which fills the catalog. The stored-name and size functions derive everything from the entry and
 * its catalog nodes, so their results change when an entry is given another parent, extra field or
 * packed size.
 */
#include "archive/zip/zip_archive.h"

#include "archive/codec/zip_methods/unreduce.h"
#include "archive/codec/zip_methods/unshrink.h"
#include "archive/zip/zip_names.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "fs/containers/spool_store.h"

// Names without a form in the OEM code page are stored as UTF-8.
static const ArchiveFormatLimits kZipFormatLimits = {"ZIP", 1, kZipMaxValue32, "4 GiB - 2 bytes", 0};

ZipArchive::ZipArchive(const RcString& rootPath, FileStream* stream)
    : DeflateCodecArchive(rootPath, stream),
      trailingCount_(0),
      endCommentLength_(0),
      trailingSpool_(0),
      labelEntry_(nullptr),
      unshrinkWork_(nullptr),
      unreduceWork_(nullptr) {
    SetFormat(kFsKindZip, &kZipFormatLimits, kZipContainerOperationKind);
}

ZipArchive::~ZipArchive() {
    // The field holds ~spool, so even spool 0 shows as -1; 0 means there are no trailing bytes to
    // free.
    if (trailingSpool_ < 0) FreeSpool(SpoolOfDataOffset(trailingSpool_));
    delete unshrinkWork_;
    delete unreduceWork_;
}

FileSystem* ZipArchive::Open(const RcString& rootPath, FileStream* stream) {
    ZipArchive* archive = new ZipArchive(rootPath, stream);
    // Cleared before reading, so an error left by earlier work is not taken for this archive's.
    SetTaskError(kErrNone);
    return KeepOpened(archive, archive->ReadArchive());
}

int ZipArchive::IsPlainArchive() { return archiveStart_ == 0 ? 1 : 0; }

ArchiveEntry* ZipArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    ZipEntry* entry = new ZipEntry(raw, length);
    entry->InitImplicit();
    // The flag and the display name go together: the raw bytes are UTF-8 and must be decoded as
    // such.
    if (implicitUtf8_) {
        entry->flags |= kZipFlagUtf8;
        FileNameString display = MakeZipDisplayName(raw, length, true);
        entry->SetDisplayName(display);
        display.Release();
    }
    return entry;
}

int32_t ZipArchive::StoredNameLength(const ZipEntry* entry) const {
    if (entry->ownNode != nullptr) return entry->ownNode->rawPathLength;
    int32_t prefix = entry->parentNode != nullptr ? entry->parentNode->rawPathLength : 0;
    return prefix + entry->rawNameLength;
}

void ZipArchive::GetStoredName(const ZipEntry* entry, uint8_t* out) const {
    const CatalogNode* node = entry->ownNode;
    if (node != nullptr) {
        // No terminating zero is written; out needs StoredNameLength bytes.
        for (int32_t i = 0; i < node->rawPathLength; ++i) out[i] = node->rawPath[i];
        return;
    }
    int32_t at = 0;
    node = entry->parentNode;
    if (node != nullptr) {
        for (int32_t i = 0; i < node->rawPathLength; ++i) out[at++] = node->rawPath[i];
    }
    for (int32_t i = 0; i < entry->rawNameLength; ++i) out[at++] = entry->rawName[i];
}

int64_t ZipArchive::EntryArchiveBytes(const ZipEntry* entry) const {
    // The name counts twice, once per header. A 7-byte name with 100 packed bytes and nothing else
    // gives 76 + 14 + 100 = 190.
    return kZipHeaderPairBytes + 2 * static_cast<int64_t>(StoredNameLength(entry)) + entry->localExtraLength +
           entry->centralExtraLength + entry->commentLength + entry->packedSize + entry->DescriptorBytes();
}

int64_t ZipArchive::LocalBytes(const ZipEntry* entry) const {
    // The same entry gives 30 + 7 + 100 = 137 here; the other 53 bytes are its central record.
    return kZipLocalHeaderSize + static_cast<int64_t>(StoredNameLength(entry)) + entry->localExtraLength +
           entry->packedSize + entry->DescriptorBytes();
}

FileSystem* OpenZipArchive(const RcString& rootPath, FileStream* stream) {
    return ZipArchive::Open(rootPath, stream);
}

void RegisterZipArchiveClass() { RegisterContainerClass(kContainerZip, OpenZipArchive); }
