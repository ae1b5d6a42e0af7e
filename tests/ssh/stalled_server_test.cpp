// Servers that stop taking input: writes that time out, a write held by a dripping window, and a
// disconnect that must not wait for them.
#include "fixtures/python_server.h"
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/connection_info.h"
#include "ssh/output_reader.h"

#include <libssh2.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace termwick {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;
using testing::PythonServer;
using testing::RecordingShell;

constexpr std::size_t kResumedOutputBytes = 2'654'208;

constexpr const char* kScript = "fixtures/asyncssh/stalling_terminal_server.py";

// The stalling server in a mode, with its arguments.
PythonServer stalling_server(const std::vector<std::string>& arguments) { return PythonServer(kScript, arguments); }

ConnectionParams params_for(const PythonServer& server) {
    return ConnectionParams{"127.0.0.1", server.port(), "anyone", PasswordAuth{"any"}};
}

// Byte i is i % 251.
std::vector<uint8_t> pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i % 251);
    }
    return bytes;
}

// A folder of its own for the files a test shares with its server, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "termwick-stall-XXXXXX").string();
        path_ = ::mkdtemp(name.data());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { std::filesystem::remove_all(path_); }

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string file_contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One packet sent without waiting: its count, or a libssh2 error.
using SendOne = std::function<ssize_t(LIBSSH2_CHANNEL*)>;

// Fills the session's socket with packets it cannot send, without waiting: sends until the library
// would block with a packet taken but not all sent.
void fill_socket(SshConnectionTable& table, const std::string& id, const SendOne& send_one) {
    LockedConnection connection(table, id);
    for (int calls = 0; calls < 1'000'000; ++calls) {
        const ssize_t sent = send_one(connection->channel.raw());
        if (sent == LIBSSH2_ERROR_EAGAIN) {
            return;
        }
        ASSERT_GE(sent, 0);
    }
    FAIL() << "the socket never filled";
}

