// NotifyCommand= of hosts.ini: a program of the reader's own that is handed each event.
#pragma once

#include <string_view>

namespace shuhai {

// Starts the command line `setting` once for the event `text` (UTF-8), without a shell:
// words as in a BROWSER item, "%s" replaced by the text as one argument, or the text
// appended as the last argument. Does not wait for it. Throws SpawnError when the
// program cannot be started, and does nothing for an empty setting.
void RunNotifyCommand(std::string_view setting, std::string_view text);

} // namespace shuhai
