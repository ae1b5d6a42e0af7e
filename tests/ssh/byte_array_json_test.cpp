#include "common/byte_array_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace termwick {
namespace {

TEST(ByteArrayJson, WritesDecimalValuesWithoutSpaces) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string json;
    };
    const std::vector<Case> cases = {
        {{}, "[]"},
        {{0}, "[0]"},
        {{9, 10, 99, 100, 255}, "[9,10,99,100,255]"},
        {{'h', 'i', '\r', '\n'}, "[104,105,13,10]"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_byte_array_json(out, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(out, c.json);
    }
}

TEST(ByteArrayJson, AppendsAfterExistingText) {
    std::string out = "x";
    const uint8_t bytes[] = {1, 2};
    append_byte_array_json(out, bytes, 2);
    EXPECT_EQ(out, "x[1,2]");
}

TEST(ByteArrayJson, FullBufferOfEveryValueRoundTrips) {
    std::vector<uint8_t> bytes(65'536);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    std::string out;
    append_byte_array_json(out, bytes.data(), bytes.size());
    EXPECT_EQ(nlohmann::json::parse(out).get<std::vector<uint8_t>>(), bytes);
    EXPECT_EQ(out.find(' '), std::string::npos);
}

}  // namespace
}  // namespace termwick
