#include "ssh/library_error.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

TEST(LibraryErrorText, HasKindCodeAndMessage) {
    EXPECT_EQ(library_error_text("Session", -18, "Authentication failed (username/password)"),
              "[Session(-18)] Authentication failed (username/password)");
    EXPECT_EQ(library_error_text("Session", kNoErrorListedCode, kNoErrorListedMessage),
              "[Session(-2147483648)] no other error listed");
}

TEST(SessionCodeText, CoversTheFixedRangeAndNothingElse) {
    const std::pair<int, const char*> cases[] = {
        {-2, "banner recv failure"},   {-9, "timed out"},          {-18, "authentication failed"},
        {-22, "request denied"},       {-32, "request denied"},    {-34, "invalid"},
        {-37, "operation would block"}, {-38, "buffer too small"}, {-49, "unable to get random bytes"},
        {-50, "missing userauth banner"}, {-51, "algorithm unsupported"},
        {-1, "unknown error"},         {0, "unknown error"},       {-52, "unknown error"},
        {1, "unknown error"},          {INT32_MIN, "unknown error"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(session_code_text(code), text) << code;
    }
}

class SessionErrors : public ::testing::Test {
protected:
    void SetUp() override { session_ = libssh2_session_init(); }
    void TearDown() override { libssh2_session_free(session_); }
    LIBSSH2_SESSION* session_ = nullptr;
};

TEST_F(SessionErrors, StatusMatchingTheLastErrorUsesTheLibraryMessage) {
    // A handshake on no socket records its own error.
    const int rc = libssh2_session_handshake(session_, -1);
    ASSERT_LT(rc, 0);
    char* message = nullptr;
    libssh2_session_last_error(session_, &message, nullptr, 0);
    EXPECT_EQ(session_status_error(session_, rc), library_error_text("Session", rc, message));
}

TEST_F(SessionErrors, StatusDifferingFromTheLastErrorUsesTheFixedText) {
    EXPECT_EQ(session_status_error(session_, -9), "[Session(-9)] timed out");
    EXPECT_EQ(session_status_error(session_, -60), "[Session(-60)] unknown error");
}

TEST_F(SessionErrors, NoObjectWithoutErrorGivesNoOtherErrorListed) {
    EXPECT_EQ(session_last_error(session_), "[Session(-2147483648)] no other error listed");
}

TEST_F(SessionErrors, InvalidUtf8MessageIsReplaced) {
    libssh2_session_set_last_error(session_, -14, "bad \xff message");
    EXPECT_EQ(session_status_error(session_, -14), "[Session(-14)] <failed to fetch the error message>");
    EXPECT_EQ(session_last_error(session_), "[Session(-14)] <failed to fetch the error message>");
}

}  // namespace
}  // namespace termwick
