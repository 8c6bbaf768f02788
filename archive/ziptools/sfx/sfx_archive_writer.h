#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Self-extracting programs: a stub program from the stub data file followed
// by an archive. ZIP archives are copied record by record with their offsets
// moved by the stub's length; ARJ, RAR and LHA archives are copied as they
// are. Without a source the stub is followed by an empty archive of a kind
// the user chooses.

class FileSystem;
class ZipToolHost;

// The stubs of the stub data file, in its order.
enum SfxStubKind : int32_t {
    kSfxStubArj = 0,
    kSfxStubRar = 1,
    kSfxStubZip = 2,
    kSfxStubLha = 3,
};

// Results of WriteSfxArchive.
constexpr int kSfxWritten = 1;
constexpr int kSfxCancelled = 0;      // or a stream could not be opened (reported)
constexpr int kSfxNotPossible = -1;   // the source cannot be made self-extracting
constexpr int kSfxWriteError = -2;
constexpr int kSfxReadError = -3;

// The program path a source archive path suggests: a final root suffix
// removed and the extension replaced by the executable one.
[[nodiscard]] RcString SfxTargetFromSource(const RcString& sourcePath);

// Writes the self-extracting program at targetPath from sourcePath (empty:
// none, the host is asked for the archive kind). targetDirectory is the
// file system of the target's directory, held by the caller. Every failure
// has been told to the user through the host when this returns.
int WriteSfxArchive(ZipToolHost& host, const RcString& sourcePath, const RcString& targetPath,
                    FileSystem* targetDirectory);
