#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
// The program-wide list of file masks the mask dialogs choose from: sorted
// without regard to letter case, the masks that differ only in case side by
// side with the upper-case one first, each exact mask once. It lives in one
// configuration section: a count and the masks under numbered keys.

// The masks (owned RcStrings), ordered by CompareStrings in kStringsNoCase.
extern SortedVector g_FileMasks;
// Held while a dialog changes the list.
extern TaskLock g_FileMaskLock;

// The masks of a start without a stored configuration, as text ids in the
// order they are inserted.
constexpr int32_t kBuiltinMaskCount = 73;
extern const int kBuiltinMaskTextIds[kBuiltinMaskCount];

// Texts of the list.
constexpr int kTextMaskSection = 885;
constexpr int kTextMaskKeyPrefix = 1254;
constexpr int kTextMaskCountKey = 1256;
constexpr int kTextMasksNotRead = 1520;

// The index of the exactly equal mask, or -1 - the index it would be
// inserted at.
int32_t FindFileMask(const RcString& mask);
// Inserts a copy unless the exact mask is listed; its index either way.
int32_t InsertFileMask(const RcString& mask);

// Reads the stored masks into the list (kept sorted, exact repeats left
// out) up to the first count or key that cannot be read; true when all of
// them were read. A configuration without the section stored no masks yet.
enum class StoredMasks : int32_t { kComplete, kIncomplete, kNone };
StoredMasks ReadStoredFileMasks();
// The section emptied and the list written into it, without marking the
// configuration modified.
void WriteFileMasks();

// The module's start and end: the lock and the list made and filled (the
// built-in masks on a fresh start or when none were stored; masks that
// could not all be read keep those read and say so with text 1520), and at
// exit the list saved and freed.
void InitFileMaskList();
void SaveFileMaskList();
