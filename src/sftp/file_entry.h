#pragma once

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace termwick {

struct FileEntry {
    std::string name;
    std::string path;
    bool is_dir = false;
    uint64_t size = 0;
    std::optional<int64_t> modified;
    std::optional<uint32_t> permissions;
};

// One listed entry of `directory`: the name as UTF-8 text and the attributes the server sent.
FileEntry build_file_entry(std::string_view directory, std::string_view listed_name,
                           const LIBSSH2_SFTP_ATTRIBUTES& attributes);

// What the listing order compares: directories first, then the names' full lower-case forms.
struct FileEntrySortKey {
    bool is_dir;
    std::string lowered_name;
};

FileEntrySortKey file_entry_sort_key(const FileEntry& entry);
bool sorts_before(const FileEntrySortKey& a, const FileEntrySortKey& b);

// Whether `a` comes before `b` in a listing.
bool compare_file_entries(const FileEntry& a, const FileEntry& b);

// {"name":...,"path":...,"is_dir":...,"size":...,"modified":...,"permissions":...}
std::string serialize_file_entry(const FileEntry& entry);

}  // namespace termwick
