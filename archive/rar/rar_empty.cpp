/*
 * Serves a member-less archive as one constant image, through a size and a build callback.
 */
#include "archive/rar/rar_empty.h"

#include <cstring>

namespace {

constexpr uint8_t kRarEmpty[20] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                                   0x00, 0x00, 0x0D, 0x00, 0, 0, 0, 0, 0, 0};

int32_t EmptyRarSize(int32_t) { return int32_t(sizeof kRarEmpty); }

// The caller must provide at least the 20 bytes EmptyRarSize reports.
void BuildEmptyRar(const EmptyArchiveInfo&, uint8_t* out) { memcpy(out, kRarEmpty, sizeof kRarEmpty); }

}  // namespace

const EmptyArchiveLayout kEmptyRarLayout = {EmptyRarSize, BuildEmptyRar};
