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
constexpr int kTextLabelOpen = 588;
constexpr int kTextLabelClose = 507;
constexpr int kTextNoLabel = 806;
constexpr int kTextZipDescriptionHead = 848;
constexpr int kTextArchiveSize = 849;
constexpr int kTextDirectories = 850;
constexpr int kTextFiles = 851;
constexpr int kTextComments = 852;
constexpr int kTextSaving = 855;

}  // namespace

RcString ZipArchive::GetDisplayName() {
    RcString text = ConcatStr(GetText(kTextZipNameHead), rootPath_);
    if (labelEntry_ != nullptr) {
        RcString label = GetVolumeLabel();
        AppendStr(text, GetText(kTextLabelOpen));
        AppendStr(text, label);
        AppendStr(text, GetText(kTextLabelClose));
        label.Release();
    } else {
        AppendStr(text, GetText(kTextNoLabel));
    }
    return text;
}

RcString ZipArchive::GetDescription() {
    int64_t files = 0;
    int64_t comments = EndCommentLength() != 0 ? 1 : 0;
    int64_t size = 0;
    int64_t packed = 0;
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        const CatalogNode* node = static_cast<const CatalogNode*>(catalog_.GetAt(i));
        for (int32_t m = 0; m < node->entries.Count(); ++m) {
            const ZipEntry* member = static_cast<const ZipEntry*>(node->entries.GetAt(m));
            if (member->commentLength != 0) ++comments;
            if (member->IsDirectory()) continue;
            ++files;
            size += member->unpackedSize;
            packed += member->packedSize;
        }
    }
    const int64_t saving = SavingPerMille(size, packed);

    RcString text;
    text.InitCopy(GetText(kTextZipDescriptionHead));
    AppendShortenedPath(text, rootPath_, kFsMessagePathWidth);
    AppendStr(text, GetText(kTextArchiveSize));
    AppendDecimal(text, archiveEnd_);
    AppendStr(text, GetText(kTextDirectories));
    AppendDecimal(text, catalog_.Count() - 1);
    AppendStr(text, GetText(kTextFiles));
    AppendDecimal(text, files);
    AppendStr(text, GetText(kTextComments));
    AppendDecimal(text, comments);
    AppendSizesAndShare(text, size, packed, kTextSaving, saving);
    return text;
}
