#include "shell/byte_transfers.h"

#include "common/base64.h"

#include <algorithm>

namespace termwick {

Status ByteTransfers::append(uint64_t transfer, std::size_t total_size, std::string_view base64) {
    auto piece = base64_decode(base64);
    if (!piece.ok()) {
        return Failure{"invalid bytes: " + piece.error()};
    }
    auto& bytes = incoming_[transfer];
    if (bytes.empty()) {
        bytes.reserve(total_size);
    }
    bytes.insert(bytes.end(), piece.value().begin(), piece.value().end());
    return {};
}

std::vector<uint8_t> ByteTransfers::take(uint64_t transfer) {
    const auto found = incoming_.find(transfer);
    if (found == incoming_.end()) {
        return {};
    }
    auto bytes = std::move(found->second);
    incoming_.erase(found);
    return bytes;
}

uint64_t ByteTransfers::stage(std::vector<uint8_t> bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const uint64_t staged = next_staged_++;
    outgoing_.emplace(staged, Outgoing{std::move(bytes)});
    return staged;
}

std::optional<std::string> ByteTransfers::next_piece(uint64_t staged) {
    const auto found = outgoing_.find(staged);
    if (found == outgoing_.end()) {
        return std::nullopt;
    }
    Outgoing& out = found->second;
    const std::size_t size = std::min(kPieceBytes, out.bytes.size() - out.offset);
    std::string piece = base64_encode(std::string_view(reinterpret_cast<const char*>(out.bytes.data()) + out.offset, size));
    out.offset += size;
    if (out.offset == out.bytes.size()) {
        outgoing_.erase(found);
    }
    return piece;
}

}  // namespace termwick
