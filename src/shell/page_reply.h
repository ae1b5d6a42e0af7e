#pragma once

#include "commands/command_answer.h"
#include "shell/webkit.h"

#include <cstdint>
#include <vector>

#include <string>
#include <utility>

namespace termwick {

// Answers a page's pending message once; a reply dropped unanswered rejects the call.
class PageReply : public CommandAnswer {
public:
    PageReply(JSCContext* context, WebKitScriptMessageReply* reply, std::string command);
    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;
    ~PageReply() override;

    void resolve(std::string json) override;
    // As an ArrayBuffer, which the page sees as the bytes themselves.
    void resolve_bytes(std::vector<uint8_t> bytes) override;
    // A value made in this reply's context (context()); the reply takes it over.
    void resolve_value(JSCValue* value);
    void reject(std::string text) override;
    bool answered() const { return reply_ == nullptr; }
    JSCContext* context() const { return context_; }
    const std::string& command() const { return command_; }

private:
    JSCContext* context_;
    WebKitScriptMessageReply* reply_;
    std::string command_;
};

}  // namespace termwick
