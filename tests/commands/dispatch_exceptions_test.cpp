// A command that meets an exception fails with a text and the program goes on.
#include "commands/dispatch_command.h"

#include "commands/recording_answer.h"
#include "commands/shell_texts.h"
#include "fixtures/recording_shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace termwick {
namespace {

// Throws when the command resolves, as an answer whose page went away might.
class ThrowingAnswer : public testing::RecordingAnswer {
public:
    explicit ThrowingAnswer(std::function<void()> throw_one) : throw_one_(std::move(throw_one)) {}
    void resolve(std::string) override { throw_one_(); }

private:
    std::function<void()> throw_one_;
};

TEST(DispatchExceptions, AnExceptionFailsTheCommandWithItsCause) {
    struct Case {
        const char* name;
        std::function<void()> throw_one;
        std::string rejected;
    };
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("the page went away"); },
         unexpected_failure_text("ssh_list_connections", "the page went away")},
        {"no standard type", [] { throw 7; },
         unexpected_failure_text("ssh_list_connections", "an exception of no standard type")},
        {"out of memory", [] { throw std::bad_alloc(); }, out_of_memory_text("ssh_list_connections")},
    };
    auto shell = std::make_shared<testing::RecordingShell>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingAnswer answer(c.throw_one);
        EXPECT_TRUE(dispatch_command("ssh_list_connections", "{}", answer, shell));
        EXPECT_EQ(answer.answers, 1);
        EXPECT_EQ(answer.rejected, c.rejected);
    }
    testing::RecordingAnswer next;
    dispatch_command("ssh_list_connections", "{}", next, shell);
    EXPECT_EQ(next.resolved, "[]");
}

}  // namespace
}  // namespace termwick
