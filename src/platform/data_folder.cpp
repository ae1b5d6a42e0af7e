#include "platform/data_folder.h"

#include "config/identity.h"
#include "platform/profile_folder.h"
#include "platform/system_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace termwick {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;

Failure folder_failure(std::string_view action, const std::string& folder, std::string cause) {
    return Failure{"cannot " + std::string(action) + " the folder " + folder + ": " + cause};
}

}  // namespace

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

Status make_private_folder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
            return folder_failure("create", part, system_error_text(errno));
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info{};
    if (::stat(folder.c_str(), &info) != 0) {
        return folder_failure("read", folder, system_error_text(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder_failure("use", folder, "it is not a folder");
    }
    if ((info.st_mode & 07777) != kPrivateFolderMode && ::chmod(folder.c_str(), kPrivateFolderMode) != 0) {
        return folder_failure("make private", folder, system_error_text(errno));
    }
    return {};
}

}  // namespace termwick
