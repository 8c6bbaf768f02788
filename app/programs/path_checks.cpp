#include "app/programs/path_checks.h"

#include "foundation/paths/paths.h"

namespace {

constexpr int32_t kDriveContainerLength = 2;
constexpr char kRootMark = ':';

}  // namespace

bool EndsInRootMark(const RcString& path) {
    return !path.IsEmpty() && path.CStr()[path.GetLength() - 1] == kRootMark;
}

bool IsOnPlainDrive(const RcString& path) {
    AutoString container(GetContainerPart(path));
    return container->GetLength() == kDriveContainerLength;
}

RcString UsablePath(const RcString& path) {
    AutoString normalized(NormalizeValidPath(path));
    if (normalized->IsEmpty() || EndsInRootMark(normalized)) return SharedEmptyText();
    return normalized.Detach();
}
