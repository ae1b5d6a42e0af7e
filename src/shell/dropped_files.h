#pragma once

#include "common/result.h"
#include "shell/byte_transfers.h"

#include <string>
#include <vector>

namespace termwick {

// The files at the paths as JSON text [{"name", "transfer", "size"}]: each name the path's last
// part (invalid UTF-8 replaced), each file's bytes staged in `transfers` under that number. Fails
// with the first file that cannot be read, naming it.
Result<std::string> read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers);

}  // namespace termwick
