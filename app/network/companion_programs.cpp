/*
 * Builds an Execute Command with empty path and arguments, replaces its initial options with two
 * key and value pairs from the text table, and runs it. The options have to be complete before
 * RunCommand is given the command.
 */
#include "app/network/companion_programs.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextFlagsKey = 60;
constexpr int kTextCompanionFlags = 1737;
constexpr int kTextProgramKey = 77;

}  // namespace

void StartCompanionProgram(int32_t nameTextId) {
    auto* command = new Command(kCommandExecute, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    // Its own options in place of the default's marker.
    ClearConfigPairVector(&command->parameters);
    SetConfigPair(&command->parameters, GetText(kTextFlagsKey), GetText(kTextCompanionFlags));
    SetConfigPair(&command->parameters, GetText(kTextProgramKey), GetText(nameTextId));
    RunCommand(command);
}
