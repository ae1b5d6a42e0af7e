#pragma once

#include "config/application_context.h"

#include <optional>
#include <string>

namespace termwick {

// The context thread's body: builds the application context and hands it back.
ApplicationContext context_thread_main();

// How the context thread ended.
struct ContextThreadOutcome {
    bool started = false;
    std::string start_error;  // the system's error when it could not start
    std::optional<ApplicationContext> context;  // nothing when the thread ended abnormally
};

// Runs context_thread_main on a thread of its own with an 8 MiB stack and waits for its end.
ContextThreadOutcome build_context_on_its_own_thread();

}  // namespace termwick
