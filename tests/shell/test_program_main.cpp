// The shell's test program: the program with a few test commands in front of its own.
#include "app/run.h"
#include "commands/dispatch_command.h"
#include "commands/shell_texts.h"
#include "sftp/file_operations.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace termwick {

namespace {

// Emits count events "<event>" from a thread of its own: payloads are either the sequence
// number or, with bytes > 0, an array of that many byte values; interval 0 is flat out.
void emit_from_thread(std::shared_ptr<ShellHandle> shell, std::string event, int count, int bytes, int interval_ms) {
    std::thread([shell = std::move(shell), event = std::move(event), count, bytes, interval_ms] {
        std::string array;
        for (int i = 0; i < bytes; ++i) {
            array += i == 0 ? '[' : ',';
            array += std::to_string(i % 256);
        }
        array += bytes > 0 ? "]" : "";
        for (int i = 0; i < count; ++i) {
            shell->emit(event, bytes > 0 ? array : std::to_string(i));
            if (interval_ms > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
            }
        }
    }).detach();
}

// The native core's own path for a transfer the page also makes: the file down into memory and
// the same bytes up again, in seconds each.
std::string native_transfer(const nlohmann::json& arguments) {
    using Clock = std::chrono::steady_clock;
    const std::string id = arguments.at("connectionId");
    auto start = Clock::now();
    auto bytes = sftp_table_download(*sftp_table_init(), id, arguments.at("path"));
    const double down = std::chrono::duration<double>(Clock::now() - start).count();
    if (!bytes.ok()) {
        return nlohmann::json({{"error", bytes.error()}}).dump();
    }
    start = Clock::now();
    const auto status = sftp_table_upload(*sftp_table_init(), id, arguments.at("upPath"), bytes.value());
    const double up = std::chrono::duration<double>(Clock::now() - start).count();
    if (!status.ok()) {
        return nlohmann::json({{"error", status.error()}}).dump();
    }
    return nlohmann::json({{"download", down}, {"upload", up}}).dump();
}

bool test_command_handler(std::string_view name, const CommandInput& input, CommandAnswer& answer,
                          const std::shared_ptr<ShellHandle>& shell) {
    const auto arguments = nlohmann::json::parse(input.arguments_json);
    if (name == "test_echo") {
        answer.resolve(arguments.dump());
    } else if (name == "test_fail") {
        if (!arguments.contains("text") || !arguments["text"].is_string()) {
            answer.reject(invalid_arguments_text(name, "text", "expected a string"));
        } else {
            answer.reject(arguments["text"].get<std::string>());
        }
    } else if (name == "test_echo_bytes") {
        // The byte argument back as the answer: the crossing between page and shell alone.
        answer.resolve_bytes(input.bytes != nullptr ? std::move(*input.bytes)
                                                    : arguments.value("data", std::vector<uint8_t>{}));
    } else if (name == "test_throw") {
        if (arguments.contains("text")) {
            throw std::runtime_error(arguments["text"].get<std::string>());
        }
        throw 7;
    } else if (name == "test_native_transfer") {
        answer.resolve(native_transfer(arguments));
    } else if (name == "test_emit_from_thread") {
        emit_from_thread(shell, arguments.value("event", "test-event"), arguments.value("count", 1),
                         arguments.value("bytes", 0), arguments.value("intervalMs", 0));
        answer.resolve("null");
    } else {
        return dispatch_command_input(name, input, answer, shell);
    }
    return true;
}

}  // namespace
}  // namespace termwick

int main() { termwick::run_with_command_handler(termwick::test_command_handler); }
