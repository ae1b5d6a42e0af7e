#include "ssh/known_hosts.h"

#include "platform/data_folder.h"
#include "platform/system_error.h"
#include "ssh/known_hosts_line.h"
#include "ssh/library_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>

namespace termwick {
namespace {

constexpr std::string_view kStepText = "Host key verification failed: ";

struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHosts = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter>;

Failure failure(std::string cause) { return Failure{std::string(kStepText) + cause}; }

int key_type_bits(int host_key_type) {
    switch (host_key_type) {
        case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default: return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

// A server's name in the store: the bare host for the standard port, "[host]:port" otherwise.
std::string store_name(const std::string& host, uint16_t port) {
    constexpr uint16_t kStandardPort = 22;
    return port == kStandardPort ? host : "[" + host + "]:" + std::to_string(port);
}

Status load(LIBSSH2_KNOWNHOSTS* hosts, const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Failure{"cannot read the known-hosts store " + path + ": " + system_error_text(errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure{"cannot read the known-hosts store " + path + ": it is not a file"};
    }
    std::ifstream file(path);
    if (!file) {
        return Failure{"cannot read the known-hosts store " + path + ": " + system_error_text(errno)};
    }
    // Line by line: the library's own reader stops at the first line it cannot take. Such a line
    // (torn by a crash, or in a form another program wrote) is left on disk and never matches.
    for (std::string line; std::getline(file, line);) {
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (is_whole_host_entry(line)) {
            libssh2_knownhost_readline(hosts, line.c_str(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
        }
    }
    return {};
}

// Whether the file ends in a line break (or is empty), so that a new line starts a line of its own.
bool ends_with_line_break(int fd) {
    struct stat info{};
    if (::fstat(fd, &info) != 0 || info.st_size == 0) {
        return true;
    }
    char last = '\n';
    return ::pread(fd, &last, 1, info.st_size - 1) != 1 || last == '\n';
}

// Appends one entry as a line, so that the rest of the file stays as it is.
Status append(LIBSSH2_KNOWNHOSTS* hosts, libssh2_knownhost* entry, const std::string& path) {
    std::string line(4096, '\0');
    size_t length = 0;
    int rc;
    while ((rc = libssh2_knownhost_writeline(hosts, entry, line.data(), line.size(), &length,
                                             LIBSSH2_KNOWNHOST_FILE_OPENSSH)) == LIBSSH2_ERROR_BUFFER_TOO_SMALL) {
        line.resize(line.size() * 2);
    }
    if (rc != 0) {
        return Failure{"cannot write the server's host key as a known-hosts line"};
    }
    line.resize(length);
    const std::string folder = path.substr(0, path.rfind('/'));
    if (Status made = make_private_folder(folder); !made.ok()) {
        return made;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Failure{"cannot write the known-hosts store " + path + ": " + system_error_text(errno)};
    }
    if (!ends_with_line_break(fd)) {
        line.insert(0, 1, '\n');
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (written != static_cast<ssize_t>(line.size()) || !closed) {
        const int code = written < 0 ? write_errno : EIO;
        return Failure{"cannot write the known-hosts store " + path + ": " + system_error_text(code)};
    }
    return {};
}

}  // namespace

Result<std::string> known_hosts_path() {
    auto folder = app_data_folder();
    if (!folder) {
        return Failure{"the user has no data folder for the known-hosts store"};
    }
    return *folder + "/known_hosts";
}

Status verify_host_key(LIBSSH2_SESSION* session, const std::string& host, uint16_t port) {
    size_t key_length = 0;
    int key_type = 0;
    const char* key = libssh2_session_hostkey(session, &key_length, &key_type);
    if (key == nullptr) {
        return failure("the server sent no host key");
    }
    auto path = known_hosts_path();
    if (!path.ok()) {
        return failure(path.error());
    }

    static std::mutex store_lock;
    std::lock_guard guard(store_lock);

    KnownHosts hosts(libssh2_knownhost_init(session));
    if (!hosts) {
        return failure(session_last_error(session));
    }
    if (Status loaded = load(hosts.get(), path.value()); !loaded.ok()) {
        return failure(loaded.error());
    }
    // The exact name only (port -1): given the port, the library would also take entries of the
    // bare host name for another port, which belong to another server.
    const std::string name = store_name(host, port);
    // No key type in the mask: a stored key of another type for this server is a mismatch too.
    libssh2_knownhost* found = nullptr;
    const int check = libssh2_knownhost_checkp(hosts.get(), name.c_str(), -1, key, key_length,
                                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW,
                                               &found);
    switch (check) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH:
            return {};
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
            return failure("the host key of " + host + " port " + std::to_string(port) +
                           " does not match the key stored for it; the server may have been replaced or "
                           "someone may be intercepting the connection");
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
            break;
        default:
            return failure("cannot look up the host key of " + host + " port " + std::to_string(port));
    }

    libssh2_knownhost* entry = nullptr;
    if (libssh2_knownhost_addc(hosts.get(), name.c_str(), nullptr, key, key_length, nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW |
                                   key_type_bits(key_type),
                               &entry) != 0) {
        return failure(session_last_error(session));
    }
    if (Status saved = append(hosts.get(), entry, path.value()); !saved.ok()) {
        return failure(saved.error());
    }
    return {};
}

}  // namespace termwick
