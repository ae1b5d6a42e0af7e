#include "ssh/connection_info.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

TEST(SerializeConnectionInfo, KeysInFixedOrderWithJsonTypes) {
    const ConnectionInfo info{"0f0e0d0c-0b0a-4908-8706-050403020100", "::1", 2222, "ann \"q\"", false};
    EXPECT_EQ(serialize_connection_info(info),
              R"({"id":"0f0e0d0c-0b0a-4908-8706-050403020100","host":"::1","port":2222,)"
              R"("username":"ann \"q\"","connected":false})");
}

TEST(SerializeConnectionInfo, InvalidUtf8IsReplacedNotRefused) {
    const ConnectionInfo info{"id", "h\xff", 22, "u", true};
    EXPECT_EQ(serialize_connection_info(info),
              "{\"id\":\"id\",\"host\":\"h\xef\xbf\xbd\",\"port\":22,\"username\":\"u\",\"connected\":true}");
}

}  // namespace
}  // namespace termwick
