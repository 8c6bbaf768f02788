#include "sfx/lha/sfx_lha_extract.h"

#include "sfx/lha/sfx_lha_header.h"
#include "sfx/lha/sfx_lha_member.h"
#include "sfx/lha/sfx_lha_texts.h"
#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_file_reader.h"
#include "sfx/runtime/sfx_integrity.h"
#include "sfx/runtime/sfx_output.h"
#include "sfx/runtime/sfx_output_sink.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"

namespace {

constexpr uint8_t kNameSeparator = '/';
constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kLhaSeparator = 0xFF;
// A Unix link is stored as "name|target"; it becomes a plain file.
constexpr uint8_t kLinkMark = '|';
constexpr uint8_t kLinkStandIn = '_';
// What FileTimeToDosDateTime leaves for 1980-01-01 00:00.
constexpr WORD kFallbackDate = kSfxLhaFallbackStamp >> 16;
// FILETIME ticks per second and from 1601 to 1970.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

int32_t TextOfStatus(SfxLhaStatus status) {
    switch (status) {
    case kSfxLhaNoArchive: return SFX_TEXT_NO_LHA_ARCHIVE;
    case kSfxLhaStubDamaged: return SFX_TEXT_STUB_DAMAGED;
    default: return SFX_TEXT_DAMAGED;
    }
}

// A walk that ended by itself (not by the host) shows why, once.
void ReportWalkEnd(SfxLhaStatus status) {
    if (status == kSfxLhaOk || status == kSfxLhaEnd || status == kSfxLhaStopped || g_Sfx->stop != 0) return;
    SfxErrorBox(TextOfStatus(status));
    g_Sfx->stop = 1;
}

void* AllocateWork(size_t bytes) { return SfxAlloc(bytes); }

// A level 2 header's UNIX time as a local MS-DOS stamp; 1980-01-01 00:00
// when it has none.
void ConvertUnixTime(SfxLhaHeader& header) {
    if (!header.hasUnixTime) return;
    const int64_t ticks = kUnixEpochTicks + static_cast<int64_t>(header.unixTime) * kTicksPerSecond;
    FILETIME universal, local;
    universal.dwLowDateTime = static_cast<DWORD>(ticks);
    universal.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&universal, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
        date = kFallbackDate;
        time = 0;
    }
    header.dosStamp = static_cast<uint32_t>(date) << 16 | time;
    header.hasUnixTime = false;
}

// One file member: decoded into the open output file, then its CRC-16 and
// last-write time.
class LhaMemberFiller final : public SfxMemberFiller {
public:
    LhaMemberFiller(const SfxLhaHeader& header, int64_t dataStart, SfxLhaWork& work)
        : header_(header), dataStart_(dataStart), work_(work) {}
    int64_t UnpackedSize() const override { return header_.unpackedSize < 0 ? 0 : header_.unpackedSize; }
    DWORD Attributes() const override { return header_.attribute; }

    bool Fill() override {
        DecodeMachine* machine = SfxDecodeMachine();
        if (machine == nullptr) {
            SfxErrorBox(SFX_TEXT_WRITE_FAILED);
            return false;
        }
        int32_t code = kSfxEndDamaged;
        uint16_t crc = 0;
        if (!IsLhaMethodSupported(header_)) {
            code = kSfxEndUnsupported;
        } else if (g_Sfx->reader->Seek(dataStart_)) {
            SfxOutputSink sink(machine);
            code = DecodeLhaMember(*machine, *g_Sfx->reader, header_, &sink, work_, &crc);
        }
        if (code == kSfxEndComplete && header_.dataCrc != kSfxLhaNoCrc && crc != header_.dataCrc) {
            code = kSfxEndDamaged;
        }
        if (code == kSfxEndComplete && !SetTime()) code = kSfxEndWriteFailed;
        return SfxReportMemberEnd(code);
    }

private:
    // The stamp is local time. A stamp that is no date (some writers leave
    // 0) keeps the time of writing; only a failure to set one fails.
    bool SetTime() {
        FILETIME local, universal;
        if (!DosDateTimeToFileTime(static_cast<WORD>(header_.dosStamp >> 16), static_cast<WORD>(header_.dosStamp),
                                   &local) ||
            !LocalFileTimeToFileTime(&local, &universal)) {
            return true;
        }
        return SetFileTime(g_Sfx->outputHandle, nullptr, nullptr, &universal) != 0;
    }

    const SfxLhaHeader& header_;
    int64_t dataStart_;
    SfxLhaWork& work_;
};

