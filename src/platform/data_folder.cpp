#include "platform/data_folder.h"

#include "config/identity.h"
#include "platform/profile_folder.h"

#include <cstdlib>

namespace termwick {

std::optional<std::string> app_data_folder() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (auto home = profile_folder()) {
        base = *home + "/.local/share";
    } else {
        return std::nullopt;
    }
    return base + "/" + std::string(kAppIdentifier);
}

}  // namespace termwick
