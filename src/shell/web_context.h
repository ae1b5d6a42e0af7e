#pragma once

#include "common/result.h"
#include "shell/webkit.h"

#include <string>

namespace termwick {

class EmbeddedFiles;

// The one web context of all windows: data kept in the per-user data folder (local storage
// survives restarts), pages served from the embedded files. The data and cache folders are made
// private to the user first.
Result<WebKitWebContext*> make_web_context(const EmbeddedFiles& files);

}  // namespace termwick
