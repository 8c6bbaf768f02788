#pragma once
#include <cstddef>
#include <cstdint>
// The product's file list, compiled into setup and remove, and what setup
// decides from it without Windows: SETUP.DAT's checksums (4 bytes a row,
// nothing else), the check of what is present with its two passes, the
// bytes to copy (64-bit, a file with an extra target counted twice) and the
// progress in percent.

enum SetupCrcMode : int32_t {
    kCrcNotChecked = 0,
    kCrcCopyAndTell = 1,  // a plain file that differs is copied, the user told
    kCrcStop = 2,         // a plain file that differs is not copied; setup stops
};

enum SetupPresence : int32_t {
    kPresenceOptional = 0,     // silently left out when missing
    kPresenceRecommended = 1,  // a question when missing
    kPresenceRequired = 2,     // no installation without it
};

// extraTargets bits: where the copies after the first go, each bit once.
constexpr int32_t kExtraToViewers = 1;   // system directory + "\VIEWERS"
constexpr int32_t kExtraToWindows = 2;   // the Windows directory

struct SetupFileRow {
    const char* name;
    SetupCrcMode crcMode;
    SetupPresence presence;
    int32_t extraTargets;
    int32_t copies;
};

constexpr int32_t kSetupFileRows = 43;
extern const SetupFileRow kSetupFileList[kSetupFileRows];
// The row of a name (exact comparison), or -1.
int32_t FindSetupFileRow(const char* name);

// SETUP.DAT: one little-endian CRC-32 per row.
constexpr size_t kSetupChecksumsSize = kSetupFileRows * 4;
// The row's CRC-32 (0: not checked); false when the file is not exactly
// one value per row.
bool SetupChecksumOf(const uint8_t* checksums, size_t size, int32_t row, uint32_t* crc);
// True when expected is 0 or the bytes' CRC-32 equals it.
bool SetupChecksumMatches(uint32_t expected, const uint8_t* bytes, size_t count);

enum SetupFileSource : int32_t {
    kSourceMissing = 0,
    kSourcePlain = 1,    // beside SETUP.EXE
    kSourceArchive = 2,  // a member of the data archive
};

struct SetupFileState {
    SetupFileSource source = kSourceMissing;
    int64_t size = 0;
    int64_t bytesToCopy = 0;
};

// What the check asks of setup: the two messages.
class NeededFilesHost {
public:
    virtual void TellRequiredFileMissing(const char* name) = 0;
    // True to go on without the file.
    virtual bool AskGoOnWithoutFile(const char* name) = 0;

protected:
    ~NeededFilesHost() = default;
};

struct NeededFilesResult {
    bool goOn = false;
    bool sourceInstallPossible = false;  // every required file lies beside SETUP.EXE
    int64_t totalBytes = 0;
};

// The second pass over the states the first pass found (source and size of
// every row): fills bytesToCopy and the totals, stopping at a missing
// required file or a question answered No.
NeededFilesResult CheckNeededFileStates(SetupFileState* states, NeededFilesHost& host);

// done of total in percent, 0 to 100, without overflow for any 64-bit sizes.
int32_t CopyPercent(int64_t done, int64_t total);
