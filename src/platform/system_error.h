#pragma once

#include <string>

namespace termwick {

// The system's message for an error number, then " (os error N)".
std::string system_error_text(int error_number);

}  // namespace termwick
