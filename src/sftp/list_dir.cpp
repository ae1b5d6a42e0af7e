#include "sftp/list_dir.h"

#include "sftp/name_buffer.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_error.h"
#include "sftp/sftp_path.h"

#include <algorithm>

namespace termwick {
namespace {

constexpr std::string_view kReadDirectoryFailed = "Failed to read directory: ";
constexpr std::size_t kFirstNameBufferSize = 4096;

struct ListedName {
    std::string name;
    LIBSSH2_SFTP_ATTRIBUTES attributes;
};

// The next entry's name and attributes; an empty name at the end of the directory.
Result<ListedName> read_entry(SftpConnection& connection, LIBSSH2_SFTP_HANDLE* directory,
                              std::string& buffer) {
    for (;;) {
        LIBSSH2_SFTP_ATTRIBUTES attributes{};
        connection.limit_next_call();
        const int rc = libssh2_sftp_readdir_ex(directory, buffer.data(), buffer.size(), nullptr, 0, &attributes);
        if (rc == LIBSSH2_ERROR_BUFFER_TOO_SMALL && grow_name_buffer(buffer)) {
            continue;
        }
        if (rc < 0) {
            return Failure{connection.failure_cause(rc)};
        }
        return ListedName{std::string(buffer.data(), static_cast<std::size_t>(rc)), attributes};
    }
}

Result<std::vector<FileEntry>> list_directory(SftpConnection& connection, const std::string& path) {
    if (auto refusal = unsendable_path_error(path)) {
        return Failure{std::string(kReadDirectoryFailed) + *refusal};
    }
    connection.limit_next_call();
    LIBSSH2_SFTP_HANDLE* raw = libssh2_sftp_open_ex(connection.raw_sftp(), path.data(), path_length(path),
                                                    LIBSSH2_FXF_READ, 0, LIBSSH2_SFTP_OPENDIR);
    if (raw == nullptr) {
        return Failure{std::string(kReadDirectoryFailed) +
                       connection.last_failure_cause()};
    }
    std::vector<FileEntry> entries;
    {
        SftpFileHandle directory(raw, connection);
        std::string name_buffer(kFirstNameBufferSize, '\0');
        for (;;) {
            auto listed = read_entry(connection, directory.raw(), name_buffer);
            if (!listed.ok()) {
                return Failure{std::string(kReadDirectoryFailed) + listed.error()};
            }
            const std::string& name = listed.value().name;
            if (name.empty()) {
                break;
            }
            if (name == "." || name == "..") {
                continue;
            }
            entries.push_back(build_file_entry(path, name, listed.value().attributes));
        }
    }

    std::vector<std::pair<FileEntrySortKey, FileEntry>> keyed;
    keyed.reserve(entries.size());
    for (FileEntry& entry : entries) {
        FileEntrySortKey key = file_entry_sort_key(entry);
        keyed.emplace_back(std::move(key), std::move(entry));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return sorts_before(a.first, b.first); });
    entries.clear();
    for (auto& [key, entry] : keyed) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

Result<std::vector<FileEntry>> sftp_table_list_dir(SftpConnectionTable& table, const std::string& connection_id,
                                                   const std::string& path) {
    return with_sftp_connection(table, connection_id,
                                [&](SftpConnection& connection) { return list_directory(connection, path); });
}

}  // namespace termwick
