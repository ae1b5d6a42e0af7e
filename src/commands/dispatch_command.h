#pragma once

#include "commands/command_answer.h"
#include "common/shell_handle.h"

#include <string_view>

namespace termwick {

// Runs one page command to its end on the calling thread and answers it. Returns false, having
// answered nothing, when the name is none of the program's commands.
bool dispatch_command(std::string_view name, std::string_view arguments_json, CommandAnswer& answer,
                      ShellHandle& shell);

}  // namespace termwick
