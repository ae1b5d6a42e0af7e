#pragma once

#include "config/application_context.h"
#include "shell/command_handler.h"
#include "shell/event_emitter.h"
#include "shell/page_origin.h"
#include "shell/save_dialog_choices.h"
#include "shell/shell_plugin.h"
#include "shell/window_registry.h"
#include "shell/webkit.h"

#include <memory>
#include <vector>

namespace termwick {

// Everything the built shell owns; used on the main thread only, except the emitter.
struct ShellState {
    ApplicationContext context;
    // A development build takes its pages from the development server, all others from the embedded files.
    PageOrigin pages{context.dev_server.empty() ? std::string(kEmbeddedOrigin) : context.dev_server};
    std::vector<std::unique_ptr<ShellPlugin>> plugins;  // the shell's own areas first, then the added ones
    CommandHandler handler;
    WebKitWebContext* web_context = nullptr;
    WindowRegistry windows;
    std::shared_ptr<EventEmitter> emitter = std::make_shared<EventEmitter>(windows);
    SaveDialogChoices save_choices;
    bool configured_windows_opened = false;
};

}  // namespace termwick
