#include "platform/random_id.h"

#include "platform/system_error.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace termwick {
namespace {

constexpr std::size_t kUuidBytes = 16;

std::array<uint8_t, kUuidBytes> system_random_bytes() {
    std::array<uint8_t, kUuidBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Without the system's random source no id can be made: nothing sound to go on with.
            std::fprintf(stderr, "failed to read the system random source: %s\n",
                         system_error_text(errno).c_str());
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

std::string random_uuid_v4() {
    std::array<uint8_t, kUuidBytes> bytes = system_random_bytes();
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace termwick
