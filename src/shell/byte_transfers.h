#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// Bytes that one window's page handles without holding them: a command's byte answer, a dropped
// or picked file's contents, or bytes the page sent, each kept here under a handle that the page
// hands to a command as its byte argument, or reads in base64 pieces small enough for the web
// view's messages. A handle is used up when a command takes its bytes or the page has read its last
// piece, and is freed when the page releases it or the page goes away. Handles are numbered
// across the program, so another window's handle is never one of this window's.
class ByteTransfers {
public:
    static constexpr std::size_t kPieceBytes = 1 << 20;

    // A handle for `size` bytes that the page sends in pieces, with the room taken at once; a
    // size the machine cannot hold is refused before a byte moves. 0 for no bytes.
    Result<uint64_t> open(std::size_t size);
    // Appends a piece to an opened handle; a refused piece frees the handle.
    Status append(uint64_t handle, std::string_view base64);
    // Keeps the bytes; gives their handle, 0 for no bytes.
    uint64_t hold(std::vector<uint8_t> bytes);
    // The bytes, the handle used up; handle 0 gives no bytes.
    Result<std::vector<uint8_t>> take(uint64_t handle);
    // The next piece in base64; the handle is used up once its last piece is out.
    Result<std::string> next_piece(uint64_t handle);
    void release(uint64_t handle) { held_.erase(handle); }
    // Frees every handle: the page that held them is gone.
    void clear() { held_.clear(); }

private:
    struct Held {
        std::vector<uint8_t> bytes;
        std::size_t size = 0;  // what the page said it sends; the bytes are complete at this size
        std::size_t read = 0;  // what the page has fetched
    };

    // The held bytes, complete; a failure text for a handle this window does not hold.
    Result<std::map<uint64_t, Held>::iterator> find_complete(uint64_t handle);
    uint64_t keep(Held held);

    std::map<uint64_t, Held> held_;
};

// Whether the machine has room for `size` more bytes now, with the text that says why not.
Status memory_for(std::size_t size, std::string_view what);

}  // namespace termwick
