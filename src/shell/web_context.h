#pragma once

#include "common/result.h"
#include "shell/webkit.h"

#include <cstdint>
#include <string>

namespace termwick {

class EmbeddedFiles;

// The one web context of all windows: data kept in the per-user data folder (local storage
// survives restarts), pages served from the embedded files, web processes held to the memory
// limit below. The data and cache folders are made private to the user first.
Result<WebKitWebContext*> make_web_context(const EmbeddedFiles& files);

// The memory, in MiB, that a web process is to keep under on a machine with that many bytes of
// memory (0: unknown): past fractions of it the engine collects its garbage and gives memory back.
unsigned web_process_memory_limit_mib(uint64_t machine_bytes);

}  // namespace termwick
