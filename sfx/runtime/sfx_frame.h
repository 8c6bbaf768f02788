#pragma once
#include <cstdint>
// What every stub does from start to exit around its format's main loop:
// the target dialog, the program's own file, the free-space question, the
// failure question after a member, the SETUP.EXE rule and the exit code.

class SfxFormatLoop {
public:
    // Walks the archive in the reader (g_Sfx->reader): sums the sizes into
    // totalBytes, calls SfxProbeTargetAndAskSpace, then extracts.
    virtual void ExtractAll() = 0;

protected:
    ~SfxFormatLoop() = default;
};

// The program's whole run; ends the process with stop as its exit code.
[[noreturn]] void SfxRunProgram(SfxFormatLoop& format);

// Leaves the current directory on the target's drive and asks when the free
// space is short; false when the user does not want to go on (stop set).
bool SfxProbeTargetAndAskSpace();

// After a member: remembers path as the set-up program when it is the first
// SETUP.EXE extracted without failure.
void SfxNoteSetupCandidate(const char* path);

// After a member that set stop: false ends the walk; true (No to the
// question) clears stop and goes on.
bool SfxContinueAfterFailure();

// The working directory ShellExecuteA gets for a set-up program at path
// (path without "\SETUP.EXE", keeping the '\' of a drive root), in out.
void SfxSetupDirectory(const char* path, char* out);
