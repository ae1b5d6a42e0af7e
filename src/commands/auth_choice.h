#pragma once

#include "common/result.h"
#include "ssh/connection_params.h"

#include <optional>
#include <string>

namespace termwick {

// The authentication method that "authType" and its companions name. Only an absent value is
// missing; an empty text is used as it is. Touches nothing else.
Result<AuthMethod> choose_auth_method(const std::string& auth_type, std::optional<std::string> password,
                                      std::optional<std::string> key_path, std::optional<std::string> passphrase);

}  // namespace termwick
