#include "operations/delete/container_question.h"

#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "operations/delete/delete_walk.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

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
    const WindowSerialId ownerId = owner ? owner->GetId() : kNoWindow;
    const int32_t answer = ConfirmUnlessSuppressed(GetText(kTextNoRecycleBinInContainers), GetText(kTextOk),
                                                   GetText(kTextCancel), kNoRecycleBinSuppressed, owner, kQuestionHelp);
    // The box's end ran in its own event task, which took the owner's lock
    // back: the asking task holds it again, as before the question.
    EnterNoSwitch();
    if (WindowBase* found = ownerId != kNoWindow ? FindWindowBySerial(ownerId) : nullptr) {
        if (found->Lock().count > 0) found->Lock().owner = CurrentTask();
    }
    LeaveNoSwitch();
    return answer == 1;
}
