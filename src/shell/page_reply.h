#pragma once

#include "commands/command_answer.h"
#include "shell/byte_transfers.h"
#include "shell/webkit.h"

#include <cstdint>
#include <vector>

#include <string>
#include <utility>

namespace termwick {

// Answers a page's pending message once; a reply dropped unanswered rejects the call.
class PageReply : public CommandAnswer {
public:
    // Byte answers are held in `transfers` for the page, which gets their handle.
    PageReply(JSCContext* context, WebKitScriptMessageReply* reply, std::string command, ByteTransfers* transfers);
    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;
    ~PageReply() override;

    void resolve(std::string json) override;
    // As {handle, size}: the bytes stay held in the shell under the handle.
    void resolve_bytes(std::vector<uint8_t> bytes) override;
    void reject(std::string text) override;
    bool answered() const { return reply_ == nullptr; }
    const std::string& command() const { return command_; }

private:
    // Answers with the value and lets it go.
    void return_value(JSCValue* value);

    JSCContext* context_;
    ByteTransfers* transfers_;
    WebKitScriptMessageReply* reply_;
    std::string command_;
};

}  // namespace termwick
