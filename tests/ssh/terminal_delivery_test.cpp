// Output of a connection whose events are not being delivered, or not written, for a while.
#include "fixtures/recording_shell.h"
#include "fixtures/sanitizers.h"
#include "terminal_support.h"

#include "ssh/output_reader.h"
#include "ssh/pending_output.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <span>
#include <thread>
#include <vector>
#include <unistd.h>

namespace termwick {
namespace {

using testing::decode_byte_array;
using testing::test_user_params;
using testing::write_text;

// Delivers events on a thread of its own, which a test can hold; keeps the data events' bytes
// and the most event text that ever waited at once.
class HeldDeliveryShell : public ShellHandle {
public:
    HeldDeliveryShell() : deliverer_([this] { deliver(); }) {}
    ~HeldDeliveryShell() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            held_ = false;
        }
        changed_.notify_all();
        deliverer_.join();
    }

    void emit(std::string_view event, std::string payload_json) override { emit_then(event, std::move(payload_json), {}); }
    void emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) override {
        std::lock_guard lock(mutex_);
        waiting_bytes_ += payload_json.size();
        peak_waiting_bytes_ = std::max(peak_waiting_bytes_, waiting_bytes_);
        queue_.push_back({std::string(event), std::move(payload_json), std::move(delivered)});
        changed_.notify_all();
    }

    void hold(bool held) {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        changed_.notify_all();
    }
    std::size_t peak_waiting_bytes() {
        std::lock_guard lock(mutex_);
        return peak_waiting_bytes_;
    }
    bool wait_for_closed(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return closed_; });
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }

private:
    struct Event {
        std::string name;
        std::string payload;
        std::function<void()> delivered;
    };

    void deliver() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || (!held_ && !queue_.empty()); });
            if (stopping_ && queue_.empty()) {
                return;
            }
            Event event = std::move(queue_.front());
            queue_.pop_front();
            waiting_bytes_ -= event.payload.size();
            if (event.name.starts_with("ssh-data-")) {
                output_ += decode_byte_array(event.payload);
            } else {
                closed_ = true;
            }
            lock.unlock();
            if (event.delivered) {
                event.delivered();
            }
            lock.lock();
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> queue_;
    std::size_t waiting_bytes_ = 0;
    std::size_t peak_waiting_bytes_ = 0;
    bool held_ = false;
    bool stopping_ = false;
    bool closed_ = false;
    std::string output_;
    std::thread deliverer_;
};

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) {
        static const char* digits = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

TEST(TerminalDelivery, HeldDeliveryBoundsWhatWaitsAndLosesNoByte) {
    // A sanitized build moves the bytes several times slower.
    constexpr std::size_t kStreamBytes = (testing::kSanitizedBuild ? 20 : 100) * 1000 * 1000;
    // Printable, no line ends (the terminal leaves them as they are), and in no fixed period.
    std::string stream(kStreamBytes, '\0');
    unsigned state = 12345;
    for (char& c : stream) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('A' + (state >> 16) % 26);
    }
    const std::string path = std::string(getpwnam(testing::test_account().user.c_str())->pw_dir) +
                             "/delivery-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary) << stream;
    // Gone however the test ends: the files would pile up in the test user's home.
    struct RemovedAtEnd {
        const std::string& path;
        ~RemovedAtEnd() { std::remove(path.c_str()); }
    } removed_at_end{path};

    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<HeldDeliveryShell>();
    auto id = ssh_table_connect(*table, test_user_params());
    ASSERT_TRUE(id.ok()) << id.error();
    ssh_table_start_reader(table, id.value(), shell);
    // The markers are split in the command, so its echo does not hold them.
    ASSERT_TRUE(write_text(*table, id.value(), "stty -echo; printf 'BEG''IN:'; cat " + path + "; printf ':E''ND'; exit\n").ok());

    shell->hold(true);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    shell->hold(false);
    ASSERT_TRUE(shell->wait_for_closed(std::chrono::seconds(240)));

    const std::string output = shell->output();
    const auto begin = output.find("BEGIN:");
    const auto end = output.find(":END");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string received = output.substr(begin + 6, end - begin - 6);
    EXPECT_EQ(received.size(), stream.size());
    EXPECT_EQ(sha256_hex(received), sha256_hex(stream));
    // Unbounded, the held seconds queue hundreds of megabytes of event text.
    EXPECT_LT(shell->peak_waiting_bytes(), 16u * 1024 * 1024);
    ssh_table_disconnect(*table, id.value());
}

TEST(PendingOutput, CountsBytesUntilEachPartIsWrittenAndWakesTheWaiter) {
    constexpr auto kNoWait = std::chrono::milliseconds(0);
    const auto pending = std::make_shared<PendingOutput>();
    auto first = pending->add(3);
    auto second = pending->add(4);
    EXPECT_FALSE(pending->wait_below(7, kNoWait));
    EXPECT_TRUE(pending->wait_below(8, kNoWait));
    first();
    EXPECT_TRUE(pending->wait_below(5, kNoWait)) << "4 bytes are left";
    EXPECT_FALSE(pending->wait_below(4, kNoWait));

    // Written on another thread, as the pages' answers come, while the reader waits.
    std::jthread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        second();
    });
    EXPECT_TRUE(pending->wait_below(1, std::chrono::seconds(20)));
}

// Keeps every data event's answer, unanswered: a page that never writes.
class NeverWrittenShell : public ShellHandle {
public:
    void emit(std::string_view event, std::string) override {
        std::lock_guard lock(mutex_);
        closed_ = closed_ || event.starts_with("ssh-closed-");
        changed_.notify_all();
    }
    void emit_bytes(std::string_view, std::span<const uint8_t> bytes, std::function<void()> written) override {
        std::lock_guard lock(mutex_);
        bytes_ += bytes.size();
        unwritten_.push_back(std::move(written));
    }
    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    bool wait_for_closed(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return closed_; });
    }
    void write_all() {
        std::vector<std::function<void()>> unwritten;
        {
            std::lock_guard lock(mutex_);
            unwritten.swap(unwritten_);
        }
        for (auto& written : unwritten) {
            written();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t bytes_ = 0;
    std::vector<std::function<void()>> unwritten_;
    bool closed_ = false;
};

TEST(TerminalDelivery, OutputNeverWrittenStopsTheReadingButNotTheEndOfTheReader) {
    constexpr std::size_t kReadBufferBytes = 65'536;
    constexpr std::size_t kMostUnwritten = 32 * kReadBufferBytes + kReadBufferBytes;
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<NeverWrittenShell>();
    auto id = ssh_table_connect(*table, test_user_params());
    ASSERT_TRUE(id.ok()) << id.error();
    ssh_table_start_reader(table, id.value(), shell);
    ASSERT_TRUE(write_text(*table, id.value(), "stty -echo; head -c 100000000 /dev/zero; exit\n").ok());

    // Far more than the bound would have arrived by now at the reader's pace.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::size_t emitted = shell->bytes();
    EXPECT_GT(emitted, kReadBufferBytes);
    EXPECT_LE(emitted, kMostUnwritten);

    ssh_table_disconnect(*table, id.value());
    EXPECT_TRUE(shell->wait_for_closed(std::chrono::seconds(20))) << "the reader ends once its connection is gone";
    shell->write_all();
}

}  // namespace
}  // namespace termwick
