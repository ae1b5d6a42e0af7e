#include "ssh/key_path.h"

#include "common/utf8.h"
#include "platform/profile_folder.h"

namespace termwick {
namespace {

bool is_windows_separator(char c) { return c == '\\' || c == '/'; }

bool has_drive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::string join_path_windows(std::string_view folder, std::string_view remainder) {
    const bool unc = remainder.size() >= 2 && is_windows_separator(remainder[0]) &&
                     is_windows_separator(remainder[1]);
    if (has_drive(remainder) || unc) {
        return std::string(remainder);
    }
    if (!remainder.empty() && is_windows_separator(remainder[0])) {
        return std::string(has_drive(folder) ? folder.substr(0, 2) : std::string_view{}) +
               std::string(remainder);
    }
    std::string joined(folder);
    if (!joined.empty() && !is_windows_separator(joined.back())) {
        joined += '\\';
    }
    return joined + std::string(remainder);
}

std::string join_path_posix(std::string_view folder, std::string_view remainder) {
    if (!remainder.empty() && remainder[0] == '/') {
        return std::string(remainder);
    }
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    return joined + std::string(remainder);
}

std::string expand_key_path_in(std::string_view key_path, const std::optional<std::string>& profile,
                               PathJoin join) {
    if (key_path.empty() || key_path[0] != '~' || !profile) {
        return std::string(key_path);
    }
    std::string_view rest = key_path.substr(1);
    rest.remove_prefix(first_character_length(rest));
    if (rest.empty()) {
        return *profile;
    }
    return join(*profile, rest);
}

std::string expand_key_path(std::string_view key_path) {
    if (key_path.empty() || key_path[0] != '~') {
        return std::string(key_path);
    }
    return expand_key_path_in(key_path, profile_folder(), join_path_posix);
}

}  // namespace termwick
