// Terminal output throughput (server to emitted events) beside OpenSSH's `ssh -tt` printing the
// same bytes to /dev/null, the keystroke round trip, and the cost of encoding a full payload.
#include "common/byte_array_json.h"
#include "fixtures/sshd_server.h"
#include "ssh/output_reader.h"
#include "ssh/table_connect.h"
#include "ssh/terminal_operations.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace termwick;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kStreamBytes = 30'000'000;
constexpr int kRoundTrips = 300;
// The reader's own bound: one 65,536-byte read per pass, passes 10 ms apart.
constexpr double kCeilingBytesPerSecond = 65'536 / 0.010;

// Counts the bytes of data events and notes when they came.
class CountingShell : public ShellHandle {
public:
    void emit(std::string_view event, std::string payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (event.starts_with("ssh-closed-")) {
            closed_ = true;
        } else {
            // One element per byte: the commas and one more.
            const long bytes = static_cast<long>(std::count(payload.begin(), payload.end(), ',')) + 1;
            if (bytes_ == 0) {
                first_ = Clock::now();
            }
            bytes_ += bytes;
            last_ = Clock::now();
            last_payload_ = std::move(payload);
        }
        ++events_;
        changed_.notify_all();
    }

    template <class Predicate>
    bool wait(Predicate done, std::chrono::seconds limit = std::chrono::seconds(120)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done(*this); });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    long bytes_ = 0;
    long events_ = 0;
    Clock::time_point first_, last_;
    std::string last_payload_;
};

Status send(SshConnectionTable& table, const std::string& id, const std::string& text) {
    return ssh_table_write(table, id, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string connect(SshConnectionTable& table, uint16_t port) {
    const auto& account = testing::test_account();
    auto id = ssh_table_connect(table, {"127.0.0.1", port, account.user, KeyAuth{account.ed25519_key, std::nullopt}});
    if (!id.ok()) {
        std::fprintf(stderr, "connect failed: %s\n", id.error().c_str());
        std::exit(1);
    }
    return id.value();
}

std::string stream_command(long bytes) {
    return "head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' a";
}

double reader_throughput(uint16_t port) {
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<CountingShell>();
    const std::string id = connect(*table, port);
    (void)send(*table, id, "stty -echo; exec sh -c \"" + stream_command(kStreamBytes) + "\"\n");
    ssh_table_start_reader(table, id, shell);
    shell->wait([](CountingShell& s) { return s.closed_; });
    ssh_table_disconnect(*table, id);
    const double seconds = std::chrono::duration<double>(shell->last_ - shell->first_).count();
    return static_cast<double>(shell->bytes_) / seconds;
}

double openssh_seconds(uint16_t port, long bytes) {
    const auto& account = testing::test_account();
    const std::string command = "ssh -tt -q -p " + std::to_string(port) + " -i " + account.ed25519_key +
                                " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o BatchMode=yes " +
                                account.user + "@127.0.0.1 \"" + stream_command(bytes) + "\" > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ssh failed\n");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void keystroke_round_trip(uint16_t port) {
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<CountingShell>();
    const std::string id = connect(*table, port);
    (void)send(*table, id, "cat > /dev/null\n");
    ssh_table_start_reader(table, id, shell);
    // Let the prompt and the echo of the command go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> millis;
    for (int i = 0; i < kRoundTrips; ++i) {
        long before = 0;
        {
            std::lock_guard<std::mutex> lock(shell->mutex_);
            before = shell->events_;
        }
        const auto start = Clock::now();
        (void)send(*table, id, "a");
        shell->wait([&](CountingShell& s) { return s.events_ > before && s.last_payload_ == "[97]"; });
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (i % 100 == 99) {
            (void)send(*table, id, "\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ssh_table_disconnect(*table, id);
    std::sort(millis.begin(), millis.end());
    std::printf("keystroke round trip: median %.2f ms, 95th percentile %.2f ms (%d keystrokes)\n",
                millis[millis.size() / 2], millis[millis.size() * 95 / 100], kRoundTrips);
}

void encoding_cost() {
    std::vector<uint8_t> bytes(65'536);
    std::mt19937 random(1);
    for (auto& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    constexpr int kRuns = 2000;
    std::size_t total = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        std::string out;
        append_byte_array_json(out, bytes.data(), bytes.size());
        total += out.size();
    }
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRuns;
    std::printf("JSON encoding of a 65,536-byte payload: %.1f us (%zu characters)\n", micros, total / kRuns);
}

}  // namespace

int main() {
    testing::SshdServer server;
    encoding_cost();

    const double reader = reader_throughput(server.port());
    // The difference of two runs leaves out the connection's set-up.
    const double openssh = static_cast<double>(kStreamBytes) /
                           (openssh_seconds(server.port(), kStreamBytes) - openssh_seconds(server.port(), 0));
    std::printf("terminal output, %ld bytes: reader %.2f MB/s (%.1f %% of its ceiling of %.2f MB/s), "
                "ssh -tt to /dev/null %.2f MB/s\n",
                kStreamBytes, reader / 1e6, 100 * reader / kCeilingBytesPerSecond, kCeilingBytesPerSecond / 1e6,
                openssh / 1e6);
    keystroke_round_trip(server.port());
    return 0;
}
