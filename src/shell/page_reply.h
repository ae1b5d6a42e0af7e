#pragma once

#include "commands/command_answer.h"
#include "shell/webkit.h"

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
    void reject(std::string text) override;
    bool answered() const { return reply_ == nullptr; }

private:
    JSCContext* context_;
    WebKitScriptMessageReply* reply_;
    std::string command_;
};

}  // namespace termwick
