#pragma once

#include <string>

namespace termwick {

// A random version-4 UUID from the system's random source, in lower case (8-4-4-4-12).
std::string random_uuid_v4();

}  // namespace termwick
