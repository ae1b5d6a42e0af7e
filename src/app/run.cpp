#include "app/run.h"

#include "app/context_thread.h"
#include "commands/dispatch_command.h"
#include "shell/shell.h"

#include <cstdlib>
#include <iostream>

namespace termwick {
namespace {

constexpr int kStartFailureStatus = 101;

[[noreturn]] void fail_start(const std::string& report) {
    std::cerr << report << '\n';
    std::exit(kStartFailureStatus);
}

}  // namespace

void run() { run_with_command_handler(dispatch_command_input); }

void run_with_command_handler(CommandHandler handler) {
    ShellBuilder builder;
    builder.add_plugin(link_opener_plugin());
    builder.add_plugin(key_value_store_plugin());
    builder.add_plugin(file_system_plugin());
    builder.add_plugin(dialog_plugin());
    builder.set_command_handler(std::move(handler));

    auto outcome = build_context_on_its_own_thread();
    if (!outcome.started) {
        fail_start("fatal: unable to create thread with 8MiB stack: " + outcome.start_error);
    }
    if (!outcome.context) {
        fail_start("the generated application context failed during its creation");
    }
    auto application = builder.build(std::move(*outcome.context));
    if (!application.ok()) {
        fail_start("fatal: error while running the application: " + application.error());
    }
    application.value().run();
}

}  // namespace termwick
