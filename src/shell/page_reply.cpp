#include "shell/page_reply.h"

#include "shell/js_bytes.h"

namespace termwick {

PageReply::PageReply(JSCContext* context, WebKitScriptMessageReply* reply, std::string command)
    : context_(JSC_CONTEXT(g_object_ref(context))),
      reply_(webkit_script_message_reply_ref(reply)),
      command_(std::move(command)) {}

PageReply::~PageReply() {
    if (!answered()) {
        reject("command " + command_ + " gave no answer");
    }
    g_object_unref(context_);
}

void PageReply::resolve(std::string json) {
    if (!answered()) {
        resolve_value(jsc_value_new_string(context_, json.c_str()));  // JSON text holds no NUL
    }
}

void PageReply::resolve_bytes(std::vector<uint8_t> bytes) {
    if (!answered()) {
        resolve_value(new_js_array_buffer(context_, std::move(bytes)));
    }
}

void PageReply::resolve_value(JSCValue* value) {
    if (answered()) {
        g_object_unref(value);
        return;
    }
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

void PageReply::reject(std::string text) {
    if (answered()) {
        return;
    }
    webkit_script_message_reply_return_error_message(reply_, text.c_str());
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

}  // namespace termwick
