/*
 * Makes the commands of context menu entries and puts them into a node list. An Execute Command
 * starts with its option letters as its only option; callers add further ones with
 * SetCommandOption before inserting it. Index 0 of a list is its root, which must exist already,
 * because every inserted node becomes its child.
 */
#include "menus/context/context_entries.h"

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_node.h"

namespace {

constexpr int32_t kRootIndex = 0;
constexpr int32_t kFirstEntryIndex = 1;

}  // namespace

Command* NewExecuteCommand(const RcString& name, int32_t iconId, int lettersText) {
    auto* command = new Command(kCommandExecute, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    command->name.Assign(name);
    command->iconId = iconId;
    // Emptied, so that nothing of the kind's defaults decides what runs.
    ClearConfigPairVector(&command->parameters);
    SetCommandOption(command, kTextOptionLettersKey, GetText(lettersText));
    return command;
}

void SetCommandOption(Command* command, int keyText, const RcString& value) {
    SetConfigPair(&command->parameters, GetText(keyText), value);
}

// Entries from this position on move down by one, so repeated inserts at index 1 end up in reverse
// order.
void InsertCommandEntry(CountedList* nodes, int32_t position, Command* command) {
    nodes->InsertAt(NewCommandNode(MenuNodeAt(nodes, kRootIndex), command), position);
}

void InsertSeparatorEntry(CountedList* nodes) {
    InsertCommandEntry(nodes, kFirstEntryIndex,
                       new Command(kCommandSeparator, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                   CommandArguments{SharedEmptyText()}));
}
