#include "sftp/path_operations.h"

#include "common/utf8.h"
#include "sftp/name_buffer.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_error.h"
#include "sftp/sftp_path.h"
#include "ssh/library_error.h"

namespace termwick {
namespace {

constexpr long kNewDirectoryMode = 0755;
constexpr long kRenameFlags = LIBSSH2_SFTP_RENAME_OVERWRITE | LIBSSH2_SFTP_RENAME_ATOMIC | LIBSSH2_SFTP_RENAME_NATIVE;
constexpr std::size_t kFirstHomeBufferSize = 128;
constexpr char kNoPathWritten = '/';

// Runs one path request. `sftp_status_shown` chooses the SFTP form for a server's refusal.
template <class Request>
Status path_request(SftpConnection& connection, std::string_view prefix,
                    std::initializer_list<std::string_view> paths, bool sftp_status_shown, Request&& request) {
    for (std::string_view path : paths) {
        if (auto refusal = unsendable_path_error(path)) {
            return Failure{std::string(prefix) + *refusal};
        }
    }
    connection.limit_next_call();
    const int rc = request();
    if (rc == 0) {
        return {};
    }
    connection.note_failure(rc);
    const std::string cause = sftp_status_shown ? sftp_status_error(connection.raw_session(), connection.raw_sftp(), rc)
                                                : session_status_error(connection.raw_session(), rc);
    return Failure{std::string(prefix) + cause};
}

}  // namespace

Status sftp_table_delete(SftpConnectionTable& table, const std::string& connection_id, const std::string& path,
                         bool is_dir) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Status {
        LIBSSH2_SFTP* sftp = connection.raw_sftp();
        if (is_dir) {
            return path_request(connection, "Failed to delete directory: ", {path}, false, [&] {
                return libssh2_sftp_rmdir_ex(sftp, path.data(), path_length(path));
            });
        }
        return path_request(connection, "Failed to delete file: ", {path}, true, [&] {
            return libssh2_sftp_unlink_ex(sftp, path.data(), path_length(path));
        });
    });
}

Status sftp_table_rename(SftpConnectionTable& table, const std::string& connection_id, const std::string& old_path,
                         const std::string& new_path) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Status {
        return path_request(connection, "Failed to rename: ", {old_path, new_path}, true, [&] {
            return libssh2_sftp_rename_ex(connection.raw_sftp(), old_path.data(), path_length(old_path),
                                          new_path.data(), path_length(new_path), kRenameFlags);
        });
    });
}

Status sftp_table_create_dir(SftpConnectionTable& table, const std::string& connection_id, const std::string& path) {
    return with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Status {
        return path_request(connection, "Failed to create directory: ", {path}, true, [&] {
            return libssh2_sftp_mkdir_ex(connection.raw_sftp(), path.data(), path_length(path), kNewDirectoryMode);
        });
    });
}

Result<std::string> sftp_table_get_home(SftpConnectionTable& table, const std::string& connection_id) {
    auto home = with_sftp_connection(table, connection_id, [&](SftpConnection& connection) -> Result<std::string> {
        std::string buffer(kFirstHomeBufferSize, '\0');
        for (;;) {
            // A path written into the buffer ends with a zero; a reply that holds no path (a bare
            // success status) writes nothing and leaves this mark.
            buffer[0] = kNoPathWritten;
            connection.limit_next_call();
            const int rc = libssh2_sftp_symlink_ex(connection.raw_sftp(), ".", 1, buffer.data(),
                                                   static_cast<unsigned int>(buffer.size()), LIBSSH2_SFTP_REALPATH);
            if (rc == LIBSSH2_ERROR_BUFFER_TOO_SMALL && grow_name_buffer(buffer)) {
                continue;
            }
            if (rc < 0) {
                connection.note_failure(rc);
                return std::string("/");
            }
            if (rc == 0 && buffer[0] == kNoPathWritten) {
                return std::string("/");
            }
            return repair_utf8(std::string_view(buffer.data(), static_cast<std::size_t>(rc)));
        }
    });
    if (!home.ok() && home.error() == kSessionEnded) {
        return std::string("/");
    }
    return home;
}

}  // namespace termwick
