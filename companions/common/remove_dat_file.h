#pragma once
#include <windows.h>

#include "companions/common/remove_writer.h"
// REMOVE.DAT in a directory as the writer's target: the records go into
// REMOVE.$$$ beside it, which takes REMOVE.DAT's place only when all are
// written; a failure leaves REMOVE.DAT as it was. Where the system cannot
// replace a file in one step (Windows 95), the old file is renamed aside,
// the new one renamed into place, and the old one put back when that fails.

class RemoveDatFile final : public RemoveDatTarget {
public:
    // directory: without a trailing '\' (a drive root "C:\" is taken too).
    explicit RemoveDatFile(const char* directory);
    ~RemoveDatFile();
    RemoveDatFile(const RemoveDatFile&) = delete;
    RemoveDatFile& operator=(const RemoveDatFile&) = delete;

    bool BeginReplacement() override;
    bool Write(const uint8_t* bytes, int32_t count) override;
    bool CommitReplacement() override;
    void AbandonReplacement() override;
    // False when the directory's paths do not fit: every step then fails.
    bool PathsFit() const { return fits_; }

private:
    char target_[MAX_PATH];
    char temporary_[MAX_PATH];
    char aside_[MAX_PATH];
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool fits_ = false;
};
