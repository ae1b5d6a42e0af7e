#include "platform/available_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace termwick {

std::optional<uint64_t> available_memory_bytes() {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string name;
        uint64_t kib = 0;
        if (fields >> name >> kib && name == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return std::nullopt;
}

}  // namespace termwick
