#include "ssh/library.h"

#include <libssh2.h>

#include <cstdlib>
#include <mutex>

namespace termwick {

void ensure_libssh2_initialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        libssh2_init(0);
        std::atexit([] { libssh2_exit(); });
    });
}

}  // namespace termwick
