#pragma once
#include <windows.h>

#include <cstdint>
// Member names, directories and output files of the stubs. A name becomes a
// path inside the target directory that never leaves it and never names a
// device; an existing file is replaced only by a member known to be good.

enum SfxNameCharset : int32_t {
    kSfxNameOem = 0,   // the stored bytes are OEM text
    kSfxNameUtf8 = 1,  // the stored bytes are UTF-8 (converted to ANSI)
    kSfxNameAnsi = 2,  // the stored bytes are ANSI already (taken as they are)
};

// targetDir followed by the name's '/'-separated components, joined with
// '\', by the shared entry-name rule: the name is confined in place first
// (drives, leading '/', empty, "." and ".." parts dropped), then each
// component is made a safe name. Null when the path would pass 259
// characters or memory is short. The caller frees it (SfxFree).
char* SfxBuildTargetPath(uint8_t* name, int32_t length, int32_t charset);

// Makes the directory path (parentOnly: only those above its last
// component; probeOnly: makes nothing and leaves the current directory at
// the deepest existing ancestor). 0 with stop set when one cannot be made.
int32_t SfxMakePath(const char* path, bool parentOnly, bool probeOnly);

// What SfxCreateOutputFile needs of a member and how it fills the file.
class SfxMemberFiller {
public:
    virtual int64_t UnpackedSize() const = 0;
    virtual DWORD Attributes() const = 0;
    // Fills the open output file (g_Sfx->outputHandle); true on success,
    // false after showing what failed (or nothing, when cancelled).
    virtual bool Fill() = 0;

protected:
    ~SfxMemberFiller() = default;
};

// Binds g_Sfx->moveFileEx to the system's MoveFileExA where there is one.
void SfxBindMoveFileEx();

// Creates one output file, asks before replacing an existing one and fills
// it; the outcome is in g_Sfx->stop. A failed member leaves no file of its
// own and never removes or changes a file it did not create: a replaced
// file is kept until the new one has taken its place. Another file that
// answers to the path only through its 8.3 alias is not touched.
void SfxCreateOutputFile(const char* path, SfxMemberFiller& member);

// Gives the open output file the last-write time of an MS-DOS date and time,
// which the archives store as local time; false when that fails.
bool SfxSetOutputDosTime(WORD date, WORD time);

// Shows the box that a member's end code calls for (none for a complete or
// cancelled member); true only for a complete one.
bool SfxReportMemberEnd(int32_t code);