// The member's path below the target: the directory's separators made '/',
// one leading '/' dropped, a link's '|' made '_'. Null (stop set, a box
// shown) when it cannot be made.
char* MemberPath(const SfxLhaHeader& header, uint8_t* joined) {
    int32_t length = 0;
    for (int32_t i = 0; i < header.dirLength; ++i) {
        const uint8_t c = header.dir[i];
        joined[length++] = c == kBackslash || c == kLhaSeparator ? kNameSeparator : c;
    }
    // A directory stored without its last separator still ends there.
    if (length > 0 && joined[length - 1] != kNameSeparator) joined[length++] = kNameSeparator;
    int32_t from = length > 0 && joined[0] == kNameSeparator ? 1 : 0;
    for (int32_t i = 0; i < header.nameLength; ++i) {
        const uint8_t c = header.name[i];
        joined[length++] = c == kLinkMark ? kLinkStandIn : c;
    }
    char* path = SfxBuildTargetPath(joined + from, length - from, kSfxNameOem);
    if (path == nullptr) {
        SfxErrorBox(SFX_TEXT_WRITE_FAILED);
        g_Sfx->stop = 1;
    }
    return path;
}

class LhaExtraction {
public:
    bool Prepare() {
        header_ = static_cast<uint8_t*>(SfxAlloc(kSfxLhaHeaderBuffer));
        joined_ = static_cast<uint8_t*>(SfxAlloc(2 * kSfxLhaHeaderBuffer));
        work_.alloc = AllocateWork;
        return header_ != nullptr && joined_ != nullptr;
    }
    ~LhaExtraction() {
        SfxFree(header_);
        SfxFree(joined_);
    }

    SfxLhaStatus Find() { return FindLhaArchive(*g_Sfx->reader, header_, true, kSfxIntegrityWord, &start_); }

    // One walk over the members: the first adds up the unpacked sizes of
    // the file members, the second makes or extracts each.
    SfxLhaStatus Walk(bool extract) {
        int64_t position = start_.start;
        SfxLhaHeader header;
        for (;;) {
            if (!SfxPumpMessages()) return kSfxLhaStopped;
            const SfxLhaStatus status = ReadAt(position, &header);
            if (status != kSfxLhaOk) return status;
            int64_t next = 0;
            const bool stepped = NextLhaMember(*g_Sfx->reader, position, header, &next);
            if (extract) {
                ConvertUnixTime(header);
                Member(header, position + header.headerLength);
                if (g_Sfx->stop != 0 && !SfxContinueAfterFailure()) return kSfxLhaStopped;
            } else if (stepped && !IsLhaDirectory(header) && header.unpackedSize > 0) {
                g_Sfx->totalBytes += header.unpackedSize;
            }
            if (!stepped) return kSfxLhaDamaged;
            position = next;
        }
    }

    bool Empty() const { return start_.empty; }

private:
    SfxLhaStatus ReadAt(int64_t position, SfxLhaHeader* header) {
        if (!g_Sfx->reader->Seek(position)) return kSfxLhaDamaged;
        return ReadLhaHeader(*g_Sfx->reader, header_, header);
    }

    void Member(const SfxLhaHeader& header, int64_t dataStart) {
        char* path = MemberPath(header, joined_);
        if (path == nullptr) return;
        SfxShowMemberPath(path);
        if (IsLhaDirectory(header)) {
            SfxMakePath(path, false, false);
        } else {
            LhaMemberFiller filler(header, dataStart, work_);
            SfxCreateOutputFile(path, filler);
            SfxNoteSetupCandidate(path);
        }
        SfxFree(path);
    }

    uint8_t* header_ = nullptr;
    uint8_t* joined_ = nullptr;
    SfxLhaWork work_;
    SfxLhaStart start_;
};

}  // namespace

void SfxLhaLoop::ExtractAll() {
    LhaExtraction extraction;
    if (!extraction.Prepare()) {
        SfxErrorBox(SFX_TEXT_WRITE_FAILED);
        g_Sfx->stop = 1;
        return;
    }
    SfxLhaStatus status = extraction.Find();
    if (status == kSfxLhaOk && !extraction.Empty()) status = extraction.Walk(false);
    if (status != kSfxLhaOk && status != kSfxLhaEnd) {
        ReportWalkEnd(status);
        g_Sfx->stop = 1;
        return;
    }
    if (!SfxProbeTargetAndAskSpace()) return;
    if (extraction.Empty()) return;
    ReportWalkEnd(extraction.Walk(true));
}
