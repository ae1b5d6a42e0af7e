#include "sftp/file_operations.h"

#include "common/base64.h"
#include "sftp/remote_file_io.h"
#include "sftp/sftp_connection_table.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace termwick {
namespace {

std::string_view as_text(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Result<FileContent> sftp_table_read_file(SftpConnectionTable& table, const std::string& connection_id,
                                         const std::string& path, uint64_t bound,
                                         std::optional<uint64_t> most_bytes) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Result<FileContent> {
        auto bytes = read_remote_file(connection, path, std::min(bound, most_bytes.value_or(bound)));
        if (!bytes.ok()) {
            return Failure{bytes.error()};
        }
        if (file_content_json_size(path, as_text(bytes.value())) > bound) {
            return Failure{"Failed to read file: " + answer_too_large_text(bound)};
        }
        try {
            return make_file_content(path, as_text(bytes.value()));
        } catch (const std::bad_alloc&) {
            return Failure{"Failed to read file: not enough memory to hold the file's text"};
        } catch (const std::length_error&) {
            return Failure{"Failed to read file: not enough memory to hold the file's text"};
        }
    });
}

Status sftp_table_write_file(SftpConnectionTable& table, const std::string& connection_id, const std::string& path,
                             const std::string& content, bool is_binary, uint64_t bound) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Status {
        if (!is_binary) {
            return write_remote_file(connection, path, content, "Failed to create file: ");
        }
        // Four base64 characters carry three bytes, at most.
        if (content.size() / 4 * 3 > bound) {
            return Failure{"Failed to write file: " + file_too_large_text(bound)};
        }
        auto bytes = base64_decode(content);
        if (!bytes.ok()) {
            return Failure{"Failed to decode base64: " + bytes.error()};
        }
        return write_remote_file(connection, path, bytes.value(), "Failed to create file: ");
    });
}

Status sftp_table_upload(SftpConnectionTable& table, const std::string& connection_id, const std::string& remote_path,
                         const std::vector<uint8_t>& data) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Status {
        return write_remote_file(connection, remote_path, as_text(data), "Failed to create remote file: ");
    });
}

Result<std::vector<uint8_t>> sftp_table_download(SftpConnectionTable& table, const std::string& connection_id,
                                                 const std::string& path, uint64_t bound) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Result<std::vector<uint8_t>> {
        return read_remote_file(connection, path, bound);
    });
}

}  // namespace termwick
