#pragma once

#include <cstddef>
#include <string>

namespace termwick {

// The largest SFTP packet that servers send and the library takes (256 KiB): no name or path in
// a reply is longer.
constexpr std::size_t kLargestSftpPacket = 256 * 1024;

// Doubles a buffer that the library found too small for a name or a path from the server. False,
// leaving it as it is, once it already holds the largest reply a packet carries: a malformed reply
// then cannot make it grow for ever.
bool grow_name_buffer(std::string& buffer);

}  // namespace termwick
