#pragma once
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_lock.h"
// The clipboard of menu entries that the menu editor and the main menu
// window cut, copy and paste through: one top node (an entry or a folder)
// followed by that folder's descendants in pre-order. Callers take its lock
// around each call.

struct Command;

struct MenuClipboard {
    TaskLock lock;
    CountedList* items;  // null while empty

    // Frees what was held (every node with its payload) and keeps the list.
    void SetItems(CountedList* list);
    // A copy of what is held, depths renumbered from 0 (the caller owns it);
    // null when empty or when memory ran low (after text 99).
    [[nodiscard]] CountedList* CopyItems() const;
    bool IsEmpty() const { return items == nullptr; }
};

// From CreateMenuClipboard to DestroyMenuClipboard; null otherwise.
extern MenuClipboard* g_MenuClipboard;
void CreateMenuClipboard();
void DestroyMenuClipboard();
// Puts a command entry holding the Command (taken over) into the clipboard
// under its lock; the Command is freed when there is no clipboard.
void CopyCommandToMenuClipboard(Command* command);
// The same for a node list (taken over): false, with the list freed, when
// there is no clipboard.
bool PutListInMenuClipboard(CountedList* list);
// Under the clipboard's lock: whether it holds nothing (also when there is
// no clipboard), and a copy of what it holds (null when empty).
bool MenuClipboardIsEmpty();
[[nodiscard]] CountedList* CopyFromMenuClipboard();
