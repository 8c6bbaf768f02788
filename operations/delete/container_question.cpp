#include "operations/delete/container_question.h"

#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "operations/delete/delete_walk.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextNoRecycleBinInContainers = 297;
// The tick of the question: bit 0x400 of the second option word.
constexpr SuppressBit kNoRecycleBinSuppressed = {8, 0x400};
constexpr int32_t kQuestionHelp = static_cast<int32_t>(0x9739BBCEu);
// A drive's root path, "X:"; a container's is its file's path.
constexpr int32_t kDriveRootLength = 2;

}  // namespace

bool ConfirmDeleteWithoutRecycleBin(FileSystem* fileSystem, uint32_t deleteFlags, WindowBase* owner) {
    if (!(deleteFlags & kDeleteUseBin) || fileSystem->RootPath().GetLength() <= kDriveRootLength) return true;
    return ConfirmUnlessSuppressed(GetText(kTextNoRecycleBinInContainers), GetText(kTextOk), GetText(kTextCancel),
                                   kNoRecycleBinSuppressed, owner, kQuestionHelp) == 1;
}
