#include "ssh/library_error.h"

#include "common/utf8.h"

#include <array>

namespace termwick {
namespace {

constexpr std::array<std::string_view, 50> kSessionCodeTexts = {
    "banner recv failure",       // -2
    "banner send failure",       // -3
    "invalid mac",               // -4
    "kex failure",               // -5
    "alloc failure",             // -6
    "socket send failure",       // -7
    "key exchange failure",      // -8
    "timed out",                 // -9
    "hostkey init error",        // -10
    "hostkey sign error",        // -11
    "decrypt error",             // -12
    "socket disconnected",       // -13
    "protocol error",            // -14
    "password expired",          // -15
    "file error",                // -16
    "bad method name",           // -17
    "authentication failed",     // -18
    "public key unverified",     // -19
    "channel out of order",      // -20
    "channel failure",           // -21
    "request denied",            // -22
    "unknown channel error",     // -23
    "window exceeded",           // -24
    "packet exceeded",           // -25
    "closed channel",            // -26
    "eof sent",                  // -27
    "scp protocol error",        // -28
    "zlib error",                // -29
    "socket timeout",            // -30
    "sftp protocol error",       // -31
    "request denied",            // -32
    "method not supported",      // -33
    "invalid",                   // -34
    "invalid poll type",         // -35
    "public key protocol error", // -36
    "operation would block",     // -37
    "buffer too small",          // -38
    "bad use error",             // -39
    "compression error",         // -40
    "out of bounds",             // -41
    "invalid agent protocol",    // -42
    "error receiving on socket", // -43
    "bad encrypt",               // -44
    "bad socket",                // -45
    "known hosts error",         // -46
    "channel window full",       // -47
    "keyfile auth failed",       // -48
    "unable to get random bytes",// -49
    "missing userauth banner",   // -50
    "algorithm unsupported",     // -51
};

std::string library_message(const char* message, int length) {
    if (message == nullptr || length < 0) {
        return "<failed to fetch the error message>";
    }
    std::string_view text(message, static_cast<std::size_t>(length));
    if (!is_valid_utf8(text)) {
        return "<failed to fetch the error message>";
    }
    return std::string(text);
}

}  // namespace

std::string library_error_text(std::string_view kind, int64_t code, std::string_view message) {
    std::string text = "[";
    text += kind;
    text += "(";
    text += std::to_string(code);
    text += ")] ";
    text += message;
    return text;
}

std::string_view session_code_text(int code) {
    if (code <= -2 && code >= -51) {
        return kSessionCodeTexts[static_cast<std::size_t>(-code - 2)];
    }
    return "unknown error";
}

std::string session_status_error(LIBSSH2_SESSION* session, int status) {
    char* message = nullptr;
    int length = 0;
    const int code = libssh2_session_last_error(session, &message, &length, 0);
    if (code == status) {
        return library_error_text("Session", status, library_message(message, length));
    }
    return library_error_text("Session", status, session_code_text(status));
}

std::string session_last_error(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    int length = 0;
    const int code = libssh2_session_last_error(session, &message, &length, 0);
    if (code == 0) {
        return library_error_text("Session", kNoErrorListedCode, kNoErrorListedMessage);
    }
    return library_error_text("Session", code, library_message(message, length));
}

}  // namespace termwick
