#include "sftp/remote_file_io.h"

#include "sftp/sftp_error.h"
#include "sftp/sftp_path.h"
#include "sftp/whole_file_bound.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

namespace termwick {
namespace {

constexpr long kFileMode = 0644;
constexpr unsigned long kWriteFlags = LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC;
// Large reads let the library keep several requests in flight; larger ones measured slower.
constexpr std::size_t kReadChunk = 2 * 1024 * 1024;
// glibc's largest mmap threshold: blocks this large get a mapping of their own.
constexpr std::size_t kHugePageAdviceMin = 32 * 1024 * 1024;
// The most a listed size reserves at once; larger files grow the buffer as they arrive.
constexpr uint64_t kLargestReservation = 1024 * 1024 * 1024;
// Room past the announced size, so the read that finds the end needs no new buffer.
constexpr std::size_t kEndOfFileRoom = 64 * 1024;
// The library copies all it is given into write requests at once: a slice bounds that copy and
// still keeps more in flight than a large channel window (2 MiB) holds.
constexpr std::size_t kWriteSlice = 4 * 1024 * 1024;

// Asks for huge pages for a large buffer, whose 4 KiB page faults otherwise cost about as much as
// the transfer. A smaller block may share heap memory with other allocations, so it is left alone.
// A refused advice changes nothing.
void advise_huge_pages(std::vector<uint8_t>& bytes) {
    if (bytes.capacity() < kHugePageAdviceMin) {
        return;
    }
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.capacity()) / page * page;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// What the server lists as the file's size, when it answers with one. A refusal by status (a
// server without the request) leaves the size unknown; any other failure means the session no
// longer answers as it should, and ends the read.
Result<std::optional<uint64_t>> listed_size(SftpConnection& connection, LIBSSH2_SFTP_HANDLE* file) {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    connection.limit_next_call();
    const int rc = libssh2_sftp_fstat_ex(file, &attributes, 0);
    if (rc == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        return std::optional<uint64_t>{};
    }
    if (rc != 0) {
        const std::string error = connection.failure_cause(rc);
        return Failure{"Failed to read file: " + std::string(error_message_alone(error))};
    }
    if (!(attributes.flags & LIBSSH2_SFTP_ATTR_SIZE)) {
        return std::optional<uint64_t>{};
    }
    return std::optional<uint64_t>{attributes.filesize};
}

// Reserves address space for the listed size, up to a bound: the reservation commits no memory
// until bytes arrive, and the bound keeps a size that lies from taking more than that of address
// space (or of a sanitizer's shadow). A size that cannot be had is only a hint.
void reserve_for_listed_size(uint64_t size, std::vector<uint8_t>& bytes) {
    try {
        bytes.reserve(static_cast<std::size_t>(std::min(size, kLargestReservation)) + kEndOfFileRoom);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    advise_huge_pages(bytes);
}

// Grows by half, so the old and the new buffer together stay within 2.5 times the content, and
// never past `most` bytes.
void make_room(std::vector<uint8_t>& bytes, std::size_t most) {
    bytes.reserve(std::min(most, bytes.capacity() + bytes.capacity() / 2 + kEndOfFileRoom));
    advise_huge_pages(bytes);
}

// Reads to the end of the file, or fails once more than `bound` bytes came.
Result<std::vector<uint8_t>> read_all(SftpConnection& connection, LIBSSH2_SFTP_HANDLE* file,
                                      uint64_t bound) {
    auto size = listed_size(connection, file);
    if (!size.ok()) {
        return Failure{size.error()};
    }
    if (size.value() && *size.value() > bound) {
        return Failure{"Failed to read file: " + file_too_large_text(bound)};
    }
    std::vector<uint8_t> bytes;
    if (size.value()) {
        reserve_for_listed_size(*size.value(), bytes);
    }
    // One byte past the bound tells a file that goes on from one that ends there.
    const std::size_t most = static_cast<std::size_t>(std::min<uint64_t>(bound, std::numeric_limits<std::size_t>::max() - 1)) + 1;
    std::size_t filled = 0;
    for (;;) {
        if (filled >= most) {
            return Failure{"Failed to read file: " + file_too_large_text(bound)};
        }
        // Zero-fills each block once, not once per read, and only as far as the next read can
        // reach: the memory taken follows the bytes that arrive, not the size listed.
        if (filled == bytes.size()) {
            if (bytes.size() == bytes.capacity()) {
                make_room(bytes, most);
            }
            bytes.resize(std::min(bytes.capacity(), filled + kReadChunk));
        }
        connection.limit_next_call();
        const ssize_t rc = libssh2_sftp_read(file, reinterpret_cast<char*>(bytes.data() + filled),
                                             std::min({kReadChunk, bytes.size() - filled, most - filled}));
        if (rc < 0) {
            const std::string error =
                connection.failure_cause(static_cast<int>(rc));
            return Failure{"Failed to read file: " + std::string(error_message_alone(error))};
        }
        if (rc == 0) {
            bytes.resize(filled);
            // Growth leaves the buffer at least two thirds full: less means a listed size
            // beyond the file, whose address space is given back.
            if (filled < bytes.capacity() / 2) {
                bytes.shrink_to_fit();
            }
            return bytes;
        }
        filled += static_cast<std::size_t>(rc);
    }
}

}  // namespace

Result<std::vector<uint8_t>> read_remote_file(SftpConnection& connection, const std::string& path,
                                              uint64_t bound) {
    if (auto refusal = unsendable_path_error(path)) {
        return Failure{"Failed to open file: " + *refusal};
    }
    connection.limit_next_call();
    LIBSSH2_SFTP_HANDLE* raw = libssh2_sftp_open_ex(connection.raw_sftp(), path.data(), path_length(path),
                                                    LIBSSH2_FXF_READ, kFileMode, LIBSSH2_SFTP_OPENFILE);
    if (raw == nullptr) {
        return Failure{"Failed to open file: " + connection.last_failure_cause()};
    }
    SftpFileHandle file(raw, connection);
    try {
        return read_all(connection, file.raw(), bound);
    } catch (const std::bad_alloc&) {
        return Failure{"Failed to read file: not enough memory to hold the file"};
    } catch (const std::length_error&) {
        return Failure{"Failed to read file: not enough memory to hold the file"};
    }
}

Status write_remote_file(SftpConnection& connection, const std::string& path, std::string_view bytes,
                         std::string_view open_prefix) {
    if (auto refusal = unsendable_path_error(path)) {
        return Failure{std::string(open_prefix) + *refusal};
    }
    connection.limit_next_call();
    LIBSSH2_SFTP_HANDLE* raw = libssh2_sftp_open_ex(connection.raw_sftp(), path.data(), path_length(path),
                                                    kWriteFlags, kFileMode, LIBSSH2_SFTP_OPENFILE);
    if (raw == nullptr) {
        return Failure{std::string(open_prefix) + connection.last_failure_cause()};
    }
    SftpFileHandle file(raw, connection);
    // The library answers 0 when a packet went out only in part (the channel's window was full):
    // the same bytes are given again and it goes on where it stopped, until the command's bound
    // has passed.
    while (!bytes.empty()) {
        const bool time_left = connection.limit_next_call();
        const ssize_t rc = libssh2_sftp_write(file.raw(), bytes.data(), std::min(bytes.size(), kWriteSlice));
        if (rc < 0) {
            const std::string error =
                connection.failure_cause(static_cast<int>(rc));
            return Failure{"Failed to write file: " + std::string(error_message_alone(error))};
        }
        if (rc > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(rc));
        } else if (!time_left) {
            // A request is left half sent.
            connection.note_failure(LIBSSH2_ERROR_TIMEOUT);
            return Failure{"Failed to write file: failed to write whole buffer"};
        }
    }
    return {};
}

}  // namespace termwick
