// Handing an event to the reader's NotifyCommand.
#include "follow/notify_command.h"

#include "actions/browser.h"
#include "actions/process.h"

namespace shuhai {

void RunNotifyCommand(std::string_view setting, std::string_view text)
{
    if (const auto command = CommandLine(setting, text))
        StartDetached(command->program, command->args);
}

} // namespace shuhai
