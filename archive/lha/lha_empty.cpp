#include "archive/lha/lha_empty.h"

namespace {

// A header size of 0 ends the archive.
constexpr uint8_t kLhaEndMark = 0;

int32_t EmptyLhaSize(int32_t) { return 1; }

void BuildEmptyLha(const EmptyArchiveInfo&, uint8_t* out) { out[0] = kLhaEndMark; }

}  // namespace

const EmptyArchiveLayout kEmptyLhaLayout = {EmptyLhaSize, BuildEmptyLha};
