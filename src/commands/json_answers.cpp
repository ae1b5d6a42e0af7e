#include "commands/json_answers.h"

#include "common/byte_array_json.h"

#include <nlohmann/json.hpp>

namespace termwick {

std::string json_string(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_byte_array(const std::vector<uint8_t>& bytes) {
    std::string out;
    append_byte_array_json(out, bytes.data(), bytes.size());
    return out;
}

}  // namespace termwick
