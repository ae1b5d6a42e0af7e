#pragma once

#include "config/application_context.h"

namespace termwick {

// The program's built-in configuration. Throws only when it cannot be made.
ApplicationContext build_application_context();

}  // namespace termwick