ssize_t send_data(LIBSSH2_CHANNEL* channel) {
    static const std::vector<uint8_t> chunk = pattern(32'768);
    return libssh2_channel_write_ex(channel, 0, reinterpret_cast<const char*>(chunk.data()), chunk.size());
}

ssize_t send_window_change(LIBSSH2_CHANNEL* channel) {
    return libssh2_channel_request_pty_size_ex(channel, 100, 40, 0, 0);
}

// A session with the stalling server in "stall-until" mode and its reader running: the server
// takes nothing until resumed, then appends what it reads to a file.
struct StallUntilSession {
    ScratchFolder folder;
    std::filesystem::path resume_file = folder / "resume";
    std::filesystem::path received_file = folder / "received";
    PythonServer server = stalling_server({"stall-until", resume_file.string(), received_file.string()});
    std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::string id;

    void connect() {
        const auto connected = ssh_table_connect(*table, params_for(server));
        ASSERT_TRUE(connected.ok()) << connected.error();
        id = connected.value();
        ssh_table_start_reader(table, id, shell);
    }

    void resume() const { std::ofstream(resume_file).put('\n'); }

    // What the server has received, once it ends with `text` or after 10 s.
    std::string received_ending_with(const std::string& text) const {
        std::string bytes;
        for (int polls = 0; polls < 500 && !bytes.ends_with(text); ++polls) {
            std::this_thread::sleep_for(milliseconds(20));
            bytes = file_contents(received_file);
        }
        return bytes;
    }

    void disconnect() const {
        ssh_table_disconnect(*table, id);
        EXPECT_TRUE(shell->wait_for_closed(id));
    }
};

// The server stops reading TCP until told; a 16 MiB write times out with a packet half sent. Once
// the server reads again, output that needs window adjustments arrives whole, a resize reaches the
// server, and the next write sends its own 16 bytes after the rest of the half-sent packet: the
// server has received a prefix of the big write's bytes, then those 16, nothing else.
TEST(StalledServer, SessionRecoversAfterAWriteTimedOut) {
    StallUntilSession session;
    ASSERT_NO_FATAL_FAILURE(session.connect());
    SshConnectionTable& table = *session.table;
    const std::string& id = session.id;

    const std::vector<uint8_t> big = pattern(16 * 1024 * 1024);
    const Status timed_out = ssh_table_write(table, id, big);
    ASSERT_FALSE(timed_out.ok());
    EXPECT_TRUE(timed_out.error().starts_with("Failed to write: [Session(-9)] ")) << timed_out.error();

    session.resume();
    // A bound for a loaded machine under the thread sanitizer, not a measurement.
    EXPECT_TRUE(session.shell->wait_for_output_bytes(id, kResumedOutputBytes, seconds(90)))
        << session.shell->output_of(id).size() << " bytes of output";
    const Status resized = ssh_table_resize(table, id, 100, 40);
    EXPECT_TRUE(resized.ok()) << resized.error();
    EXPECT_TRUE(session.shell->wait_for_output(id, "size 100x40\r\n"));

    const std::string typed = "0123456789abcdef";
    const Status written = testing::write_text(table, id, typed);
    ASSERT_TRUE(written.ok()) << written.error();
    const std::string bytes = session.received_ending_with(typed);
    ASSERT_TRUE(bytes.ends_with(typed)) << bytes.size() << " bytes received";
    const std::size_t prefix = bytes.size() - typed.size();
    ASSERT_LT(prefix, big.size());
    const auto differs = std::mismatch(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(prefix), bytes.begin(),
                                       [](uint8_t given, char got) { return given == static_cast<uint8_t>(got); });
    EXPECT_EQ(differs.first - big.begin(), static_cast<std::ptrdiff_t>(prefix))
        << "the server received bytes that were never written, from byte " << differs.first - big.begin() << " of "
        << prefix << ": " << ::testing::PrintToString(bytes.substr(differs.second - bytes.begin(), 16));
    EXPECT_TRUE(ssh_table_is_connected(table, id));
    session.disconnect();
}

// The last "size COLSxROWS" line the server wrote: the size it has.
std::string last_size(const std::string& output) {
    const auto at = output.rfind("size ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\r', at) - at);
}

// A small send buffer for the session's socket, so that small packets fill it after a few
// hundred: a server made to read tens of thousands of them takes minutes on a loaded machine.
void shrink_send_buffer(SshConnectionTable& table, const std::string& id) {
    LockedConnection connection(table, id);
    const int bytes = 8'192;
    ASSERT_EQ(::setsockopt(connection->session->socket(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)), 0);
}

// A window change left behind by a stall, half sent or made but not taken, neither holds up the
// sends after it nor stands in for the next size: once the server reads again, a write arrives
// at once and the next resize's size is the one the server has.
TEST(StalledServer, WindowChangeLeftBehindHoldsNothingUp) {
    struct Case {
        const char* name;
        SendOne fill;
        // Window changes are small: a socket of the usual size holds tens of thousands.
        bool small_send_buffer;
        // A blocking resize into the full socket first, which times out.
        bool resize_times_out;
    };
    const Case cases[] = {{"a window change half sent", send_window_change, true, false},
                          {"a resize that timed out", send_data, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StallUntilSession session;
        ASSERT_NO_FATAL_FAILURE(session.connect());
        SshConnectionTable& table = *session.table;
        const std::string& id = session.id;
        if (c.small_send_buffer) {
            shrink_send_buffer(table, id);
        }
        fill_socket(table, id, c.fill);
        if (c.resize_times_out) {
            const Status timed_out = ssh_table_resize(table, id, 100, 40);
            EXPECT_FALSE(timed_out.ok());
        }

        session.resume();
        const std::string typed = "typed after the stall";
        const auto start = steady_clock::now();
        const Status written = testing::write_text(table, id, typed);
        EXPECT_TRUE(written.ok()) << written.error();
        // A hang check: a write held up by the old packet waits out its 30 s bound.
        EXPECT_LT(steady_clock::now() - start, seconds(20));
        const Status resized = ssh_table_resize(table, id, 120, 40);
        EXPECT_TRUE(resized.ok()) << resized.error();
        // A bound for a loaded machine under the thread sanitizer: the resumed output comes first.
        EXPECT_TRUE(session.shell->wait_for_output(id, "size 120x40\r\n", seconds(90)))
            << session.shell->output_of(id).size() << " bytes of output, the server's last size: "
            << last_size(session.shell->output_of(id));
        EXPECT_EQ(last_size(session.shell->output_of(id)), "size 120x40");
        const std::string bytes = session.received_ending_with(typed);
        EXPECT_TRUE(bytes.ends_with(typed)) << bytes.size() << " bytes received";
        session.disconnect();
    }
}

// The server takes no input and grants one byte of window every 2 s: the whole write ends at the
// 30 s bound with a time-out cause, not when a single call waits 30 s.
TEST(StalledServer, DrippingWindowEndsTheWholeWriteAtTheBound) {
    std::optional<PythonServer> server;
    server.emplace(kScript, std::vector<std::string>{"drip"});
    SshConnectionTable table;
    const auto id = ssh_table_connect(table, params_for(*server));
    ASSERT_TRUE(id.ok()) << id.error();

    const std::vector<uint8_t> data = pattern(3 * 1024 * 1024);
    auto write = std::async(std::launch::async, [&] { return ssh_table_write(table, id.value(), data); });
    // A hang check, not a measurement: the bound is 30 s, a call takes a byte every 2 s.
    const bool ended = write.wait_for(seconds(50)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the write still runs after 50 s";
    if (!ended) {
        // With the server gone the write's next call fails.
        server.reset();
    }
    const Status result = write.get();
    ASSERT_FALSE(result.ok());
    if (ended) {
        EXPECT_TRUE(result.error().starts_with("Failed to write: [Session(-9)] ")) << result.error();
    }
    ssh_table_disconnect(table, id.value());
}

// A server that never reads again nor answers: the disconnect returns at once, whether the
// connection is idle or its socket is full with a packet half sent, of data or of a request.
TEST(StalledServer, DisconnectDoesNotWaitForTheServer) {
    struct Case {
        const char* name;
        SendOne send_one;
    };
    const Case cases[] = {{"idle", nullptr}, {"socket full of data", send_data},
                          {"socket full of window changes", send_window_change}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PythonServer server = stalling_server({"stall"});
        auto table = std::make_shared<SshConnectionTable>();
        auto shell = std::make_shared<RecordingShell>();
        const auto id = ssh_table_connect(*table, params_for(server));
        ASSERT_TRUE(id.ok()) << id.error();
        ssh_table_start_reader(table, id.value(), shell);
        if (c.send_one) {
            fill_socket(*table, id.value(), c.send_one);
        }
        const auto start = steady_clock::now();
        ssh_table_disconnect(*table, id.value());
        // A hang check: a release that waits for the server takes seconds.
        EXPECT_LT(steady_clock::now() - start, seconds(1));
        EXPECT_TRUE(shell->wait_for_closed(id.value()));
        EXPECT_TRUE(ssh_table_list_connections(*table).empty());
    }
}

}  // namespace
}  // namespace termwick
