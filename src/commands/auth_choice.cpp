#include "commands/auth_choice.h"

namespace termwick {

Result<AuthMethod> choose_auth_method(const std::string& auth_type, std::optional<std::string> password,
                                      std::optional<std::string> key_path, std::optional<std::string> passphrase) {
    if (auth_type == "key") {
        if (!key_path) {
            return Failure{"Key path is required"};
        }
        return AuthMethod{KeyAuth{std::move(*key_path), std::move(passphrase)}};
    }
    if (auth_type == "password") {
        if (!password) {
            return Failure{"Password is required"};
        }
        return AuthMethod{PasswordAuth{std::move(*password)}};
    }
    return Failure{"Invalid auth type"};
}

}  // namespace termwick
