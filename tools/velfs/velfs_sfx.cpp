// sfx: makes a self-extracting program from an archive (or, without one,
// a program holding an empty archive of the kind the type question picks)
// through the same run as the program's dialog; its questions and messages
// go through the answer file.
#include <windows.h>

#include "archive/ziptools/sfx/sfx_archive_writer.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "tools/velfs/velfs.h"
#include "tools/velfs/velfs_zip_tool_host.h"

namespace {

constexpr int kTextProgramExtension = 165;  // "EXE"

const char* ReasonOf(int result) {
    switch (result) {
        case kSfxCancelled: return "cancelled, or a file could not be opened; nothing was made";
        case kSfxNotPossible: return "no self-extracting program can be made of it; nothing was made";
        case kSfxReadError: return "the archive could not be read to its end; nothing was made";
        default: return "the program could not be written; nothing was made (an existing file stays)";
    }
}

}  // namespace

int VelfsSfx(const VelfsArgs& args) {
    const bool withSource = args.count == 2;
    const char* typedTarget = args.operands[args.count - 1];
    VelfsPath target;
    if (!target.Open(args.command, typedTarget)) return kVelfsFailed;
    AutoString extension(GetExtension(target.full));
    extension->ToUpper();
    if (!extension->Equals(GetText(kTextProgramExtension))) {
        return VelfsFail(args.command, typedTarget, "the name of a self-extracting program must end in .EXE", 0);
    }
    VelfsPath source;
    if (withSource && !source.Open(args.command, args.operands[0])) return kVelfsFailed;
    AutoString sourcePath;
    if (withSource) sourcePath.Reset(source.full.Mid(0, source.full.GetLength()));
    // The run opens the source itself: the resolved path holds only its
    // drive.
    source.Close();
    VelfsZipToolHost host;
    const int result = WriteSfxArchive(host, sourcePath, target.full, target.fileSystem);
    if (result == kSfxWritten) return kVelfsOk;
    return VelfsFail(args.command, withSource ? args.operands[0] : typedTarget, ReasonOf(result), 0);
}
