#include "app/context_thread.h"

#include "config/build_application_context.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <iostream>

namespace termwick {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;  // bytes
// The kernel keeps at most 15 characters of a thread's name.
constexpr const char* kContextThreadName = "app-context-gen";

void* context_thread_entry(void* data) {
    auto& outcome = *static_cast<ContextThreadOutcome*>(data);
    pthread_setname_np(pthread_self(), kContextThreadName);
    try {
        outcome.context = context_thread_main();
    } catch (const std::exception& error) {
        std::cerr << "thread '" << kContextThreadName << "' failed: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "thread '" << kContextThreadName << "' failed: unknown error\n";
    }
    return nullptr;
}

}  // namespace

ApplicationContext context_thread_main() { return build_application_context(); }

ContextThreadOutcome build_context_on_its_own_thread() {
    ContextThreadOutcome outcome;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, context_thread_entry, &outcome);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        outcome.start_error = std::strerror(error);
        return outcome;
    }
    outcome.started = true;
    pthread_join(thread, nullptr);
    return outcome;
}

}  // namespace termwick
