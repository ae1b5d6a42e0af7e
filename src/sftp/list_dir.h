#pragma once

#include "common/result.h"
#include "sftp/file_entry.h"
#include "sftp/sftp_connection_table.h"

#include <string>
#include <vector>

namespace termwick {

// The entries of one remote directory without "." and "..": directories first, then by name
// without regard to letter case, equal names in the server's order.
Result<std::vector<FileEntry>> sftp_table_list_dir(SftpConnectionTable& table, const std::string& connection_id,
                                                   const std::string& path);

}  // namespace termwick
