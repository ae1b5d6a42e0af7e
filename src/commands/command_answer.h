#pragma once

#include "commands/json_answers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace termwick {

// How one page command is answered: exactly one of these, once.
class CommandAnswer {
public:
    virtual ~CommandAnswer() = default;

    // The command's answer as JSON text.
    virtual void resolve(std::string json) = 0;
    // An answer that is bytes: their JSON array, unless the answerer carries bytes as they are.
    virtual void resolve_bytes(std::vector<uint8_t> bytes) { resolve(json_byte_array(bytes)); }
    // The failure text, shown by the page unchanged.
    virtual void reject(std::string text) = 0;
};

}  // namespace termwick
