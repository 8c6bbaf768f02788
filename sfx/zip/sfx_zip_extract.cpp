/*
 * Extracts the ZIP archive held in the program's own file in two walks. The first adds up the
 * members' sizes and checks the integrity word before anything is written. The second goes through
 * the central directory and hands its entries to ZipHost::Member, which makes a directory or has
 * SfxCreateOutputFile fill a file through ZipMemberFiller. Failures travel through g_Sfx->stop,
 * which the walk reads back through Stopped().
 */
#include "sfx/zip/sfx_zip_extract.h"

#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_file_reader.h"
#include "sfx/runtime/sfx_integrity.h"
#include "sfx/runtime/sfx_output.h"
#include "sfx/runtime/sfx_output_sink.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"
#include "sfx/zip/sfx_zip_member.h"

namespace {

constexpr uint8_t kNameSeparator = '/';
constexpr uint8_t kBackslash = '\\';

int32_t TextOfStatus(SfxZipStatus status) {
    switch (status) {
    case kSfxZipNoArchive: return SFX_TEXT_NO_ZIP_ARCHIVE;
    case kSfxZipNoDescriptor: return SFX_TEXT_NO_DESCRIPTOR;
    case kSfxZipNoHeader: return SFX_TEXT_NO_FILE_HEADER;
    case kSfxZipStubDamaged: return SFX_TEXT_STUB_DAMAGED;
    case kSfxZipZip64: return SFX_TEXT_ZIP64;
    default: return SFX_TEXT_DAMAGED;
    }
}

// A walk that ended by itself (not by the host) shows why, once.
void ReportWalkEnd(SfxZipStatus status) {
    if (status == kSfxZipOk || status == kSfxZipStopped || g_Sfx->stop != 0) return;
    SfxErrorBox(TextOfStatus(status));
    g_Sfx->stop = 1;
}

void* AllocateWork(size_t bytes) { return SfxAlloc(bytes); }

// One file member: decoded into the open output file, then its CRC and
// last-write time.
class ZipMemberFiller final : public SfxMemberFiller {
public:
    ZipMemberFiller(const SfxZipCentral& entry, SfxZipWork& work) : entry_(entry), work_(work) {}
    int64_t UnpackedSize() const override { return entry_.size; }
    // The low byte holds the DOS attributes; the higher bits can carry another system's file mode.
    DWORD Attributes() const override { return entry_.externalAttributes & 0xFF; }

    bool Fill() override {
        DecodeMachine* machine = SfxDecodeMachine();
        if (machine == nullptr) {
            SfxErrorBox(SFX_TEXT_WRITE_FAILED);
            return false;
        }
        SfxOutputSink sink(machine);
        int32_t code = DecodeZipMember(*machine, *g_Sfx->reader, entry_, &sink, work_);
        // A decoder's complete says nothing of the CRC, so a mismatch turns it into damage here.
        // Other end codes are kept, so a cancelled member is not reported as damaged.
        if (code == kSfxEndComplete && machine->crc.Get() != entry_.crc) code = kSfxEndDamaged;
        // Set after the last write, since a later write would change the last-write time again.
        if (code == kSfxEndComplete && !SetTime()) code = kSfxEndWriteFailed;
        return SfxReportMemberEnd(code);
    }

private:
    // The stored DOS time is local time.
    bool SetTime() {
        FILETIME local, universal;
        return DosDateTimeToFileTime(entry_.date, entry_.time, &local) &&
               LocalFileTimeToFileTime(&local, &universal) &&
               SetFileTime(g_Sfx->outputHandle, nullptr, nullptr, &universal);
    }

    const SfxZipCentral& entry_;
    SfxZipWork& work_;
};

class ZipHost final : public SfxZipWalkHost {
public:
    bool Pump() override { return SfxPumpMessages(); }
    bool Stopped() override { return g_Sfx->stop != 0; }
    bool ContinueAfterFailure() override { return SfxContinueAfterFailure(); }

    void Member(const SfxZipCentral& entry, const uint8_t* storedName) override {
        uint8_t* name = const_cast<uint8_t*>(storedName);
        const int32_t length = entry.nameLength;
        for (int32_t i = 0; i < length; ++i) {
            if (name[i] == kBackslash) name[i] = kNameSeparator;
        }
        const bool directory = IsZipDirectory(entry, name);
        // Directories are sorted out first, so an entry that passes as both still gets its
        // directory.
        if (!directory && IsZipVolumeLabel(entry)) return;
        const int32_t charset = (entry.flags & kZipFlagUtf8) != 0 ? kSfxNameUtf8 : kSfxNameOem;
        char* path = SfxBuildTargetPath(name, length, charset);
        if (path == nullptr) {
            // Too long for a path: fails before any directory is made.
            SfxErrorBox(SFX_TEXT_WRITE_FAILED);
            g_Sfx->stop = 1;
            return;
        }
        SfxShowMemberPath(path);
        if (directory) {
            // A failure sets g_Sfx->stop, which the walk checks after Member returns.
            SfxMakePath(path, false, false);
        } else {
            ExtractFile(entry, path);
        }
        SfxFree(path);
    }

    SfxZipWork work;

private:
    void ExtractFile(const SfxZipCentral& entry, const char* path) {
        int64_t dataStart = 0;
        // Checked before SfxCreateOutputFile, so a bad local header leads to no question and no
        // file. DecodeZipMember looks the data up again and positions the reader itself.
        if (LocateZipMemberData(*g_Sfx->reader, entry, &dataStart) != kSfxZipOk) {
            SfxErrorBox(SFX_TEXT_DAMAGED);
            g_Sfx->stop = 1;
            return;
        }
        ZipMemberFiller filler(entry, work);
        SfxCreateOutputFile(path, filler);
        SfxNoteSetupCandidate(path);
    }
};

}  // namespace

void SfxZipLoop::ExtractAll() {
    ZipHost host;
    host.work.alloc = AllocateWork;
    SfxZipSizes sizes;
    SfxZipStatus status = SumZipSizes(*g_Sfx->reader, host, true, kSfxIntegrityWord, &sizes);
    if (status != kSfxZipOk) {
        ReportWalkEnd(status);
        // Needed for kSfxZipStopped, where ReportWalkEnd shows nothing and sets nothing.
        g_Sfx->stop = 1;
        return;
    }
    g_Sfx->totalBytes = sizes.totalBytes;
    if (!SfxProbeTargetAndAskSpace()) return;
    // One buffer serves the whole walk, which overwrites it with each entry's name.
    uint8_t* names = static_cast<uint8_t*>(SfxAlloc(kSfxZipNameMax + 1));
    if (names == nullptr) {
        g_Sfx->stop = 1;
        return;
    }
    status = WalkZipCentral(*g_Sfx->reader, host, sizes.centralStart, names);
    ReportWalkEnd(status);
    SfxFree(names);
}
