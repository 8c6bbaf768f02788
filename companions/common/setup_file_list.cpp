/*
 * Holds the file table and the decisions setup draws from it. The row index ties everything
 * together: the same number selects a table entry, its four checksum bytes and its SetupFileState,
 * so moving a row means moving its checksum too. CheckNeededFileStates turns filled-in states into
 * a go-on answer and a byte total, and CopyPercent turns such a total and the bytes done so far
 * into progress.
 */
#include "companions/common/setup_file_list.h"

#include <cstdint>
#include <cstring>

#include "companions/common/block_crc.h"
#include "foundation/system/byte_order.h"

// VELWIN16.DLL and the four viewer add-ons are optional here: nothing of
// this build makes them, while remove still takes old copies away.
const SetupFileRow kSetupFileList[kSetupFileRows] = {
    {"REMOVE.EXE", kCrcStop, kPresenceRequired, 0, 1},
    {"VELWIN.EXE", kCrcStop, kPresenceRequired, 0, 1},
    {"VELWIN16.DLL", kCrcStop, kPresenceOptional, 0, 1},
    {"VELWIN32.DLL", kCrcStop, kPresenceRequired, 0, 1},
    {"VELWIN95.DLL", kCrcStop, kPresenceRequired, 0, 1},
    {"VS_ARJ.DLL", kCrcStop, kPresenceOptional, kExtraToViewers, 2},
    {"VS_LHA.DLL", kCrcStop, kPresenceOptional, kExtraToViewers, 2},
    {"VS_RAR.DLL", kCrcStop, kPresenceOptional, kExtraToViewers, 2},
    {"VS_ZIP.DLL", kCrcStop, kPresenceOptional, kExtraToViewers, 2},
    {"MANDREX.EXE", kCrcStop, kPresenceRecommended, 0, 1},
    {"ORDER.EXE", kCrcStop, kPresenceRecommended, 0, 1},
    {"CMDCLOSE.PIF", kCrcNotChecked, kPresenceRecommended, 0, 1},
    {"CMDSHOW.PIF", kCrcNotChecked, kPresenceRecommended, 0, 1},
    {"CORVEX.DOT", kCrcNotChecked, kPresenceRecommended, 0, 1},
    {"CORVEX32.EXE", kCrcStop, kPresenceRecommended, 0, 1},
    {"CORVEX.HLP", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"CORVEX.INI", kCrcNotChecked, kPresenceOptional, kExtraToWindows, 2},
    {"CORVEX.GID", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"CORVEX.FTS", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"CORVEXD.HLP", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"CORVEXD.GID", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"CORVEXD.FTS", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"VELWIN.INI", kCrcNotChecked, kPresenceRecommended, 0, 1},
    {"VELWIN.ICS", kCrcNotChecked, kPresenceRecommended, 0, 1},
    {"VELWIN.DAT", kCrcStop, kPresenceRequired, 0, 1},
    {"VELWIN.HLP", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"VELWIN.GID", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"VELWIN.FTS", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"VELWIN.RTF", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"~VELINST.TST", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"WHATSNEW.HLP", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"WHATSNEW.GID", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"WHATSNEW.FTS", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"WHATELSE.HLP", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"WHATELSE.GID", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"WHATELSE.FTS", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"SETUP.DAT", kCrcNotChecked, kPresenceRequired, 0, 1},
    {"VELWIN.HST", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"FILE_ID.DIZ", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"LIZENZ.TXT", kCrcNotChecked, kPresenceOptional, 0, 1},
    {"LICENSE.TXT", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"README.TXT", kCrcCopyAndTell, kPresenceRecommended, 0, 1},
    {"SETUP.EXE", kCrcStop, kPresenceRequired, 0, 1},
};

// The table is not in alphabetical order, so the search goes row by row; "setup.exe" does not find
// "SETUP.EXE".
int32_t FindSetupFileRow(const char* name) {
    for (int32_t row = 0; row < kSetupFileRows; ++row) {
        if (strcmp(kSetupFileList[row].name, name) == 0) return row;
    }
    return -1;
}

bool SetupChecksumOf(const uint8_t* checksums, size_t size, int32_t row, uint32_t* crc) {
    // The size must be exactly 43 * 4 = 172 bytes, which also keeps the read below in bounds: row
    // 2 takes bytes 8 to 11, and row 42 the last four. On false, *crc is left as it was.
    if (size != kSetupChecksumsSize || row < 0 || row >= kSetupFileRows) return false;
    *crc = ReadLe32(checksums + static_cast<size_t>(row) * 4);
    return true;
}

// With expected 0 the bytes are not even read, because the test stops before BlockCrc32.
bool SetupChecksumMatches(uint32_t expected, const uint8_t* bytes, size_t count) {
    return expected == 0 || BlockCrc32(bytes, count) == expected;
}

// states must point to kSetupFileRows entries with source and size set. After an early return goOn
// is false, totalBytes covers only the rows before the one that stopped the check, and later rows
// keep their old bytesToCopy.
NeededFilesResult CheckNeededFileStates(SetupFileState* states, NeededFilesHost& host) {
    NeededFilesResult result;
    result.sourceInstallPossible = true;
    for (int32_t row = 0; row < kSetupFileRows; ++row) {
        const SetupFileRow& file = kSetupFileList[row];
        SetupFileState& state = states[row];
        if (file.presence == kPresenceRequired) {
            // A required file found in the archive only rules out the source installation and the
            // check goes on; a missing one clears the flag as well, then ends the check.
            if (state.source != kSourcePlain) result.sourceInstallPossible = false;
            if (state.source == kSourceMissing) {
                host.TellRequiredFileMissing(file.name);
                return result;
            }
        }
        // The order of the tests matters: the host is asked only once the file is known to be
        // recommended and missing, so no needless question appears.
        if (file.presence == kPresenceRecommended && state.source == kSourceMissing &&
            !host.AskGoOnWithoutFile(file.name)) {
            return result;
        }
        state.bytesToCopy = 0;
        if (state.source != kSourceMissing) {
            state.bytesToCopy = state.size;
            result.totalBytes += state.size;
            // totalBytes counts the extra copy while bytesToCopy stays the size of one: a
            // 1000-byte CORVEX.INI adds 2000 to the total. The addition is made once however many
            // bits are set, which fits the table, where no row sets more than one.
            if (file.extraTargets != 0) result.totalBytes += state.bytesToCopy;
        }
    }
    result.goOn = true;
    return result;
}

int32_t CopyPercent(int64_t done, int64_t total) {
    // Ruling out total <= 0 first keeps the division below from meeting a zero. For 1 of 3 the
    // result is 100 / 3 = 33, and 999 of 1000 gives 99, since the division rounds down.
    if (done <= 0 || total <= 0) return 0;
    if (done >= total) return 100;
    // Below this limit done * 100 still fits in 64 bits.
    constexpr int64_t kExactBelow = INT64_MAX / 100;
    // Past that, a divisor just above total / 100 keeps the result at or
    // below the exact percentage, so it reaches 100 only when done.
    const int64_t percent = done < kExactBelow ? done * 100 / total : done / (total / 100 + 1);
    return static_cast<int32_t>(percent);
}
