#pragma once

#include "shell/byte_transfers.h"

#include <string>
#include <vector>

namespace termwick {

// The files at the paths as JSON text, one entry each: {"name", "transfer", "size"} with the
// file's bytes staged in `transfers` under that number; {"name", "folder": true} for a folder;
// {"name", "error"} with the reason for a file that cannot be read. Each name is the path's last
// part (invalid UTF-8 replaced).
std::string read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers);

}  // namespace termwick
