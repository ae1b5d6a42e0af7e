#pragma once

#include "shell/webkit.h"

namespace termwick {

class EmbeddedFiles;

// Serves "app://main/<path>" from the embedded files, by exact path.
void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files);

}  // namespace termwick
