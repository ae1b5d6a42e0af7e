#pragma once

#include "common/result.h"
#include "shell/webkit.h"

#include <string>
#include <vector>

namespace termwick {

// The files at the paths as a script value [{name, data}]: each name the path's last part, each
// data an ArrayBuffer over the buffer the file was read into. Fails with the first file that
// cannot be read, naming it.
Result<JSCValue*> read_dropped_files(JSCContext* context, const std::vector<std::string>& paths);

}  // namespace termwick
