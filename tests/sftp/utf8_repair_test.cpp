#include "common/utf8.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

constexpr const char* R = "\xEF\xBF\xBD";  // U+FFFD

std::string cat(std::initializer_list<std::string> parts) {
    std::string text;
    for (const auto& part : parts) {
        text += part;
    }
    return text;
}

TEST(RepairUtf8, ReplacesEachMaximalInvalidSubsequenceOnce) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"valid text of every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"zero bytes kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"byte order mark kept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"lone continuation byte", "a\x80z", cat({"a", R, "z"})},
        {"two continuation bytes", "\x80\xBF", cat({R, R})},
        {"Latin-1 letter between ASCII", "caf\xE9 ok", cat({"caf", R, " ok"})},
        {"over-long two-byte form", "\xC0\xAF", cat({R, R})},
        {"over-long three-byte form", "\xE0\x80\xAF", cat({R, R, R})},
        {"surrogate", "\xED\xA0\x80", cat({R, R, R})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", cat({R, R, R, R})},
        {"never-valid lead byte", "\xF5\x80", cat({R, R})},
        {"truncated three-byte sequence", "\xE1\x80" "A", cat({R, "A"})},
        {"truncated four-byte sequence at the end", "x\xF0\x9F\x98", cat({"x", R})},
        {"Unicode's mixed example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         cat({"a", R, R, R, "b", R, "c", R, R, "d"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(repair_utf8(c.bytes), c.text) << c.name;
        EXPECT_TRUE(is_valid_utf8(repair_utf8(c.bytes))) << c.name;
    }
}

}  // namespace
}  // namespace termwick
