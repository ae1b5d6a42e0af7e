#pragma once

#include "common/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// One member of a JSON object: its decoded key and the undecoded text of its value.
struct JsonMember {
    std::string key;
    std::string_view value;
};

// Splits the text of one JSON object into its members without decoding the values, so a large
// value (a byte array) costs nothing until it is asked for. Checks the object's own syntax and
// that every value is balanced; the values themselves are checked when they are decoded.
Result<std::vector<JsonMember>> split_json_object(std::string_view text);

}  // namespace termwick
