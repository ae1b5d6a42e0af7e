#pragma once

#include <string_view>

namespace termwick {

inline constexpr std::string_view kAppDisplayName = "Termwick";
inline constexpr std::string_view kAppVersion = "0.1.0";
// Names the per-user data folder: changing it loses the known hosts and the pages' local storage.
inline constexpr std::string_view kAppIdentifier = "com.user.termwick";

}  // namespace termwick
