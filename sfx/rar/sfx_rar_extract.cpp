#include "sfx/rar/sfx_rar_extract.h"

#include "sfx/rar/sfx_rar_member.h"
#include "sfx/rar/sfx_rar_texts.h"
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

int32_t TextOfStatus(SfxRarStatus status) {
    switch (status) {
    case kSfxRarNoArchive: return SFX_TEXT_NO_RAR_ARCHIVE;
    case kSfxRarStubDamaged: return SFX_TEXT_STUB_DAMAGED;
    default: return SFX_TEXT_DAMAGED;
    }
}

// A walk that ended by itself (not by the host) shows why, once.
void ReportWalkEnd(SfxRarStatus status) {
    if (status == kSfxRarOk || status == kSfxRarStopped || g_Sfx->stop != 0) return;
    SfxErrorBox(TextOfStatus(status));
    g_Sfx->stop = 1;
}

// The machine over the 1 MB window and the decoders' state, made once per
// run; null when memory is short.
SfxRarDecoder* MakeDecoder() {
    uint8_t* window = static_cast<uint8_t*>(SfxAlloc(kDecodeMaxWindowSize));
    void* memory = SfxAlloc(sizeof(SfxRarDecoder));
    if (window == nullptr || memory == nullptr) {
        SfxFree(window);
        SfxFree(memory);
        return nullptr;
    }
    return new (memory) SfxRarDecoder(window);
}

// A member decoded into sink, its CRC checked: the member's end code.
int32_t DecodeCheckedMember(const SfxRarFileHeader& header, SfxRarDecoder& decoder, bool solid, DecodedSink* sink) {
    const int32_t code = DecodeRarMember(decoder, *g_Sfx->reader, header, solid, sink);
    return code == kSfxEndComplete && decoder.machine.crc.Get() != header.fileCrc ? kSfxEndDamaged : code;
}

// Shows the box a member's end code calls for, the RAR stub's own for a
// member split over volumes; true only for a complete member.
bool ReportRarMemberEnd(int32_t code) {
    if (code != kSfxRarEndPartial) return SfxReportMemberEnd(code);
    SfxErrorBox(SFX_TEXT_ONLY_PARTLY);
    return false;
}

// One file member: decoded into the open output file, then its CRC and
// last-write time.
class RarMemberFiller final : public SfxMemberFiller {
public:
    RarMemberFiller(const SfxRarFileHeader& header, SfxRarDecoder* decoder, bool solid)
        : header_(header), decoder_(decoder), solid_(solid) {}
    int64_t UnpackedSize() const override { return header_.unpSize < 0 ? 0 : header_.unpSize; }
    DWORD Attributes() const override { return header_.attr & 0xFF; }

    bool Fill() override {
        filled_ = true;
        if (decoder_ == nullptr) {
            SfxErrorBox(SFX_TEXT_WRITE_FAILED);
            return false;
        }
        SfxOutputSink sink(&decoder_->machine);
        int32_t code = DecodeCheckedMember(header_, *decoder_, solid_, &sink);
        if (code == kSfxEndComplete &&
            !SfxSetOutputDosTime(static_cast<WORD>(header_.ftime >> 16), static_cast<WORD>(header_.ftime))) {
            code = kSfxEndWriteFailed;
        }
        return ReportRarMemberEnd(code);
    }

    // Whether the member was decoded into a file (not when its file was
    // refused or kept).
    bool Filled() const { return filled_; }

private:
    const SfxRarFileHeader& header_;
    SfxRarDecoder* decoder_;
    bool solid_;
    bool filled_ = false;
};

// Decoded bytes of a member no file takes: only the window keeps them.
class DiscardingSink final : public DecodedSink {
public:
    explicit DiscardingSink(DecodeMachine* machine) : machine_(machine) {}
    bool WriteDecoded(const uint8_t*, int32_t count) override {
        g_Sfx->doneBytes += count;
        SfxShowProgress();
        if (!SfxPumpMessages()) {
            machine_->End(kSfxEndCancelled);
            return false;
        }
        return true;
    }

private:
    DecodeMachine* machine_;
};

// In a solid archive every member continues the window and the tables of
// the one before: a member whose file was kept or refused is decoded all
// the same, into nothing, so that the members behind it still decode. A
// failure there ends the walk, as any failed member of a solid archive does.
void DecodeSkippedSolidMember(const SfxRarFileHeader& header, SfxRarDecoder* decoder) {
    if (decoder == nullptr || g_Sfx->stop != 0) return;
    DiscardingSink sink(&decoder->machine);
    if (!ReportRarMemberEnd(DecodeCheckedMember(header, *decoder, true, &sink))) g_Sfx->stop = 1;
}

class RarHost final : public SfxRarWalkHost {
public:
    RarHost(SfxRarDecoder* decoder, bool solid) : decoder_(decoder), solid_(solid) {}
    bool Pump() override { return SfxPumpMessages(); }
    bool Stopped() override { return g_Sfx->stop != 0; }
    bool ContinueAfterFailure() override { return SfxContinueAfterFailure(); }

    void Member(const SfxRarFileHeader& header, uint8_t* name) override {
        const int32_t length = header.nameSize;
        for (int32_t i = 0; i < length; ++i) {
            if (name[i] == kBackslash) name[i] = kNameSeparator;
        }
        // Only names from a Win32 host are ANSI already.
        const int32_t charset = header.hostOs == kSfxRarHostWin32 ? kSfxNameAnsi : kSfxNameOem;
        char* path = SfxBuildTargetPath(name, length, charset);
        if (path == nullptr) {
            // Too long for a path: fails before any directory is made.
            SfxErrorBox(SFX_TEXT_WRITE_FAILED);
            g_Sfx->stop = 1;
            return;
        }
        SfxShowMemberPath(path);
        if (IsRarDirectory(header)) {
            SfxMakePath(path, false, false);
        } else {
            RarMemberFiller filler(header, decoder_, solid_);
            SfxCreateOutputFile(path, filler);
            SfxNoteSetupCandidate(path);
            if (solid_ && !filler.Filled()) DecodeSkippedSolidMember(header, decoder_);
        }
        SfxFree(path);
    }

private:
    SfxRarDecoder* decoder_;
    bool solid_;
};

}  // namespace

void SfxRarLoop::ExtractAll() {
    SfxReader& reader = *g_Sfx->reader;
    SfxRarArchive archive;
    SfxRarStatus status = FindRarArchive(reader, marker_, true, kSfxIntegrityWord, &archive);
    if (status != kSfxRarOk) {
        ReportWalkEnd(status);
        g_Sfx->stop = 1;
        return;
    }
    RarHost host(MakeDecoder(), archive.solid);
    int64_t total = 0;
    status = SumRarSizes(reader, host, archive, &total);
    if (status != kSfxRarOk) {
        ReportWalkEnd(status);
        g_Sfx->stop = 1;
        return;
    }
    g_Sfx->totalBytes = total;
    if (!SfxProbeTargetAndAskSpace()) return;
    // A name of its own size: NAME_SIZE reaches 65,535.
    uint8_t* names = static_cast<uint8_t*>(SfxAlloc(kSfxRarNameMax + 1));
    if (names == nullptr) {
        g_Sfx->stop = 1;
        return;
    }
    status = WalkRarMembers(reader, host, archive, names);
    ReportWalkEnd(status);
    SfxFree(names);
}
