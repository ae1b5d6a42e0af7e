#include "fixtures/process_memory.h"
#include "fixtures/python_server.h"
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/open_session.h"
#include "ssh/output_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator count (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace termwick {
namespace {

using testing::RecordingShell;
using testing::write_text;

// Far below the server's floods: 128 MiB of banners, 32 MiB of other messages.
constexpr long kKeptBoundKib = 8 * 1024;

// tests/fixtures/asyncssh/hostile_transport_server.py in the given mode, from the constructor
// (which waits for its port) to the destructor; with algorithms, only that encryption and MAC.
class HostileTransportServer {
public:
    explicit HostileTransportServer(const std::string& mode, const std::vector<std::string>& algorithms = {})
        : server_("fixtures/asyncssh/hostile_transport_server.py", with_mode(mode, algorithms)) {}

    ConnectionParams params() const { return ConnectionParams{"127.0.0.1", server_.port(), "anyone", PasswordAuth{"any"}}; }

private:
    static std::vector<std::string> with_mode(const std::string& mode, std::vector<std::string> algorithms) {
        algorithms.insert(algorithms.begin(), mode);
        return algorithms;
    }

    testing::PythonServer server_;
};

// Memory the process keeps, in KiB: what is resident, or in a sanitized build, whose allocator keeps
// freed blocks resident for a while, what is allocated and not freed.
long kept_kib() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return testing::status_kib("VmRSS");
#endif
}

Result<SessionHandle> open_on(const HostileTransportServer& server) {
    const ConnectionParams params = server.params();
    return open_ssh_session(params.host, params.port, params.username, params.auth);
}

TEST(VersionExchange, LinesThatNeverEndInAVersionEndTheHandshake) {
    struct Case {
        const char* mode;
        std::string expected;
    };
    const Case cases[] = {
        {"line-flood", "SSH handshake failed: [Session(-41)] Too many lines before the server's version line"},
        {"endless-line",
         "SSH handshake failed: [Session(-41)] Line from the server longer than a version line may be"},
    };
    for (const auto& c : cases) {
        HostileTransportServer server(c.mode);
        auto session = open_on(server);
        ASSERT_FALSE(session.ok()) << c.mode;
        EXPECT_EQ(session.error(), c.expected) << c.mode;
    }
}

TEST(VersionExchange, LinesBeforeTheVersionWithinTheLimitAreSkipped) {
    HostileTransportServer server("lines-then-version");
    auto session = open_on(server);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_NE(libssh2_userauth_authenticated(session.value()->raw()), 0);
}

