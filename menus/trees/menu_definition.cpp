/*
 * Keeps the menu definitions, each with a name, file masks and a node tree, in one vector that
 * owns them and is sorted by name. Lookups search that vector by name, and a built-in menu is
 * found through its default name. When a file name matches one of a definition's masks, copies of
 * its entries go into the caller's node list. CreateMenuDefinitionList must run before any insert
 * or search, as it sets the comparator, and the list functions leave locking to their callers.
 */
#include "menus/trees/menu_definition.h"

#include "app/commands/command.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/wildcards.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"

int32_t g_MenuEditorModified = 0;
SortedVector g_MenuDefinitions = {nullptr, 0, 0, 0, 0, nullptr};

namespace {

TaskLock g_DefinitionLock = {nullptr, 0, 0};

int CompareDefinitions(const void* a, const void* b, uint32_t) {
    return static_cast<const MenuDefinition*>(a)->name.Compare(static_cast<const MenuDefinition*>(b)->name);
}

// Must order names exactly as CompareDefinitions does, or searches would miss definitions that are
// in the list.
int CompareDefinitionKey(const void* element, const void* key) {
    return static_cast<const MenuDefinition*>(element)->name.Compare(*static_cast<const RcString*>(key));
}

void InitMaskVector(SortedVector* masks) { masks->Init(0, CompareStrings, kStringsAscending); }

}  // namespace

MenuDefinition::MenuDefinition(const RcString& menuName) : tree(&g_MenuEditorModified, GetText(kTextMenuTreeName)) {
    name.InitCopy(menuName);
    InitMaskVector(&masks);
}

MenuDefinition::~MenuDefinition() {
    ClearStringVector(&masks);
    name.Release();
}

void MenuDefinition::Destroy(void* definition) { delete static_cast<MenuDefinition*>(definition); }

// other must be a different definition: the masks are cleared before those of other are read.
void MenuDefinition::InitCopy(const MenuDefinition& other) {
    name.Assign(other.name);
    ClearStringVector(&masks);
    InitMaskVector(&masks);
    for (int32_t i = 0; i < other.masks.Count(); ++i) {
        masks.Insert(NewStringCopy(*static_cast<const RcString*>(other.masks.GetAt(i))));
    }
    tree.Assign(other.tree);
}

MenuDefinition* MenuDefinition::NewCopy(const MenuDefinition& other) {
    auto* copy = new MenuDefinition(other.name);
    copy->InitCopy(other);
    return copy;
}

void MenuDefinition::AddMask(const RcString& mask) {
    if (masks.FindEqual(&mask)) return;
    masks.Insert(NewStringCopy(mask));
}

int32_t MenuDefinition::BuiltinNumber() const { return FindBuiltinMenuName(name); }

// The target must already hold its root at index 0. Each copy goes in at its source index, so
// entries 1 to i - 1 stand at the same positions in both lists, and a parent's index found in the
// source is valid in the target too.
void MenuDefinition::AppendEntriesTo(CountedList* target) const {
    const CountedList& source = tree.nodes;
    for (int32_t i = 1; i < source.Count(); ++i) {
        const MenuNode* node = MenuNodeAt(&source, i);
        MenuNode* copy = NewNodeCopy(*node);
        // A named node starts as its own last child and stays so unless a child is added below.
        if (copy->name) copy->lastChild = copy;
        target->InsertAt(copy, i);
        const bool insertedLast = i == target->LastIndex();
        const int32_t parentIndex = FindParentIndex(source, node->parent, i - 1);
        MenuNode* parent = MenuNodeAt(target, parentIndex);
        copy->parent = parent;
        // Later children overwrite earlier ones, so a folder ends with its true last child. The
        // root is changed only if the copy ended the target; otherwise the target's own entries
        // follow and its last child stays. With X in the target and folder A holding B in the
        // source, the result is A, B, X: A's last child becomes B, the root's stays X.
        if (parentIndex > 0 || insertedLast) parent->lastChild = copy;
    }
}

bool MenuDefinition::AppendIfMatch(CountedList* target, const FileNameString& fileName) const {
    for (int32_t i = 0; i < masks.Count(); ++i) {
        if (MatchWildcard(fileName, *static_cast<const RcString*>(masks.GetAt(i)))) {
            AppendEntriesTo(target);
            return true;
        }
    }
    return false;
}

void MenuDefinition::AddCommand(Command* command) {
    MenuNode* root = tree.Root();
    MenuNode* node = NewCommandNode(root, command);
    tree.AppendNode(node, true);
    root->lastChild = node;
}

void LockMenuDefinitions() { g_DefinitionLock.Lock(); }
void UnlockMenuDefinitions() { g_DefinitionLock.Unlock(); }
TaskLock* MenuDefinitionLock() { return &g_DefinitionLock; }

void CreateMenuDefinitionList() {
    // A comparator is present only after Init, so it tells that a list exists whose definitions
    // must be freed before Init runs again.
    if (g_MenuDefinitions.comparator) DestroyMenuDefinitionList();
    g_DefinitionLock.Init(0);
    g_MenuDefinitions.Init(0, CompareDefinitions, 0);
}

void DestroyMenuDefinitionList() { ClearMenuDefinitionVector(&g_MenuDefinitions); }

int32_t InsertMenuDefinition(MenuDefinition* definition) { return g_MenuDefinitions.Insert(definition); }

int32_t FindMenuDefinitionIndex(const RcString& name) {
    return g_MenuDefinitions.SearchIndex(CompareDefinitionKey, &name);
}

MenuDefinition* FindMenuDefinition(const RcString& name) {
    return static_cast<MenuDefinition*>(g_MenuDefinitions.Search(CompareDefinitionKey, &name));
}

MenuDefinition* FindBuiltinMenuDefinition(int32_t number) {
    // Also turns away kNotBuiltinMenu, so a result of BuiltinNumber can be passed in unchecked.
    if (number < 1 || number > kBuiltinMenuCount) return nullptr;
    return FindMenuDefinition(GetText(kBuiltinMenus[number - 1].defaultNameText));
}

void ClearMenuDefinitionVector(SortedVector* vector) { ClearVectorWith(vector, MenuDefinition::Destroy); }

void RemoveMenuDefinitionAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, MenuDefinition::Destroy);
}

int32_t FindBuiltinMenuName(const RcString& name) {
    return FindBuiltinMenuNameBytes(name.CStr(), name.GetLength(), nullptr);
}
