// Opening a TAR file: the walk's members become entries in the catalog,
// the bytes behind the last member are spooled to be written back as
// they were; and the class frame and texts.
#include <cstring>

#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_walk.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"
#include "fs/containers/spool_store.h"

namespace {

constexpr int kTextTarNameHead = 874;
constexpr int kTextTarNameTail = 806;
constexpr int kTextTarDescriptionHead = 875;
constexpr int kTextTarDescriptionArchive = 876;
constexpr int kTextTarDescriptionSize = 877;
constexpr int kTextDirectories = 850;
constexpr int kTextFiles = 851;
constexpr int kTextTarTotalSize = 878;
constexpr int32_t kDescriptionPathWidth = 300;
// The container's name (the root path without its final ':') ends in ".tar".
bool NamedAsTar(const RcString& rootPath) {
    static const char kSuffix[] = ".tar";
    const int32_t suffixLength = static_cast<int32_t>(sizeof kSuffix) - 1;
    const char* path = rootPath.CStr();
    int32_t end = rootPath.GetLength();
    while (end > 0 && path[end - 1] == ':') --end;
    if (end < suffixLength) return false;
    for (int32_t i = 0; i < suffixLength; ++i) {
        char c = path[end - suffixLength + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kSuffix[i]) return false;
    }
    return true;
}

}  // namespace

class TarOpenWalk : public ArchiveContainerBytes, public TarWalkSink {
public:
    explicit TarOpenWalk(TarArchive* archive) : ArchiveContainerBytes(archive), archive_(archive) {}

    int OnMember(const TarWalkMember& member) override {
        const int32_t nameStart = member.hidden ? 0 : member.prefixLength;
        TarEntry* entry = new TarEntry(member.path + nameStart, member.pathLength - nameStart);
        memcpy(entry->header, member.block, kTarBlockSize);
        entry->kind = member.kind;
        entry->keptBlocks = member.dataBytes;
        entry->dataOffset = member.headerOffset + kTarBlockSize;
        entry->unpackedSize = static_cast<int64_t>(member.size);
        // The data without their padding: what a stored copy reads.
        entry->packedSize = member.directory ? 0 : entry->unpackedSize;
        const uint64_t seconds = member.mtime > 0xFFFFFFFFull ? 0xFFFFFFFFull : member.mtime;
        entry->time.SetUnixTime(static_cast<uint32_t>(seconds));
        entry->rawPrefixLength = nameStart;
        entry->SetContainerList(&archive_->containerOrder_);
        if (member.kind == kTarKindExtension) {
            entry->holdsPath = member.holdsPath ? 1 : 0;
            // A longer run than any writer makes: the last slot is reused,
            // and the headers it held stay loose entries of their own.
            pendingList_[pendingCount_ < kPendingLimit ? pendingCount_++ : kPendingLimit - 1] = entry;
        } else {
            for (int32_t i = 0; i < pendingCount_; ++i) pendingList_[i]->AttachTo(entry);
            pendingCount_ = 0;
        }
        if (member.link != nullptr) entry->SetLinkTarget(member.link, member.linkLength);
        if (member.kind == kTarKindHardLink) {
            // Listed with the size of the data it stands for.
            const TarEntry* target = archive_->FindStoredFile(member.link, member.linkLength);
            entry->unpackedSize = entry->packedSize = target != nullptr ? target->unpackedSize : 0;
        }
        if (member.hidden) {
            // A name that would leave the target and has nothing else in it
            // is no member anyone can extract: counted as a refused name.
            if (member.dropped) archive_->NoteMappedName();
            KeepLoose(entry);
        } else {
            // The entry's constructor showed the name; a path confined to
            // the target counts as changed too.
            if (member.confined) entry->nameChangedForSafety = 1;
            if (member.directory) {
                // The catalog keeps a directory by its path with the separator.
                member.path[member.pathLength] = '/';
                archive_->AddToCatalog(entry, 1, member.path, member.prefixLength, member.pathLength + 1, nullptr);
            } else {
                // A member stored again further on (tar -r) replaces the
                // earlier one, as tar extracts them; the earlier one is kept
                // for the write-back. Names that only met by confinement
                // ("../x" and "C:x") both stay, under counters.
                TarEntry* earlier =
                    member.confined ? nullptr : archive_->FindStoredFile(member.path, member.pathLength);
                if (earlier != nullptr && !earlier->nameChangedForSafety) {
                    SortedVector& members = earlier->parentNode->entries;
                    members.RemoveAt(members.IndexOf(earlier));
                    earlier->SetRawName(member.path, member.pathLength);
                    earlier->rawPrefixLength = member.prefixLength;
                    KeepLoose(earlier);
                }
                archive_->AddToCatalog(entry, 0, member.path, member.prefixLength, member.pathLength, nullptr);
            }
        }
        return archive_->ReadingRunsOutOfMemory() ? RefuseDamagedArchive() : 1;
    }

private:
    // Kept for the write-back, not listed.
    void KeepLoose(TarEntry* entry) {
        entry->parentNode = static_cast<CatalogNode*>(archive_->catalog_.GetAt(0));
        archive_->looseEntries_.Insert(entry);
    }

    // Extension headers in a row waiting for the member they describe.
    static constexpr int32_t kPendingLimit = 8;
    TarArchive* archive_;
    TarEntry* pendingList_[kPendingLimit] = {};
    int32_t pendingCount_ = 0;
};

