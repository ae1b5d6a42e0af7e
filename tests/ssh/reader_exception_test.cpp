// An exception in a connection's output reader ends that connection with its closing event,
// and the process and the other connections go on.
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/output_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace termwick {
namespace {

using testing::RecordingShell;
using testing::test_user_params;
using testing::write_text;

// Fails to hand over the output of one connection.
class FailingShell : public RecordingShell {
public:
    explicit FailingShell(std::string failing_event) : failing_event_(std::move(failing_event)) {}
    void emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) override {
        if (event == failing_event_) {
            throw std::runtime_error("the event cannot be handed over");
        }
        RecordingShell::emit_then(event, std::move(payload_json), std::move(delivered));
    }

private:
    std::string failing_event_;
};

TEST(OutputReaderExceptions, AnExceptionEndsOnlyItsConnectionWithTheClosingEvent) {
    auto table = std::make_shared<SshConnectionTable>();
    const auto failing = ssh_table_connect(*table, test_user_params());
    const auto healthy = ssh_table_connect(*table, test_user_params());
    ASSERT_TRUE(failing.ok()) << failing.error();
    ASSERT_TRUE(healthy.ok()) << healthy.error();
    auto shell = std::make_shared<FailingShell>("ssh-data-" + failing.value());
    ssh_table_start_reader(table, failing.value(), shell);
    ssh_table_start_reader(table, healthy.value(), shell);
    ASSERT_TRUE(write_text(*table, failing.value(), "echo output\n").ok());

    ASSERT_TRUE(shell->wait_for_closed(failing.value()));
    EXPECT_EQ(shell->events_named("ssh-closed-" + failing.value()).size(), 1u);
    ASSERT_TRUE(write_text(*table, healthy.value(), "echo still-$((40+2))\n").ok());
    EXPECT_TRUE(shell->wait_for_output(healthy.value(), "still-42"));
    EXPECT_TRUE(shell->events_named("ssh-closed-" + healthy.value()).empty());

    ssh_table_disconnect(*table, failing.value());
    ssh_table_disconnect(*table, healthy.value());
    EXPECT_TRUE(shell->wait_for_closed(healthy.value()));
}

}  // namespace
}  // namespace termwick
