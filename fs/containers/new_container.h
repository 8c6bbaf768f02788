#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
// New archives and disk images. When a path names a container file that
// does not exist yet, the factory asks CreateContainer to make it: the kind
// comes from the file's extension or from questions to the user, the file
// gets the bytes of an empty archive (after a self-extractor stub when a
// program is wanted) or a blank formatted floppy image, and is then opened
// as a file system of its kind. The stub writer also serves the command
// that makes self-extracting programs.

class FileStream;

// Container types of a new container.
enum NewContainerType : int32_t {
    kNewArj = 0,
    kNewRar = 1,
    kNewZip = 2,
    kNewLha = 3,
    kNewTar = 4,
    kNewGzip = 5,  // also TAR in GZIP
    // 6 to 9: a self-extracting program whose archive type is the number - 6.
    kNewSfxArj = 6,
    kNewSfxRar = 7,
    kNewSfxZip = 8,
    kNewSfxLha = 9,
    // 10 to 16: blank disk images.
    kNewImage360 = 10,
    kNewImage720 = 11,
    kNewImage1200 = 12,
    kNewImage1440 = 13,
    kNewImage1680 = 14,  // 14, 15 and 16: the three 1.68 MB layouts
    kNewImageLast = 16,
};
constexpr int32_t kNewSfxOffset = 6;
constexpr int32_t kNewImageFirst = kNewImage360;
// Presets 1 to 7 of CreateContainer pick image types 10 to 16.
constexpr int32_t kNewImagePresetOffset = 9;
constexpr int32_t kNewImagePresetLast = 7;

// The self-extractor stubs in the stub data file, in file order.
constexpr int32_t kSfxStubCount = 4;

// A blank image: tracks x bytes per track, the first track holding the boot
// sector and the start of both FATs; format is the floppy format number.
struct BlankImageLayout {
    int32_t format;
    int32_t tracks;
    int32_t bytesPerTrack;
};
// The layout of an image type (10 to 16); null for other types.
const BlankImageLayout* GetBlankImageLayout(int32_t type);
// Bytes of the buffer the first track is built in (21 sectors).
constexpr int32_t kBlankImageBufferBytes = 10752;

// The type that a container file's name decides (the composite path of the
// file, without the final ':'): 0 to 5, or 6 (self-extracting program, type
// still to be chosen) or 7 (disk image, size still to be chosen); -1 when
// the name has no container extension.
constexpr int32_t kNewChooseSfx = 6;
constexpr int32_t kNewChooseImage = 7;
int32_t ContainerChoiceOfName(const RcString& containerPath);

// The type of a new container for rootPath (the container file's path and
// ':'): from the name, else from questions; the preset (1 to 7) picks an
// image type without asking. -1 when the user cancelled.
int32_t ChooseContainerType(const RcString& rootPath, int32_t preset);

// Makes the missing container of rootPath and opens it: the new file system
// with one reference, or null with task error 2 (cancelled, cannot be made,
// a file that is not empty is in the way). When the file was made but no
// class opens it, null with that class's error (1: not recognised). preset:
// 0 ask, 1 to 7 an image type (10 to 16) when the name names an image.
FileSystem* CreateContainer(const RcString& rootPath, int32_t preset);

// CreateContainer once the type (0 to 16) is chosen: makes the file of
// rootPath and opens it, with the same results.
FileSystem* CreateContainerOfType(const RcString& rootPath, int32_t type);

// Appends the stub of an archive type (0 ARJ, 1 RAR, 2 ZIP, 3 LHA) from the
// stub data file to an open stream. 1 on success; 0 on failure with the
// task error cleared.
int WriteSelfExtractorStub(FileStream* stream, int32_t archiveType);

// The size of the stub of an archive type in the stub data file; 0 when the
// file holds none for it (size 0) or cannot be read. The task error is
// cleared.
int64_t SelfExtractorStubSize(int32_t archiveType);

// Appends the empty-archive bytes of type 0 to 5 at the stream position
// (the layouts the archive engine registered; fails without one);
// name is the archive file's name (GZIP stores it without its extension).
// A ZIP end record points at its own position, so it suits a stub before
// it. 1 on success; 0 on failure with the task error cleared.
int WriteEmptyArchive(FileStream* stream, int32_t type, const RcString& name);

// The name a GZIP archive stores for the TAR file inside: the archive's
// name without its last extension, and unless what remains has the
// extension TAR (text 777), with ".tar" (text 778) appended.
[[nodiscard]] RcString GzipStoredName(const RcString& archiveName);

// Appends a blank formatted image of type 10 to 16, track by track. 1 on
// success; 0 with the task error of the failed write.
int WriteBlankDiskImage(FileStream* stream, int32_t type);

// Removes a container file whose making failed: it is deleted, the volume
// information invalidated and its entry taken out of its listing. path is
// below the root of fileSystem.
void DiscardNewContainer(FileSystem* fileSystem, const FileNameString& path);

// Makes CreateContainer the factory's way to create missing containers.
void InstallNewContainers();

// Calls into the program's dialogs: replaceable entries, each with a working
// default.
struct NewContainerHooks {
    // A choice among the '\n'-separated labels of text labelsTextId, plus
    // Cancel: 1 for the first label, 2 for the second, ...; 0 or the label
    // count + 1 for Cancel. text is the whole question; textId the id of its
    // first text. Default: one AskUser question per label
    // (QuestionKind::Confirm, MB_YESNOCANCEL, textId): Yes takes the label,
    // No offers the next one, Cancel (or No to the last) cancels.
    int32_t (*askChoice)(const RcString& text, int32_t textId, int32_t labelsTextId);
    // The full path of the stub data file. Default: the program's directory
    // followed by text 776.
    RcString (*stubDataPath)();
    // Fills buffer (kBlankImageBufferBytes) with the boot sector and the
    // heads of both FATs of a floppy format; gives the volume serial number.
    // Default: the layer's FAT12 boot sector.
    uint32_t (*buildBootSector)(uint8_t* buffer, int32_t format, int32_t value1, int32_t value2);
};
extern NewContainerHooks g_NewContainerHooks;
void ResetNewContainerHooks();
