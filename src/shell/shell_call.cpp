#include "shell/shell_call.h"

namespace termwick {

std::string refusal_text(std::string_view command, std::string_view reason) {
    return std::string(command) + " not allowed: " + std::string(reason);
}

}  // namespace termwick
