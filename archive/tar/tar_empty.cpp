/*
 * Reports a fixed size of 512 bytes and zeroes exactly that many, so out must have room for them.
 */
#include "archive/tar/tar_empty.h"

#include <cstring>

namespace {

constexpr int32_t kTarBlockBytes = 512;

int32_t EmptyTarSize(int32_t) { return kTarBlockBytes; }

void BuildEmptyTar(const EmptyArchiveInfo&, uint8_t* out) { memset(out, 0, kTarBlockBytes); }

}  // namespace

const EmptyArchiveLayout kEmptyTarLayout = {EmptyTarSize, BuildEmptyTar};
