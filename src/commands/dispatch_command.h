#pragma once

#include "commands/command_answer.h"
#include "common/shell_handle.h"

#include <memory>
#include <string_view>

namespace termwick {

// Runs one page command to its end on the calling thread and answers it. `shell` is the calling
// web view's handle (a reader started by the command keeps it). Returns false, having answered
// nothing, when the name is none of the program's commands.
bool dispatch_command(std::string_view name, std::string_view arguments_json, CommandAnswer& answer,
                      const std::shared_ptr<ShellHandle>& shell);

}  // namespace termwick
