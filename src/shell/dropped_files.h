#pragma once

#include "shell/byte_transfers.h"

#include <string>
#include <vector>

namespace termwick {

// The items at the paths as JSON text, one entry each: {"name", "handle", "size"} with a regular
// file's bytes held in `transfers` under that handle; {"name", "folder": true} for a folder;
// {"name", "error"} with the reason for anything else (a named pipe, a device, a file that cannot
// be read or held). Each name is the path's last part (invalid UTF-8 replaced).
std::string read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers);

}  // namespace termwick
