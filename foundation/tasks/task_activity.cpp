/*
 * Records what the tasks are working on and which modal activities are open, and reports one that
 * is still running. A task's activity lies in its own Task record, while modal ones share one
 * sorted vector, which StartTaskServices must set up before it is used. FindRunningActivity looks
 * at the modal activities first and then walks the task ring once.
 */
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_platform.h"
#include "foundation/tasks/task_record.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"

// What tasks and modal system dialogs are doing, for the quit check of the
// end sequence, and the services that run beside the task ring.

namespace {

// Modal activities, owned, ordered by owner, then name (a missing name first).
SortedVector g_ModalActivities;

RcString* NameOrDefault(const RcString* name, int defaultTextId) {
    return NewStringCopy(name ? *name : GetText(defaultTextId));
}

}  // namespace

void StartTaskServices() {
    g_ModalActivities.Init(0, CompareNumberedTexts);
    StartWorkerThreads();
}

void StopTaskServices() {
    ClearActivityVector(&g_ModalActivities);
    StopWorkerThreads();
}

// Copies the name, so the caller keeps its own. A name already held is not released, so the record
// must be new or cleared.
void ActivityRecord::Init(int32_t ownerSerial, const RcString* activityName) {
    owner = ownerSerial;
    name = activityName ? NewStringCopy(*activityName) : nullptr;
}

void ActivityRecord::Clear() {
    RcString* old = name;
    name = nullptr;
    DeleteString(old);
}

// Takes ownership of name: it is stored in the current task's record, or deleted at once when
// there is no current task.
void SetTaskActivity(TaskKind kind, int32_t owner, RcString* name) {
    Task* current = CurrentTask();
    if (!current) {
        DeleteString(name);
        return;
    }
    EnterNoSwitch();
    current->flags = kind & kTaskKindMask;
    current->activity.owner = owner;
    RcString* old = current->activity.name;
    current->activity.name = name;
    DeleteString(old);
    LeaveNoSwitch();
}

// Hands out a copy of the name, which the caller must delete and which outlasts a later
// SetTaskActivity.
void GetTaskActivity(uint32_t* kind, int32_t* owner, RcString** name) {
    Task* current = CurrentTask();
    if (!current) {
        *kind = kTaskMain;
        *owner = -1;
        *name = nullptr;
        return;
    }
    *kind = current->flags;
    *owner = current->activity.owner;
    *name = current->activity.name ? NewStringCopy(*current->activity.name) : nullptr;
}

void AddModalActivity(int32_t owner, const RcString* name) {
    if (!TaskSystemRunning()) return;
    ActivityRecord* record = new ActivityRecord;
    record->Init(owner, name);
    g_ModalActivities.Insert(record);
}

void RemoveModalActivity(int32_t owner, const RcString* name) {
    // The probe only borrows the caller's name for the comparison, so it must not be cleared.
    // Without a match, nothing is removed.
    ActivityRecord probe = {owner, const_cast<RcString*>(name)};
    int32_t index = g_ModalActivities.SearchIndex(
        [](const void* element, const void* key) { return CompareNumberedTexts(element, key, 0); },
        &probe);
    if (index >= 0) RemoveActivityAt(&g_ModalActivities, index);
}

bool ModalActivityOpen() { return g_ModalActivities.count > 0; }

// Returns 0 when something runs and 1 when nothing does. A *name that is set belongs to the
// caller; *busy of 1 comes without a name.
int FindRunningActivity(int* busy, RcString** name, int32_t* owner) {
    *busy = 0;
    *name = nullptr;
    *owner = -1;
    Task* current = CurrentTask();
    if (current && g_ModalActivities.count > 0) {
        const ActivityRecord* first = static_cast<const ActivityRecord*>(g_ModalActivities.GetAt(0));
        *owner = first->owner;
        *name = NameOrDefault(first->name, 12);
        return 0;
    }
    if (!current) return 1;
    Task* task = current;
    do {
        uint32_t kind = KindOf(task);
        // A named operation outranks busy tasks met earlier: an ordinary task followed by an
        // operation gives *busy 0 and the operation's name.
        if (kind == kTaskOperation) {
            *busy = 0;
            *owner = task->activity.owner;
            *name = NameOrDefault(task->activity.name, 13);
            return 0;
        }
        if (kind == kTaskOrdinary || kind == kTaskInputEvent) *busy = 1;
        task = task->next;
    } while (task != current);
    return *busy ? 0 : 1;
}
