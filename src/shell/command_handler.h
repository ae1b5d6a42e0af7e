#pragma once

#include "commands/command_answer.h"
#include "commands/command_input.h"
#include "common/shell_handle.h"

#include <functional>
#include <memory>
#include <string_view>

namespace termwick {

// Receives each page command that is not the shell's own: name, arguments (JSON text and raw
// bytes beside it), the answerer and the shell handle of the calling web view, which may be kept.
// Returns whether it knew the name.
using CommandHandler = std::function<bool(std::string_view name, const CommandInput& input, CommandAnswer& answer,
                                          const std::shared_ptr<ShellHandle>& shell)>;

}  // namespace termwick
