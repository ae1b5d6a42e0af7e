#pragma once

#include <libssh2.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace termwick {

// The code given when the library reports no error of its own.
inline constexpr int32_t kNoErrorListedCode = INT32_MIN;
inline constexpr std::string_view kNoErrorListedMessage = "no other error listed";
inline constexpr int kInvalidDataCode = -34;
inline constexpr std::string_view kNulInTextMessage =
    "provided data contained a nul byte and could not be used as as string";
inline constexpr std::string_view kNulInPathMessage = "path provided contains a 0 byte";

// "[kind(code)] message".
std::string library_error_text(std::string_view kind, int64_t code, std::string_view message);

// The fixed text of a session error code, or "unknown error".
std::string_view session_code_text(int code);

// The cause after a session call that returned the negative status.
std::string session_status_error(LIBSSH2_SESSION* session, int status);

// The cause after a session call that returned no object.
std::string session_last_error(LIBSSH2_SESSION* session);

}  // namespace termwick
