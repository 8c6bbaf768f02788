/*
 * Classifies composite paths by their last character and by the length of their container part,
 * and applies the root test to normalised paths.
 */
#include "app/programs/path_checks.h"

#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextDot = 95;
constexpr int32_t kDriveContainerLength = 2;
constexpr char kRootMark = ':';

}  // namespace

bool EndsInRootMark(const RcString& path) {
    return !path.IsEmpty() && path.CStr()[path.GetLength() - 1] == kRootMark;
}

bool IsOnPlainDrive(const RcString& path) {
    AutoString container(GetContainerPart(path));
    // The length alone decides; the two characters themselves are not examined.
    return container->GetLength() == kDriveContainerLength;
}

int32_t FindLastDot(const RcString& name) {
    const RcString& dot = GetText(kTextDot);
    int32_t lastDot = -1;
    // For a.tar.gz the finds are 1 and 5, and 5 is returned.
    for (int32_t at = name.Find(0, dot); at >= 0; at = name.Find(at + 1, dot)) lastDot = at;
    return lastDot;
}

RcString UsablePath(const RcString& path) {
    AutoString normalized(NormalizeValidPath(path));
    if (normalized->IsEmpty() || EndsInRootMark(normalized)) return SharedEmptyText();
    return normalized.Detach();
}
