#include "shell/page_reply.h"

namespace termwick {

PageReply::PageReply(JSCContext* context, WebKitScriptMessageReply* reply, std::string command,
                     ByteTransfers* transfers)
    : context_(JSC_CONTEXT(g_object_ref(context))),
      transfers_(transfers),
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
    const double size = static_cast<double>(bytes.size());
    const double handle = static_cast<double>(transfers_->hold(std::move(bytes)));
    JSCValue* answer = jsc_value_new_object(context_, nullptr, nullptr);
    for (const auto& [name, number] : {std::pair{"handle", handle}, std::pair{"size", size}}) {
        JSCValue* value = jsc_value_new_number(context_, number);
        jsc_value_object_set_property(answer, name, value);
        g_object_unref(value);
    }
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
