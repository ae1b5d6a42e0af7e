#include "commands/byte_array_parse.h"
#include "commands/generic_byte_array.h"

#include "common/byte_array_json.h"

#include <gtest/gtest.h>

#include <random>

namespace termwick {
namespace {


TEST(ParseByteArrayJson, AgreesWithTheGenericReaderOnEdgeCases) {
    const char* cases[] = {
        "[]", " [ ] ", "[0]", "[255]", "[256]", "[-1]", "[-0]", "[1.5]", "[1.0]", "[1e0]", "[1E2]", "[01]", "[00]",
        "[0x1]", "[1,]", "[,1]", "[1 2]", "[1,,2]", "[\"1\"]", "[null]", "[true]", "[[1]]", "[1", "1]", "",
        "[\t1,\n2,\r3 ]", "[1] x", "[999]", "[1000]", "[+1]", "[-]", "[- 0]", "[1]]", "[0,255,128,7,10]",
    };
    for (const char* text : cases) {
        EXPECT_EQ(parse_byte_array_json(text), testing::generic_byte_array(text)) << text;
    }
}

TEST(ParseByteArrayJson, RefusesTextAfterANul) {
    using namespace std::string_view_literals;
    EXPECT_EQ(parse_byte_array_json("[1]\0"sv), std::nullopt);
    EXPECT_EQ(parse_byte_array_json("[1,\0 2]"sv), std::nullopt);
}

TEST(ParseByteArrayJson, AgreesWithTheGenericReaderOnRandomTexts) {
    std::mt19937 random(20261216);
    const std::string alphabet = "[],0123456789-.eE \n\"x";
    for (int round = 0; round < 20000; ++round) {
        std::string text = "[";
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        if (random() % 2 == 0) {
            text += ']';
        }
        ASSERT_EQ(parse_byte_array_json(text), testing::generic_byte_array(text)) << text;
    }
}

TEST(ParseByteArrayJson, ReadsBackWhatTheEncoderWrites) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(100000);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    std::string text;
    append_byte_array_json(text, bytes.data(), bytes.size());
    EXPECT_EQ(parse_byte_array_json(text), bytes);
    EXPECT_EQ(testing::generic_byte_array(text), bytes);
}

}  // namespace
}  // namespace termwick
