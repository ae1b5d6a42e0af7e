#include "common/base64.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace termwick {
namespace {

std::string reference_encode(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The bytes whose canonical encoding is `text`, if there are any.
std::optional<std::string> reference_decode(const std::string& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    if (EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) < 0) {
        return std::nullopt;
    }
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    bytes.resize(bytes.size() - padding);
    if (reference_encode(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

TEST(Base64, EncodesLikeTheReferenceAndDecodesBack) {
    std::vector<std::string> inputs = {""};
    for (int a = 0; a < 256; ++a) {
        inputs.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            inputs.push_back(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(random() % 300, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        inputs.push_back(bytes);
    }
    for (const std::string& bytes : inputs) {
        const std::string text = base64_encode(bytes);
        ASSERT_EQ(text, reference_encode(bytes));
        auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
        ASSERT_EQ(decoded.value(), bytes) << text;
    }
}

// Every text over a pool of symbols, padding and strangers: accepted exactly when canonical.
TEST(Base64, AcceptsExactlyTheCanonicalTexts) {
    const std::string pool = "AQgw/+z0=\n *";
    std::vector<std::string> texts;
    for (char a : pool) {
        for (char b : pool) {
            for (char c : pool) {
                for (char d : pool) {
                    texts.push_back(std::string{a, b, c, d});
                }
            }
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 50000; ++i) {
        std::string text(1 + random() % 12, '\0');
        for (char& c : text) {
            c = pool[random() % pool.size()];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const auto expected = reference_decode(text);
        const auto decoded = base64_decode(text);
        ASSERT_EQ(decoded.ok(), expected.has_value()) << "\"" << text << "\"";
        if (expected) {
            ASSERT_EQ(decoded.value(), *expected) << text;
        }
    }
}

TEST(Base64, NamesTheFirstFaultInItsOrder) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"Q", "Encoded text cannot have a 6-bit remainder."},
        {"QUJD=", "Encoded text cannot have a 6-bit remainder."},
        {"Q\nJDQ", "Encoded text cannot have a 6-bit remainder."},  // the length comes first
        {"QUJD\n", "Invalid byte 10, offset 4."},                   // ...unless the last is a stranger
        {"QUJDQUJD\n", "Invalid byte 10, offset 8."},
        {"QU D", "Invalid byte 32, offset 2."},
        {"QUJD\nQUJ", "Invalid byte 10, offset 4."},
        {"QU*=", "Invalid byte 42, offset 2."},
        {"QQ=\n", "Invalid byte 10, offset 3."},
        {"=QUJ", "Invalid byte 61, offset 0."},
        {"Q===", "Invalid byte 61, offset 1."},
        {"QQ=A", "Invalid byte 61, offset 2."},
        {"QQ==QUJD", "Invalid byte 61, offset 2."},
        {"QUJD=QUJ", "Invalid byte 61, offset 4."},
        {"QQ", "Invalid padding"},
        {"QUJ", "Invalid padding"},
        {"QQ=", "Invalid padding"},
        {"QQ====", "Invalid padding"},
        {"QUJDQQ", "Invalid padding"},
        {"QR", "Invalid padding"},  // the padding comes before the last symbol
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUK=", "Invalid last symbol 75, offset 2."},
        {"QUJDQR==", "Invalid last symbol 82, offset 5."},
    };
    for (const Case& c : cases) {
        const auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded.ok()) << "\"" << c.text << "\"";
        EXPECT_EQ(decoded.error(), c.message) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace termwick
