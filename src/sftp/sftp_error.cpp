#include "sftp/sftp_error.h"

#include "ssh/library_error.h"

#include <array>
#include <cstdint>

namespace termwick {
namespace {

constexpr std::array<std::string_view, 21> kStatusTexts = {
    "end of file",              // 1
    "no such file",             // 2
    "permission denied",        // 3
    "failure",                  // 4
    "bad message",              // 5
    "no connection",            // 6
    "connection lost",          // 7
    "operation unsupported",    // 8
    "invalid handle",           // 9
    "no such path",             // 10
    "file already exists",      // 11
    "file is write protected",  // 12
    "no media available",       // 13
    "no space on filesystem",   // 14
    "quota exceeded",           // 15
    "unknown principal",        // 16
    "lock conflict",            // 17
    "directory not empty",      // 18
    "not a directory",          // 19
    "invalid filename",         // 20
    "link loop",                // 21
};

std::string sftp_form(LIBSSH2_SFTP* sftp) {
    const unsigned long status = libssh2_sftp_last_error(sftp);
    if (status > static_cast<unsigned long>(INT32_MAX)) {
        return library_error_text("Session", kNoErrorListedCode, kNoErrorListedMessage);
    }
    return library_error_text("SFTP", static_cast<int64_t>(status), sftp_status_text(status));
}

}  // namespace

std::string_view sftp_status_text(unsigned long status) {
    if (status >= 1 && status <= kStatusTexts.size()) {
        return kStatusTexts[status - 1];
    }
    return "unknown error";
}

std::string sftp_status_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, int rc) {
    if (rc == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        return sftp_form(sftp);
    }
    return session_status_error(session, rc);
}

std::string sftp_last_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
    if (libssh2_session_last_errno(session) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        return sftp_form(sftp);
    }
    return session_last_error(session);
}

std::string_view error_message_alone(std::string_view error_text) {
    const std::size_t end_of_kind = error_text.find("] ");
    return end_of_kind == std::string_view::npos ? error_text : error_text.substr(end_of_kind + 2);
}

}  // namespace termwick
