#include "sftp/file_entry.h"

#include "common/utf8.h"

#include <nlohmann/json.hpp>
#include <unicode/ucasemap.h>

#include <memory>

namespace termwick {
namespace {

constexpr unsigned long kFileTypeMask = LIBSSH2_SFTP_S_IFMT;
constexpr unsigned long kDirectoryType = LIBSSH2_SFTP_S_IFDIR;

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Unicode's full lower-case mapping, final sigma included, for valid UTF-8 text.
std::string lower_case(const std::string& text) {
    // The root locale: no language-specific mappings.
    thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> case_map = [] {
        UErrorCode error = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &error));
    }();
    if (!case_map) {
        return text;
    }
    std::string lowered(text.size(), '\0');
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = ucasemap_utf8ToLower(case_map.get(), lowered.data(),
                                                    static_cast<int32_t>(lowered.size()), text.data(),
                                                    static_cast<int32_t>(text.size()), &error);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            lowered.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(error)) {
            return text;
        }
        lowered.resize(static_cast<std::size_t>(length));
        return lowered;
    }
}

}  // namespace

FileEntry build_file_entry(std::string_view directory, std::string_view listed_name,
                           const LIBSSH2_SFTP_ATTRIBUTES& attributes) {
    FileEntry entry;
    entry.name = repair_utf8(listed_name);
    entry.path = std::string(directory);
    if (entry.path.empty() || entry.path.back() != '/') {
        entry.path += '/';
    }
    entry.path += entry.name;
    if (attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) {
        entry.permissions = static_cast<uint32_t>(attributes.permissions);
        entry.is_dir = (attributes.permissions & kFileTypeMask) == kDirectoryType;
    }
    if (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) {
        entry.size = attributes.filesize;
    }
    if (attributes.flags & LIBSSH2_SFTP_ATTR_ACMODTIME) {
        entry.modified = static_cast<int64_t>(static_cast<uint32_t>(attributes.mtime));
    }
    return entry;
}

FileEntrySortKey file_entry_sort_key(const FileEntry& entry) { return {entry.is_dir, lower_case(entry.name)}; }

bool sorts_before(const FileEntrySortKey& a, const FileEntrySortKey& b) {
    if (a.is_dir != b.is_dir) {
        return a.is_dir;
    }
    // std::string compares its chars as unsigned bytes.
    return a.lowered_name < b.lowered_name;
}

bool compare_file_entries(const FileEntry& a, const FileEntry& b) {
    return sorts_before(file_entry_sort_key(a), file_entry_sort_key(b));
}

std::string serialize_file_entry(const FileEntry& entry) {
    nlohmann::ordered_json json;
    json["name"] = entry.name;
    json["path"] = entry.path;
    json["is_dir"] = entry.is_dir;
    json["size"] = entry.size;
    json["modified"] = entry.modified ? nlohmann::ordered_json(*entry.modified) : nullptr;
    json["permissions"] = entry.permissions ? nlohmann::ordered_json(*entry.permissions) : nullptr;
    return json.dump();
}

}  // namespace termwick
