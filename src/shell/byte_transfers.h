#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// Bytes on their way between one window's page and the shell, in base64 pieces small enough for
// the web view's messages: a page's bytes gathered under the page's transfer number until the
// command that takes them runs, and a command's byte answer kept under a number of its own until
// the page has fetched every piece.
class ByteTransfers {
public:
    static constexpr std::size_t kPieceBytes = 1 << 20;

    // Appends a piece of the page's transfer; the first piece of a transfer reserves its size.
    Status append(uint64_t transfer, std::size_t total_size, std::string_view base64);
    // The gathered bytes, forgotten here; empty for a transfer that never had a piece.
    std::vector<uint8_t> take(uint64_t transfer);

    // Keeps the bytes for the page and gives their number; 0 for no bytes, which need no fetching.
    uint64_t stage(std::vector<uint8_t> bytes);
    // The next piece in base64; the transfer is forgotten once its last piece is out. Nothing for
    // an unknown number.
    std::optional<std::string> next_piece(uint64_t staged);

private:
    struct Outgoing {
        std::vector<uint8_t> bytes;
        std::size_t offset = 0;
    };

    std::map<uint64_t, std::vector<uint8_t>> incoming_;
    std::map<uint64_t, Outgoing> outgoing_;
    uint64_t next_staged_ = 1;
};

}  // namespace termwick
