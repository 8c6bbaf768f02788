/*
 * Keeps one global clipboard of menu nodes and moves node lists in and out of it. A list put in is
 * taken over, even when there is no clipboard, and a list taken out is a copy, so the same content
 * can be pasted repeatedly. The put, copy and empty-test functions hold the lock while they use
 * the items; creating and destroying do not take it.
 */
#include "menus/trees/menu_clipboard.h"

#include "app/commands/command.h"
#include "menus/trees/menu_node.h"

MenuClipboard* g_MenuClipboard = nullptr;

void MenuClipboard::SetItems(CountedList* list) {
    // The list passed in must not be the one already held, or it would be freed here while still
    // stored.
    CountedList* old = items;
    items = list;
    DeleteMenuNodeList(old);
}

CountedList* MenuClipboard::CopyItems() const {
    if (!items) return nullptr;
    return CopyMenuSubtree(*items, 0, true);
}

void CreateMenuClipboard() {
    if (g_MenuClipboard) DestroyMenuClipboard();
    g_MenuClipboard = new MenuClipboard;
    g_MenuClipboard->lock.Init(0);
    g_MenuClipboard->items = nullptr;
}

void DestroyMenuClipboard() {
    MenuClipboard* clipboard = g_MenuClipboard;
    if (!clipboard) return;
    // Cleared before anything is freed, so the global never points to a deleted clipboard.
    g_MenuClipboard = nullptr;
    DeleteMenuNodeList(clipboard->items);
    delete clipboard;
}

void CopyCommandToMenuClipboard(Command* command) {
    if (!g_MenuClipboard) {
        delete command;
        return;
    }
    PutListInMenuClipboard(NewSingleCommandList(command));
}

bool PutListInMenuClipboard(CountedList* list) {
    MenuClipboard* clipboard = g_MenuClipboard;
    if (!clipboard) {
        DeleteMenuNodeList(list);
        return false;
    }
    clipboard->lock.Lock();
    clipboard->SetItems(list);
    clipboard->lock.Unlock();
    return true;
}

bool MenuClipboardIsEmpty() {
    MenuClipboard* clipboard = g_MenuClipboard;
    if (!clipboard) return true;
    clipboard->lock.Lock();
    const bool empty = clipboard->IsEmpty();
    clipboard->lock.Unlock();
    return empty;
}

CountedList* CopyFromMenuClipboard() {
    MenuClipboard* clipboard = g_MenuClipboard;
    if (!clipboard) return nullptr;
    clipboard->lock.Lock();
    CountedList* copy = clipboard->CopyItems();
    clipboard->lock.Unlock();
    return copy;
}
