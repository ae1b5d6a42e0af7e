#include "sftp/name_buffer.h"

namespace termwick {

bool grow_name_buffer(std::string& buffer) {
    if (buffer.size() >= kLargestSftpPacket) {
        return false;
    }
    buffer.resize(buffer.size() * 2);
    return true;
}

}  // namespace termwick
