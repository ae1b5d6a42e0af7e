#pragma once

#include <optional>
#include <string>

namespace termwick {

// The current user's profile (home) folder, or nothing when the system knows none.
std::optional<std::string> profile_folder();

}  // namespace termwick
