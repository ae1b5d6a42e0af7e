#pragma once

#include <string_view>

namespace termwick {

inline constexpr std::string_view kAppDisplayName = "Termwick";
// From the VERSION file at the top of the tree, through the build; the pages read the same file.
inline constexpr std::string_view kAppVersion = TERMWICK_VERSION;
// Names the per-user data folder: changing it loses the known hosts and the pages' local storage.
inline constexpr std::string_view kAppIdentifier = "com.user.termwick";

}  // namespace termwick
