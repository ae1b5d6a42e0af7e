#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace termwick {

// The cause that refuses a path before anything is sent: it holds a zero character.
std::optional<std::string> unsendable_path_error(std::string_view path);

// The path's length as the library takes it.
unsigned int path_length(std::string_view path);

}  // namespace termwick
