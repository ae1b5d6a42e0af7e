#pragma once

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <string>
#include <string_view>

namespace termwick {

// The fixed text of an SFTP status, or "unknown error".
std::string_view sftp_status_text(unsigned long status);

// The cause after an SFTP call that returned the negative `rc`: the SFTP form when the server
// refused with a status (-31), the session form otherwise.
std::string sftp_status_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, int rc);

// The cause after an SFTP call that returned no handle.
std::string sftp_last_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp);

// The message of a library error text, without its "[kind(code)] ".
std::string_view error_message_alone(std::string_view error_text);

}  // namespace termwick
