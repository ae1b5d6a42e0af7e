#pragma once

#include "common/result.h"

#include <string>
#include <vector>

namespace termwick {

// The files at the paths as JSON text [{"name", "data"}]: each name the path's last part (invalid
// UTF-8 replaced), each data the file's bytes in base64. Fails with the first file that cannot be
// read, naming it.
Result<std::string> read_dropped_files(const std::vector<std::string>& paths);

}  // namespace termwick
