#pragma once

#include "shell/webkit.h"

#include <string>
#include <vector>

namespace termwick {

// The files at the paths as a script value, one entry each: {name, data} with data an ArrayBuffer
// over the buffer the file was read into; {name, folder: true} for a folder; {name, error} with the
// reason for a file that cannot be read. Each name is the path's last part.
JSCValue* read_dropped_files(JSCContext* context, const std::vector<std::string>& paths);

}  // namespace termwick
