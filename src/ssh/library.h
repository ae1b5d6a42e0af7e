#pragma once

namespace termwick {

// Initialises libssh2 once per process, before the first session; libssh2_exit runs at exit.
void ensure_libssh2_initialised();

}  // namespace termwick
