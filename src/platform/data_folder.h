#pragma once

#include <optional>
#include <string>

namespace termwick {

// The application's per-user data folder, named after the application identifier; not created.
std::optional<std::string> app_data_folder();

}  // namespace termwick
