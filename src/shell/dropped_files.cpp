#include "shell/dropped_files.h"

#include "shell/webkit.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace termwick {
namespace {

// What a dropped item is when it is neither a folder nor a regular file.
std::string kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// The whole regular file at `path`, as large as it was when opened. Opening does not wait (a
// named pipe put in the file's place would block), and only a regular file is read.
Result<std::vector<uint8_t>> read_regular_file(const std::string& path, const std::string& name) {
    const std::string prefix = "Cannot upload " + name + ": ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Failure{prefix + std::strerror(errno)};
    }
    struct stat status{};
    Result<std::vector<uint8_t>> read = std::vector<uint8_t>{};
    if (fstat(fd, &status) != 0) {
        read = Failure{prefix + std::strerror(errno)};
    } else if (!S_ISREG(status.st_mode)) {
        read = Failure{prefix + "it is " + kind_of(status.st_mode) + "; only regular files can be uploaded"};
    } else if (const auto room = memory_for(static_cast<std::size_t>(status.st_size), name); !room.ok()) {
        read = room.failure();
    } else {
        auto& bytes = read.value();
        try {
            bytes.resize(static_cast<std::size_t>(status.st_size));
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return Failure{prefix + "not enough memory to hold the file"};
        }
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                read = Failure{prefix + std::strerror(errno)};
                break;
            }
            if (got == 0) {
                bytes.resize(filled);  // the file shrank while it was read
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return read;
}

// One dropped path: its held bytes, or that it is a folder, or why it cannot be read.
nlohmann::json dropped_file(const std::string& path, ByteTransfers& transfers) {
    gchar* base_name = g_path_get_basename(path.c_str());
    const std::string name = base_name;
    g_free(base_name);
    nlohmann::json file = {{"name", name}};
    struct stat status{};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        file["folder"] = true;
        return file;
    }
    auto bytes = read_regular_file(path, name);
    if (!bytes.ok()) {
        file["error"] = bytes.error();
        return file;
    }
    file["size"] = bytes.value().size();
    file["handle"] = transfers.hold(std::move(bytes.value()));
    return file;
}

}  // namespace

std::string read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers) {
    auto files = nlohmann::json::array();
    for (const auto& path : paths) {
        files.push_back(dropped_file(path, transfers));
    }
    return files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace termwick
