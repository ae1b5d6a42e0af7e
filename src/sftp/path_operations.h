#pragma once

#include "common/result.h"
#include "sftp/sftp_connection_table.h"

#include <string>

namespace termwick {

// One removal, of a directory when `is_dir`, of a file otherwise; never recursive.
Status sftp_table_delete(SftpConnectionTable& table, const std::string& connection_id, const std::string& path,
                         bool is_dir);

// One rename request with the flags overwrite, atomic and native; the server decides.
Status sftp_table_rename(SftpConnectionTable& table, const std::string& connection_id, const std::string& old_path,
                         const std::string& new_path);

// One directory, mode 0755; parents are not created.
Status sftp_table_create_dir(SftpConnectionTable& table, const std::string& connection_id, const std::string& path);

// The server's real path of "."; "/" when the server cannot tell.
Result<std::string> sftp_table_get_home(SftpConnectionTable& table, const std::string& connection_id);

}  // namespace termwick
