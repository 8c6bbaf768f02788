// The texts file windows and information windows show for a ZIP archive:
// its display name (with the volume label) and its description (size after
// the next write-back, counts of directories, files and comments, sizes and
// the saving).
#include "archive/zip/zip_archive.h"
#include "archive/archive_texts.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"

namespace {

constexpr int kTextZipNameHead = 847;
constexpr int kTextZipDescriptionHead = 848;

}  // namespace

RcString ZipArchive::GetDisplayName() {
    if (labelEntry_ == nullptr) return ArchiveNameWithLabel(kTextZipNameHead, rootPath_, nullptr);
    AutoString label(GetVolumeLabel());
    return ArchiveNameWithLabel(kTextZipNameHead, rootPath_, &label.Get());
}

RcString ZipArchive::GetDescription() {
    ArchiveCounts counts = {catalog_.Count() - 1, 0, EndCommentLength() != 0 ? 1 : 0, 0, 0};
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        const CatalogNode* node = static_cast<const CatalogNode*>(catalog_.GetAt(i));
        for (int32_t m = 0; m < node->entries.Count(); ++m) {
            const ZipEntry* member = static_cast<const ZipEntry*>(node->entries.GetAt(m));
            if (member->commentLength != 0) ++counts.comments;
            if (member->IsDirectory()) continue;
            ++counts.files;
            counts.size += member->unpackedSize;
            counts.packed += member->packedSize;
        }
    }
    return DescribeArchiveWithComments(kTextZipDescriptionHead, rootPath_, archiveEnd_, counts);
}
