#pragma once

#include "common/result.h"
#include "sftp/file_content.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/whole_file_bound.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termwick {

// The file as text, or as base64 when it looks binary. A file larger than `bound` bytes, or than
// `most_bytes` when given, fails with "Failed to read file: " and the file-too-large text for the
// smaller of the two; one whose answer would be larger than `bound` fails so before it is built.
Result<FileContent> sftp_table_read_file(SftpConnectionTable& table, const std::string& connection_id,
                                         const std::string& path, uint64_t bound = whole_file_bound(),
                                         std::optional<uint64_t> most_bytes = std::nullopt);

// Creates or replaces the file with the content's UTF-8 bytes, or with its base64-decoded bytes;
// base64 that would decode to more than `bound` bytes is refused before anything is decoded or
// opened.
Status sftp_table_write_file(SftpConnectionTable& table, const std::string& connection_id, const std::string& path,
                             const std::string& content, bool is_binary, uint64_t bound = whole_file_bound());

// Creates or replaces the file with the bytes.
Status sftp_table_upload(SftpConnectionTable& table, const std::string& connection_id, const std::string& remote_path,
                         const std::vector<uint8_t>& data);

// The file's bytes, unchanged; as the read, at most `bound` of them.
Result<std::vector<uint8_t>> sftp_table_download(SftpConnectionTable& table, const std::string& connection_id,
                                                 const std::string& path, uint64_t bound = whole_file_bound());

}  // namespace termwick
