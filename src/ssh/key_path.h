#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace termwick {

// Joins a remainder onto a folder by the Windows rule: "\" between them unless the folder ends
// with a separator; a rooted remainder keeps only the folder's drive; an absolute one replaces it.
std::string join_path_windows(std::string_view folder, std::string_view remainder);

// Joins by the POSIX rule: "/" between them unless the folder ends with one; an absolute
// remainder replaces the folder.
std::string join_path_posix(std::string_view folder, std::string_view remainder);

using PathJoin = std::string (*)(std::string_view, std::string_view);

// A key path beginning with "~": the tilde and the character after it replaced by the profile
// folder; unchanged when it does not begin with "~" or there is no profile folder.
std::string expand_key_path_in(std::string_view key_path, const std::optional<std::string>& profile,
                               PathJoin join);

// expand_key_path_in with this system's profile folder and join rule.
std::string expand_key_path(std::string_view key_path);

}  // namespace termwick