TarEntry* TarArchive::FindStoredFile(const uint8_t* path, int32_t length) const {
    int32_t prefix = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (path[i] == '/') prefix = i + 1;
    }
    if (length <= prefix) return nullptr;
    const CatalogNode* node = prefix == 0 ? static_cast<const CatalogNode*>(catalog_.GetAt(0))
                                          : FindNodeByRawPath(path, prefix);
    if (node == nullptr) return nullptr;
    const int32_t nameLength = length - prefix;
    for (int32_t i = 0; i < node->entries.Count(); ++i) {
        TarEntry* entry = static_cast<TarEntry*>(node->entries.GetAt(i));
        if (!entry->IsDirectory() && entry->rawNameLength == nameLength &&
            memcmp(entry->rawName, path + prefix, static_cast<size_t>(nameLength)) == 0) {
            return entry;
        }
    }
    return nullptr;
}

// No cipher, also inside GZIP: the format has none.
static const ArchiveFormatLimits kTarFormatLimits = {"TAR", 0, kTarMaxMemberSize, "8 GiB - 1 byte", 1};

TarArchive::TarArchive(const RcString& rootPath, FileStream* stream)
    : DeflateCodecArchive(rootPath, stream),
      trailingCount_(0),
      trailingSpool_(0),
      gzipStream_(nullptr),
      gzipHeader_(nullptr),
      gzipHeaderLength_(0),
      commitGzip_(nullptr) {
    SetFormat(kFsKindTar, &kTarFormatLimits, kTarContainerOperationKind);
}

TarArchive::~TarArchive() {
    AbandonWrappedCommit();
    DropWrapper();
    if (trailingSpool_ < 0) FreeSpool(SpoolOfDataOffset(trailingSpool_));
}

FileSystem* TarArchive::Open(const RcString& rootPath, FileStream* stream) {
    TarArchive* archive = new TarArchive(rootPath, stream);
    SetTaskError(kErrNone);
    const int read = archive->ReadArchive();
    if (!read) {
        // The gzip file's stream is the container again, to go back to the
        // caller; the reason of the failure stays.
        const int32_t error = TakeTaskError(0);
        archive->DropWrapper();
        SetTaskError(error);
    }
    return KeepOpened(archive, read);
}

int TarArchive::ReadArchive() {
    if (window_ == nullptr) {
        SetTaskError(kErrOutOfMemory);
        return 0;
    }
    InflateToTemp();
    TarOpenWalk walk(this);
    TarWalkResult result;
    const int32_t verdict = WalkTar(walk, walk, &result);
    if (verdict == kTarWalkStopped) return 0;
    if (verdict != kTarWalkRead) {
        // A gzip file whose inflated bytes begin with a TAR header holds a
        // damaged TAR, not a plain file to show whole.
        if (IsGzipWrapped()) SetTaskError(kErrDamagedContainer);
        return IsGzipWrapped() ? 0 : RefuseDamagedArchive();
    }
    // Zero blocks alone are no sign of any format: a file without members
    // opens as an empty TAR archive only when its name says it is one.
    // (An inflated TAR file proved itself by its first block.)
    if (result.endOffset == 0 && !IsGzipWrapped() && !NamedAsTar(rootPath_)) return RefuseDamagedArchive();
    archiveStart_ = 0;
    tailOffset_ = result.endOffset;
    headersInPlace_ = 1;
    trailingCount_ = result.size - result.endOffset;
    if (trailingCount_ > 0) {
        trailingSpool_ = SpoolFromContainerAt(result.endOffset, trailingCount_);
        if (trailingSpool_ == 0) return RefuseDamagedArchive();
    }
    archiveEnd_ = PlannedSize();
    SetTaskError(kErrNone);
    return 1;
}

ArchiveEntry* TarArchive::CreateEntry(const uint8_t* raw, int32_t length) {
    TarEntry* entry = new TarEntry(raw, length);
    entry->InitNew(true);
    return entry;
}

int32_t TarArchive::GetFingerprint(const FileNameString& path) { return FileSystem::GetFingerprint(path); }

int32_t TarArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    if (FindEntry(path) != nullptr) {
        SetTaskError(kErrNone);
        return attributes;
    }
    Fail(hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes, kFileErrFileNotFound, kErrAttributesFailed);
    return -1;
}

RcString TarArchive::GetDisplayName() {
    RcString text = ConcatStr(GetText(kTextTarNameHead), rootPath_);
    AppendStr(text, GetText(kTextTarNameTail));
    return text;
}

RcString TarArchive::GetDescription() {
    int64_t files = 0;
    int64_t bytes = 0;
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            const ArchiveEntry* entry = static_cast<const ArchiveEntry*>(members.GetAt(i));
            if (entry->IsDirectory()) continue;
            ++files;
            bytes += entry->unpackedSize;
        }
    }
    RcString text = ConcatStr(GetText(kTextTarDescriptionHead), GetText(kTextTarDescriptionArchive));
    AppendShortenedPath(text, rootPath_, kDescriptionPathWidth);
    AppendStr(text, GetText(kTextTarDescriptionSize));
    AppendDecimal(text, archiveEnd_);
    AppendStr(text, GetText(kTextDirectories));
    AppendDecimal(text, catalog_.Count() - 1);
    AppendStr(text, GetText(kTextFiles));
    AppendDecimal(text, files);
    AppendStr(text, GetText(kTextTarTotalSize));
    AppendDecimal(text, bytes);
    return text;
}

FileSystem* OpenTarArchive(const RcString& rootPath, FileStream* stream) { return TarArchive::Open(rootPath, stream); }

void RegisterTarArchiveClass() { RegisterContainerClass(kContainerTar, OpenTarArchive); }
