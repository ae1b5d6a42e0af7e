#pragma once

#include "shell/shell_plugin.h"

#include <memory>

namespace termwick {

// "window.*": actions on the calling window, listing, focusing and creating windows.
std::unique_ptr<ShellPlugin> window_commands();
// "drop.*": the files last dropped onto the calling window or picked in its file chooser: each
// one's name and bytes, or that it is a folder, or why it could not be read.
std::unique_ptr<ShellPlugin> drop_commands();

}  // namespace termwick
