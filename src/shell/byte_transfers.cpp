#include "shell/byte_transfers.h"

#include "commands/shell_texts.h"
#include "common/base64.h"
#include "platform/available_memory.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace termwick {
namespace {

std::atomic<uint64_t> next_handle{1};

std::string megabytes(std::size_t size) {
    return std::to_string(size / 1'000'000 + (size % 1'000'000 != 0 ? 1 : 0)) + " MB";
}

}  // namespace

Status memory_for(std::size_t size, std::string_view what) {
    const auto available = available_memory_bytes();
    if (available && size > *available) {
        return Failure{"Not enough memory for " + std::string(what) + ": it needs " + megabytes(size) +
                       " and the machine has " + megabytes(*available) + " free"};
    }
    return {};
}

Result<uint64_t> ByteTransfers::open(std::size_t size) {
    if (size == 0) {
        return uint64_t{0};
    }
    if (const auto room = memory_for(size, "the transfer"); !room.ok()) {
        return room.failure();
    }
    Held held;
    try {
        held.bytes.reserve(size);
    } catch (const std::bad_alloc&) {
        return Failure{out_of_memory_text("the transfer")};
    } catch (const std::length_error&) {
        return Failure{out_of_memory_text("the transfer")};
    }
    held.size = size;
    return keep(std::move(held));
}

Status ByteTransfers::append(uint64_t handle, std::string_view base64) {
    const auto found = held_.find(handle);
    if (found == held_.end()) {
        return find_complete(handle).failure();
    }
    Held& held = found->second;
    Status appended;
    try {
        auto piece = base64_decode(base64);
        if (!piece.ok()) {
            appended = Failure{"invalid bytes: " + piece.error()};
        } else if (piece.value().size() > held.size - held.bytes.size()) {
            appended = Failure{"invalid bytes: more than the transfer's size"};
        } else {
            held.bytes.insert(held.bytes.end(), piece.value().begin(), piece.value().end());
        }
    } catch (const std::bad_alloc&) {
        appended = Failure{out_of_memory_text("the transfer")};
    }
    if (!appended.ok()) {
        held_.erase(found);  // a refused piece ends its transfer: what came before it goes at once
    }
    return appended;
}

uint64_t ByteTransfers::hold(std::vector<uint8_t> bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const std::size_t size = bytes.size();
    return keep(Held{std::move(bytes), size});
}

uint64_t ByteTransfers::keep(Held held) {
    const uint64_t handle = next_handle++;
    held_.emplace(handle, std::move(held));
    return handle;
}

Result<std::map<uint64_t, ByteTransfers::Held>::iterator> ByteTransfers::find_complete(uint64_t handle) {
    const auto found = held_.find(handle);
    if (found == held_.end()) {
        if (handle >= next_handle) {
            return Failure{"no bytes were ever held under handle " + std::to_string(handle)};
        }
        return Failure{"the bytes of handle " + std::to_string(handle) +
                       " are not held for this window: used up, released, or another window's"};
    }
    if (found->second.bytes.size() != found->second.size) {
        return Failure{"the bytes of handle " + std::to_string(handle) + " have not all arrived"};
    }
    return found;
}

Result<std::vector<uint8_t>> ByteTransfers::take(uint64_t handle) {
    if (handle == 0) {
        return std::vector<uint8_t>{};
    }
    auto found = find_complete(handle);
    if (!found.ok()) {
        return found.failure();
    }
    auto bytes = std::move(found.value()->second.bytes);
    held_.erase(found.value());
    return bytes;
}

Result<std::string> ByteTransfers::next_piece(uint64_t handle) {
    auto found = find_complete(handle);
    if (!found.ok()) {
        return found.failure();
    }
    Held& held = found.value()->second;
    const std::size_t size = std::min(kPieceBytes, held.bytes.size() - held.read);
    std::string piece =
        base64_encode(std::string_view(reinterpret_cast<const char*>(held.bytes.data()) + held.read, size));
    held.read += size;
    if (held.read == held.bytes.size()) {
        held_.erase(found.value());
    }
    return piece;
}

}  // namespace termwick
