#pragma once

#include <string>

namespace termwick {

// How one page command is answered: exactly one of the two, once.
class CommandAnswer {
public:
    virtual ~CommandAnswer() = default;

    // The command's answer as JSON text.
    virtual void resolve(std::string json) = 0;
    // The failure text, shown by the page unchanged.
    virtual void reject(std::string text) = 0;
};

}  // namespace termwick
