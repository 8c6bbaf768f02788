// velfs mkimg and label: blank FAT12 floppy images made by the layer's own
// image writer, and volume labels read and set through the file system of
// a drive or container root.
#include <windows.h>

#include <cstring>

#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "fs/containers/new_container.h"
#include "tools/velfs/velfs.h"

namespace {

// Pairs a size as typed on the command line with the type that WriteBlankDiskImage is given.
struct ImageSize {
    const char* name;
    int32_t type;
};

// The 1.68 MB size takes the first of its three layouts.
constexpr ImageSize kImageSizes[] = {
    {"360K", kNewImage360},   {"720K", kNewImage720},   {"1.2M", kNewImage1200},
    {"1.44M", kNewImage1440}, {"1.68M", kNewImage1680},
};

// Case does not matter, so "1.44m" finds kNewImage1440. The -1 for an unlisted size works because
// VelfsMakeImage takes anything below zero as no match; the listed types must stay non-negative.
int32_t ImageTypeOfSize(const char* size) {
    for (const ImageSize& entry : kImageSizes) {
        if (_stricmp(entry.name, size) == 0) return entry.type;
    }
    return -1;
}

}  // namespace

// The size is checked before the path is opened, so a mistyped size ends the command before any
// file system is involved.
int VelfsMakeImage(const VelfsArgs& args) {
    const int32_t type = ImageTypeOfSize(args.operands[1]);
    if (type < 0) {
        return VelfsFail(args.command, args.operands[1], "not an image size (360K 720K 1.2M 1.44M 1.68M)", 0);
    }
    VelfsPath image;
    if (!image.Open(args.command, args.operands[0])) return kVelfsFailed;
    if (image.inner.IsEmpty()) return VelfsFail(args.command, image.full.CStr(), "a root is not a file", 0);
    // This refusal also protects the clean-up below: VelfsRemoveTree is reached only for a name
    // that was missing here, never for an image that was there before.
    if (image.Stat(nullptr) != kVelfsMissing) {
        return VelfsFail(args.command, image.full.CStr(), "exists already", 0);
    }
    FileStream stream;
    if (!stream.Open(image.fileSystem, image.inner, FileStream::kModeWrite, kOpCopyMove)) {
        return VelfsFail(args.command, image.full.CStr(), nullptr, TakeTaskError(1));
    }
    // Clears what earlier steps left, so that the error taken after the write belongs to the
    // write.
    SetTaskError(kErrNone);
    const int written = WriteBlankDiskImage(&stream, type);
    // Taken before Close, so the write's own error is the one reported. An error from Close counts
    // only when the write recorded none.
    int32_t error = TakeTaskError(1);
    const int closed = stream.Close();
    if (error == kErrNone && !closed) error = TakeTaskError(1);
    if (written && closed) return kVelfsOk;
    // A half-written image is not left behind.
    RcString shown;
    shown.InitCopy(image.full);
    VelfsRemoveTree(args.command, image.fileSystem, image.inner, shown, 0);
    shown.Release();
    // The error was taken before the removal, so trouble while removing cannot replace the reason
    // given here.
    return VelfsFail(args.command, image.full.CStr(), nullptr, error ? error : kErrWriteFailed);
}

int VelfsLabel(const VelfsArgs& args) {
    VelfsPath root;
    if (!root.Open(args.command, args.operands[0])) return kVelfsFailed;
    if (!root.inner.IsEmpty()) {
        return VelfsFail(args.command, root.full.CStr(), "not the root of a drive or container", 0);
    }
    FileSystem* fileSystem = root.fileSystem;
    // The lock spans the label call and the taking of its error, and is given back before anything
    // is printed.
    fileSystem->Lock();
    SetTaskError(kErrNone);
    if (args.count == 1) {
        RcString label = fileSystem->GetVolumeLabel();
        // An error while reading is dropped: the command prints the label it got back and returns
        // kVelfsOk.
        TakeTaskError(1);
        fileSystem->Unlock();
        VelfsWriteText(label.CStr());
        VelfsWriteText("\n");
        label.Release();
        return kVelfsOk;
    }
    RcString label;
    label.InitCStr(args.operands[1]);
    const int set = fileSystem->SetVolumeLabel(label);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    label.Release();
    // Success needs both a true return and no recorded error. A refusal that recorded nothing is
    // reported as kErrLabelFailed.
    if (set && error == kErrNone) return kVelfsOk;
    return VelfsFail(args.command, root.full.CStr(), nullptr, error ? error : kErrLabelFailed);
}
