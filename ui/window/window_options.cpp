/*
 * Loads a window's options from a configuration section and writes its position and its modal
 * child's options back. LoadOptionsFromSection first turns the requested name into the section to
 * read, then passes that to LoadOptions and tries a fallback section after a failure. SavePosition
 * relies on GetLeft and GetTop, which ask Windows and use normalRect_ when there is no answer.
 */
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/upcalls.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

// A window's options in a section of the configuration.

namespace {

constexpr int kTextEmpty = 0;
constexpr int kTextOk = 1;
constexpr int kTextSetSeparator = 23;
// Key of an anonymous section that stands for its kind's default options.
constexpr int kTextDefaultMarker = 41;
constexpr int kTextLeftKey = 453;
constexpr int kTextTopKey = 454;
constexpr int kTextNamedSectionUnreadable = 564;
constexpr int kTextCommandSectionUnreadable = 1947;
constexpr int kTextDefaultSectionUnreadable = 1948;
// Anonymous sections (the options of one command) begin with this.
constexpr char kAnonymousMark = '!';

bool CarriesDefaultMarker(const RcString& section) {
    // The value read is ignored; what counts is whether the read raised a task error.
    ReadConfigBool(section, GetText(kTextDefaultMarker));
    return TakeTaskError(1) == 0;
}

}  // namespace

void WindowBase::LoadOptionsFromSection(const RcString& name) {
    // The lock may have to be waited for, which a no-switch region forbids.
    const bool leftRegion = InNoSwitch() && IsConfigLocked();
    if (leftRegion) LeaveNoSwitch();
    LockConfig();
    AutoString used(RcString{});
    used.Get().InitCopy(name);
    int unreadableText = kTextNamedSectionUnreadable;
    if (name.GetLength() > 0 && name.text[0] == kAnonymousMark) {
        if (CarriesDefaultMarker(name)) {
            // A marked section is replaced by the default section of the window's command kind; if
            // that is marked too, the fallback section is used.
            used.Reset(g_UiUpcalls.defaultSectionName(commandKind_));
            if (CarriesDefaultMarker(used)) used.Get().Assign(GetText(kTextEmpty));
        }
        // An unchanged name means the command's own section was to be read, so the error text
        // names that one and not the default.
        unreadableText = used->Equals(name) ? kTextCommandSectionUnreadable : kTextDefaultSectionUnreadable;
    } else {
        AutoString setPrefix(ConcatStr(optionsPrefix_, GetText(kTextSetSeparator)));
        if (name.Equals(setPrefix)) used.Reset(FindListedSectionByPrefix(setPrefix));
    }
    // Each LoadOptions call here follows a LockConfig, and this function has no UnlockConfig of
    // its own; keep that pairing when adding a path.
    if (!LoadOptions(used, 1)) {
        g_Upcalls.showErrorBox1(unreadableText, kTextOk);
        LockConfig();
        LoadOptions(GetText(kTextEmpty), 1);
    }
    if (leftRegion) EnterNoSwitch();
}

void WindowBase::SaveModalChildOptions() {
    // The window's lock is taken before the configuration's and released after it. The child
    // writes into this window's section.
    lock_.Lock();
    LockConfig();
    CreateConfigSection(optionsSection_);
    if (modalChild_) modalChild_->SaveOptions(optionsSection_);
    UnlockConfig();
    optionsSaved_ = true;
    lock_.Unlock();
}

int32_t WindowBase::GetLeft() const {
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement fails unless length is set. Its normal position is the restored one, even
    // while the window is minimized.
    placement.length = sizeof(placement);
    if (handle_ && GetWindowPlacement(handle_, &placement)) return placement.rcNormalPosition.left;
    return normalRect_.left;
}

int32_t WindowBase::GetTop() const {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (handle_ && GetWindowPlacement(handle_, &placement)) return placement.rcNormalPosition.top;
    return normalRect_.top;
}

void WindowBase::SavePosition(const RcString& section) {
    int32_t left = GetLeft();
    int32_t top = GetTop();
    if (g_UserInterfaceEnding) {
        left -= g_WorkArea.originLeft;
        top -= g_WorkArea.originTop;
    }
    WriteConfigInt(section, GetText(kTextLeftKey), left);
    WriteConfigInt(section, GetText(kTextTopKey), top);
}
