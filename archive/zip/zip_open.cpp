// Reading a ZIP file into the catalog: the byte-level walk (zip_walk.h)
// finds the members and confines their names; this unit turns what it
// reports into entries, spools the extra fields, comments and the bytes
// behind the end record, and builds the directory tree. A file that does
// not hold together fails with the task error 5001.
#include "archive/zip/zip_archive.h"
#include "archive/zip/zip_names.h"
#include "archive/zip/zip_walk.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

// The archive's container as the walk's byte source, and the walk's sink
// that makes the entries.
class ZipOpenWalk : public ArchiveContainerBytes, public ZipWalkSink {
public:
    explicit ZipOpenWalk(ZipArchive* archive) : ArchiveContainerBytes(archive), archive_(archive) {}

    int OnLocal(const ZipWalkLocal& local, const ZipWalkName& name) override {
        int64_t extraSpool = 0;
        if (local.header.extraLength != 0) {
            extraSpool = SpoolAt(local.extraOffset, local.header.extraLength);
            if (extraSpool == 0) return RefuseDamagedArchive();
        }
        const bool directory = name.bytes[name.length - 1] == '/' && name.length > 1;
        const int32_t rawLength = name.length - name.prefixLength - (directory ? 1 : 0);
        // The entry joins the container order, whose owner deletes it when
        // the open fails later.
        new ZipEntry(local.headerOffset, local.header, name.bytes + name.prefixLength, rawLength, extraSpool,
                     &archive_->containerOrder_);
        return archive_->CheckMemoryWhileReading();
    }

    int OnCentral(const ZipWalkCentral& central, ZipWalkName& name) override {
        // Local headers come in file order, and so do their data: the
        // container order holds them in the order the walk numbers them.
        SortedVector& order = archive_->containerOrder_;
        if (central.localIndex < 0 || central.localIndex >= order.Count()) return RefuseDamagedArchive();
        ZipEntry* entry = static_cast<ZipEntry*>(order.GetAt(central.localIndex));
        const ZipCentralHeader& header = central.header;
        const int64_t extraSpool = header.extraLength != 0 ? SpoolAt(central.extraOffset, header.extraLength) : 0;
        if (header.extraLength != 0 && extraSpool == 0) return RefuseDamagedArchive();
        const int64_t commentSpool =
            header.commentLength != 0 ? SpoolAt(central.commentOffset, header.commentLength) : 0;
        // The entry frees both spools from here on, even when the open fails.
        entry->SetCentralFields(header, extraSpool, commentSpool);
        if (header.commentLength != 0 && commentSpool == 0) return RefuseDamagedArchive();
        archive_->AddCentralEntry(entry, name.bytes, name.length, name.prefixLength, header, central.confined);
        return archive_->CheckMemoryWhileReading();
    }

    // count bytes of the container at offset in a new spool (data-offset
    // form), 0 when that failed.
    int64_t SpoolAt(int64_t offset, int64_t count) { return archive_->SpoolFromContainerAt(offset, count); }

private:
    ZipArchive* archive_;
};

int ZipArchive::CheckMemoryWhileReading() {
    return ReadingRunsOutOfMemory() ? RefuseDamagedArchive() : 1;
}

void ZipArchive::AddCentralEntry(ZipEntry* entry, uint8_t* name, int32_t nameLength,
                                 int32_t prefixLength, const ZipCentralHeader& header, bool mapped) {
    const uint8_t host = static_cast<uint8_t>(header.versionMadeBy >> 8);
    const bool dosBits = host == kZipHostDos || host == kZipHostOs2 || host == kZipHostNtfs;
    const bool slash = name[nameLength - 1] == '/';
    const bool utf8 = (header.flags & kZipFlagUtf8) != 0;
    if (!slash && dosBits && (header.externalAttributes & 0x08) && entry->packedSize == 0) {
        // A volume label: the whole stored name, outside the tree.
        entry->SetRawName(name, nameLength);
        FileNameString label = MakeZipDisplayName(name, nameLength, utf8);
        entry->SetDisplayName(label);
        label.Release();
        entry->rawPrefixLength = prefixLength;
        entry->parentNode = static_cast<CatalogNode*>(catalog_.GetAt(0));
        looseEntries_.Append(entry);
        if (labelEntry_ == nullptr && prefixLength == 0) labelEntry_ = entry;
        return;
    }
    // Directories: a trailing '/', or (from DOS-like hosts) the directory
    // attribute on an empty member.
    const bool directory =
        slash || (dosBits && (header.externalAttributes & kArchiveDirectoryAttribute) && entry->packedSize == 0 &&
                  entry->unpackedSize == 0);
    int32_t end = slash ? nameLength - 1 : nameLength;
    entry->SetRawName(name + prefixLength, end - prefixLength);
    // The central name is the one shown: the member counts once as renamed
    // for safety when its stored name had to be confined or its display
    // form differs for that reason (a device name).
    int32_t changedForSafety = 0;
    FileNameString display = MakeZipDisplayName(name + prefixLength, end - prefixLength, utf8, &changedForSafety);
    entry->SetDisplayName(display);
    display.Release();
    entry->nameChangedForSafety = mapped || changedForSafety != 0 ? 1 : 0;
    entry->rawPrefixLength = prefixLength;
    // Directories the path makes on the way are named in its character set.
    implicitUtf8_ = utf8;
    if (directory) {
        // The catalog keeps directories by their path with the separator
        // (the name buffer has room for one more byte).
        name[end] = '/';
        AddToCatalog(entry, 1, name, prefixLength, end + 1, nullptr);
    } else {
        AddToCatalog(entry, 0, name, prefixLength, nameLength, nullptr);
    }
    implicitUtf8_ = false;
}

int ZipArchive::ReadArchive() {
    if (window_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    ZipOpenWalk walk(this);
    ZipWalkResult result;
    const int32_t verdict = WalkZip(walk, walk, &result);
    // A stopped walk has set its reason already.
    if (verdict == kZipWalkStopped) return 0;
    if (verdict != kZipWalkRead) return RefuseDamagedArchive();
    archiveStart_ = result.archiveStart;
    headersInPlace_ = result.headersInPlace;
    tailOffset_ = result.centralStart;
    endCommentLength_ = result.end.commentLength;
    trailingCount_ = result.trailingCount;
    if (trailingCount_ != 0) {
        trailingSpool_ = walk.SpoolAt(result.trailingOffset, trailingCount_);
        if (trailingSpool_ == 0) return RefuseDamagedArchive();
    }
    // The size the next write-back gives the file: stub, every member with
    // both headers, end record and the bytes behind it.
    archiveEnd_ = archiveStart_ + kZipEndRecordSize + trailingCount_;
    for (int32_t i = 0; i < containerOrder_.Count(); ++i) {
        archiveEnd_ += EntryArchiveBytes(static_cast<ZipEntry*>(containerOrder_.GetAt(i)));
    }
    SetTaskError(kErrNone);
    return 1;
}
