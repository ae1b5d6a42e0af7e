#pragma once

#include "common/result.h"

#include <optional>
#include <string>

namespace termwick {

// The application's per-user data folder, named after the application identifier; not created.
std::optional<std::string> app_data_folder();

// Creates the folder (an absolute path) and its missing parents, each private to the user (0700),
// and makes the folder itself private when it exists already. The failure text names the folder.
Status make_private_folder(const std::string& folder);

}  // namespace termwick
