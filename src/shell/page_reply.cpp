#include "shell/page_reply.h"

#include "common/base64.h"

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
        return_value(jsc_value_new_string(context_, json.c_str()));  // JSON text holds no NUL
    }
}

void PageReply::resolve_bytes(std::vector<uint8_t> bytes) {
    if (answered()) {
        return;
    }
    std::string text = base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes = {};
    JSCValue* answer = jsc_value_new_object(context_, nullptr, nullptr);
    JSCValue* base64 = jsc_value_new_string(context_, text.c_str());
    text = {};
    jsc_value_object_set_property(answer, "base64", base64);
    g_object_unref(base64);
    return_value(answer);
}

void PageReply::return_value(JSCValue* value) {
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