// What a session's key exchange made for its cipher and MAC goes with the session, whichever it
// chose; the leak checker of an address-sanitized build looks.
TEST(KeyExchange, ASessionLeavesNoKeyBehindWhateverItsCipher) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the address-sanitized build has a leak checker";
#else
    const std::vector<std::string> algorithm_cases[] = {
        {"aes256-gcm@openssh.com", "hmac-sha1"},
        {"aes128-gcm@openssh.com", "hmac-sha1"},
        {"chacha20-poly1305@openssh.com", "hmac-sha2-256"},
        {"aes256-ctr", "hmac-sha2-256-etm@openssh.com"},
    };
    for (const auto& algorithms : algorithm_cases) {
        SCOPED_TRACE(algorithms[0]);
        HostileTransportServer server("plain", algorithms);
        auto session = open_on(server);
        ASSERT_TRUE(session.ok()) << session.error();
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

// A terminal connection to the server with its reader running, disconnected at the end.
struct LiveTerminal {
    explicit LiveTerminal(const HostileTransportServer& server) {
        const auto connected = ssh_table_connect(*table, server.params());
        if (!connected.ok()) {
            ADD_FAILURE() << connected.error();
            return;
        }
        id = connected.value();
        ssh_table_start_reader(table, id, shell);
    }
    ~LiveTerminal() {
        if (!id.empty()) {
            ssh_table_disconnect(*table, id);
        }
    }
    void expect_echo(const std::string& text) const {
        ASSERT_TRUE(write_text(*table, id, text).ok());
        EXPECT_TRUE(shell->wait_for_output(id, text)) << shell->output_of(id);
    }

    std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::string id;
};

TEST(UnreadMessages, BannersFloodedDuringThePasswordRequestAreNotKept) {
    HostileTransportServer server("banner-flood");
    const long before = kept_kib();
    const LiveTerminal terminal(server);
    ASSERT_FALSE(terminal.id.empty());
    EXPECT_LT(kept_kib() - before, kKeptBoundKib);
    terminal.expect_echo("still answering");
}

// The server's report, the session's only output: a line once its flood is answered, with how many
// of how many unknown messages were answered with their sequence numbers (none sent if not
// `unknown`).
void expect_answer_report(const LiveTerminal& terminal, bool unknown) {
    const std::string closed = "ssh-closed-" + terminal.id;
    const std::string data = "ssh-data-" + terminal.id;
    // The report's line, or the end of the session.
    terminal.shell->wait_until(
        [&](const std::vector<testing::EmittedEvent>& events) {
            std::string output;
            for (const auto& event : events) {
                if (event.name == closed) {
                    return true;
                }
                if (event.name == data) {
                    output += testing::decode_byte_array(event.payload);
                }
            }
            return output.find("\r\n") != std::string::npos;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(terminal.shell->events_named(closed).empty()) << "the session ended";
    const std::string output = terminal.shell->output_of(terminal.id);
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(output, counts, std::regex("^answered ([0-9]+) of ([0-9]+)\r\n"))) << output;
    EXPECT_EQ(std::stol(counts[2]) > 0, unknown);
    EXPECT_EQ(counts[1], counts[2]) << "messages answered with their sequence numbers";
}

// While the server reads nothing, the answers to its unknown messages fill the socket and one goes
// out only in part; it is finished once the server reads again, and the session goes on.
TEST(UnreadMessages, AnswersTheSocketTookOnlyInPartAreFinished) {
    const std::vector<std::string> algorithm_cases[] = {
        {"chacha20-poly1305@openssh.com", "hmac-sha2-256"},
        {"aes256-ctr", "hmac-sha2-256-etm@openssh.com"},
    };
    for (const auto& algorithms : algorithm_cases) {
        SCOPED_TRACE(algorithms[0]);
        HostileTransportServer server("unread-unknown-flood", algorithms);
        const LiveTerminal terminal(server);
        ASSERT_FALSE(terminal.id.empty());
        ASSERT_TRUE(write_text(*terminal.table, terminal.id, "flood").ok());
        expect_answer_report(terminal, true);
        terminal.expect_echo("still answering");
    }
}

TEST(UnreadMessages, MessagesNobodyReadsDuringASessionAreNotKeptAndUnknownOnesAnswered) {
    struct Case {
        const char* mode;
        bool answered;  // whether the flood's messages are of unknown types, each to be answered
    };
    for (const Case c : {Case{"unknown-flood", true}, Case{"reply-flood", false}}) {
        HostileTransportServer server(c.mode);
        const LiveTerminal terminal(server);
        SCOPED_TRACE(c.mode);
        ASSERT_FALSE(terminal.id.empty());
        const long before = kept_kib();
        ASSERT_TRUE(write_text(*terminal.table, terminal.id, "flood").ok());
        expect_answer_report(terminal, c.answered);
        EXPECT_LT(kept_kib() - before, kKeptBoundKib) << c.mode;
        terminal.expect_echo("still answering");
    }
}

// A server that keeps the socket from running dry, so that a blocking call never waits on it: the
// call still ends at the session's time-out. The fixture streams for 80 s, and a call that is not
// bounded ends only then.
TEST(BusyServer, ACallTheServerKeepsBusyEndsAtTheTimeOut) {
    constexpr auto kHangBound = std::chrono::seconds(50);
    constexpr std::size_t kWriteBytes = 4 * 1024 * 1024;  // past the server's window
    // libssh2 decrypts this cipher one block per call: it reads slower than the server writes.
    const std::vector<std::string> algorithms = {"aes256-gcm@openssh.com", "hmac-sha1"};
    struct Case {
        const char* mode;
        bool writes;  // a terminal write, else connecting with a password
        // A time-out's cause: the callers name it after what they waited for, and the socket's
        // own wait may still end the call first if the socket runs dry at the last moment.
        std::string expected_start;
    };
    const Case cases[] = {
        {"ignore-stream-auth", false, "Password authentication failed: [Session(-9)] "},
        {"banner-stream-auth", false, "Password authentication failed: [Session(-9)] "},
        {"ignore-stream-write", true, "Failed to write: [Session(-9)] "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        HostileTransportServer server(c.mode, algorithms);
        std::optional<LiveTerminal> terminal;
        if (c.writes) {
            terminal.emplace(server);
            ASSERT_FALSE(terminal->id.empty());
        }
        auto call = std::async(std::launch::async, [&]() -> std::string {
            if (terminal) {
                const Status written = write_text(*terminal->table, terminal->id, std::string(kWriteBytes, 'w'));
                return written.ok() ? "written" : written.error();
            }
            SshConnectionTable table;
            const auto connected = ssh_table_connect(table, server.params());
            return connected.ok() ? "connected" : connected.error();
        });
        EXPECT_EQ(call.wait_for(kHangBound), std::future_status::ready)
            << "still running after " << kHangBound.count() << " s";
        const std::string answer = call.get();
        EXPECT_TRUE(answer.starts_with(c.expected_start)) << answer;
        if (terminal) {
            // The server still streams: the reader lets go of the connection between passes all
            // the same, so it ends once the connection is gone.
            const std::string id = std::exchange(terminal->id, {});
            ssh_table_disconnect(*terminal->table, id);
            EXPECT_TRUE(terminal->shell->wait_for_closed(id, std::chrono::seconds(10)))
                << "no closing event while the server streams";
        }
    }
}

}  // namespace
}  // namespace termwick
