#pragma once

#include "common/result.h"
#include "sftp/sftp_connection_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// The whole content of a remote file, of at most `bound` bytes. Failures: "Failed to open file: ...",
// "Failed to read file: ..." (the message alone, or the file-too-large text for a file that is
// listed or turns out larger than the bound).
Result<std::vector<uint8_t>> read_remote_file(SftpConnection& connection, const std::string& path,
                                              uint64_t bound);

// Creates or empties the remote file and writes all the bytes. Failures: `open_prefix` and the
// library error text, or "Failed to write file: " and the message alone.
Status write_remote_file(SftpConnection& connection, const std::string& path, std::string_view bytes,
                         std::string_view open_prefix);

}  // namespace termwick
