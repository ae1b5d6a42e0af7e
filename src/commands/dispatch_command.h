#pragma once

#include "commands/command_answer.h"
#include "commands/command_input.h"
#include "common/shell_handle.h"

#include <memory>
#include <string_view>

namespace termwick {

// Runs one page command to its end on the calling thread and answers it. `shell` is the calling
// web view's handle (a reader started by the command keeps it). Returns false, having answered
// nothing, when the name is none of the program's commands.
bool dispatch_command(std::string_view name, std::string_view arguments_json, CommandAnswer& answer,
                      const std::shared_ptr<ShellHandle>& shell);

// The same, for arguments that may carry a byte argument as raw bytes beside the text; an answer
// that is bytes goes to the answerer as bytes.
bool dispatch_command_input(std::string_view name, const CommandInput& input, CommandAnswer& answer,
                            const std::shared_ptr<ShellHandle>& shell);

}  // namespace termwick
