// Moves a 256 MB file down and up and lists a 10,000-entry directory, through the file-session
// operations and through OpenSSH's sftp against the same server, and prints both side by side;
// then uploads 64 MB the same two ways to Dropbear and to tinysshd, whose channel windows are small.
#include "fixtures/dropbear_server.h"
#include "fixtures/process_memory.h"
#include "fixtures/sshd_server.h"
#include "fixtures/tinyssh_server.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/sftp_connection_table.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

namespace {

using namespace termwick;
using Clock = std::chrono::steady_clock;
using testing::reset_peak_memory;
using testing::status_kib;

constexpr std::size_t kFileSize = 256u * 1000 * 1000;
constexpr std::size_t kSmallWindowUploadSize = 64u * 1000 * 1000;
constexpr int kEntries = 10'000;
constexpr int kRounds = 3;

double seconds_of(const std::function<void()>& work) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void must(bool ok, const std::string& what) {
    if (!ok) {
        std::cerr << "failed: " << what << "\n";
        std::exit(1);
    }
}

void run(const std::string& command) { must(std::system(command.c_str()) == 0, command); }

class OpenSshClient {
public:
    OpenSshClient(uint16_t port, const std::string& user, const std::string& folder)
        : batch_(folder + "/batch"),
          command_("sftp -q -b " + batch_ + " -i " + testing::test_account().ed25519_key + " -P " +
                   std::to_string(port) +
                   " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR " + user +
                   "@127.0.0.1 >/dev/null") {}

    // Seconds for the batch line, without the connection's own set-up.
    double seconds_for(const std::string& line) {
        const double connect_only = seconds_of([&] { session("pwd"); });
        return seconds_of([&] { session(line); }) - connect_only;
    }

private:
    void session(const std::string& line) {
        std::ofstream(batch_) << line << "\n";
        run(command_);
    }
    std::string batch_;
    std::string command_;
};

// Seconds for our upload and for OpenSSH's of the same bytes to a server with a small window.
std::pair<double, double> small_window_upload_seconds(SftpConnectionTable& table, uint16_t port,
                                                      const std::vector<uint8_t>& bytes, const std::string& remote,
                                                      const std::string& local) {
    const testing::TestAccount& account = testing::test_account();
    must(sftp_table_connect(table, "small-window", "127.0.0.1", port, account.user,
                            KeyAuth{account.ed25519_key, std::nullopt})
             .ok(),
         "connect to a server with a small window");
    const double ours = seconds_of([&] {
        must(sftp_table_upload(table, "small-window", remote + "/up-small", bytes).ok(), "upload, small window");
    });
    must(sftp_table_disconnect(table, "small-window").ok(), "disconnect from a server with a small window");
    const std::string copy = "/dev/shm/termwick-bench-up-small";
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    OpenSshClient openssh(port, account.user, local);
    const double theirs = openssh.seconds_for("put " + copy + " " + remote + "/up-small");
    std::filesystem::remove(copy);
    return {ours, theirs};
}

void print_speed(const char* what, double megabytes, std::pair<double, double> seconds) {
    std::printf("%-34s %12.1f %12.1f %7.0f%%\n", what, megabytes / seconds.first, megabytes / seconds.second,
                100 * seconds.second / seconds.first);
}

}  // namespace

int main() {
    const std::string local = testing::make_temp_folder("bench");
    setenv("HOME", local.c_str(), 1);
    testing::SshdServer server;
    const testing::TestAccount& account = testing::test_account();
    const passwd* user = getpwnam(account.user.c_str());
    must(user != nullptr, "the test user");
    const std::string remote = std::string(user->pw_dir) + "/sftp-bench";
    std::filesystem::remove_all(remote);
    std::filesystem::create_directories(remote + "/many");

    {
        std::string bytes(kFileSize, '\0');
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t word = random();
            std::copy_n(reinterpret_cast<const char*>(&word), 8, bytes.data() + i);
        }
        std::ofstream(remote + "/big", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (int i = 0; i < kEntries; ++i) {
        std::ofstream(remote + "/many/entry-" + std::to_string(i));
    }
    run("chown -R " + account.user + ": " + remote);

    SftpConnectionTable table;
    must(sftp_table_connect(table, "bench", "127.0.0.1", server.port(), account.user,
                            KeyAuth{account.ed25519_key, std::nullopt})
             .ok(),
         "connect");

    const double mb = static_cast<double>(kFileSize) / 1e6;
    long peak_extra_kib = 0;
    std::vector<uint8_t> downloaded;
    const double our_download = seconds_of([&] {
        downloaded.clear();
        downloaded.shrink_to_fit();
        const long before = status_kib("VmRSS");
        reset_peak_memory();
        auto bytes = sftp_table_download(table, "bench", remote + "/big");
        must(bytes.ok() && bytes.value().size() == kFileSize, "download");
        peak_extra_kib = std::max(peak_extra_kib, status_kib("VmHWM") - before);
        downloaded = std::move(bytes.value());
    });
    long upload_peak_extra_kib = 0;
    const double our_upload = seconds_of([&] {
        const long before = status_kib("VmRSS");
        reset_peak_memory();
        must(sftp_table_upload(table, "bench", remote + "/up", downloaded).ok(), "upload");
        upload_peak_extra_kib = std::max(upload_peak_extra_kib, status_kib("VmHWM") - before);
    });
    downloaded.clear();
    downloaded.shrink_to_fit();
    const double our_listing = seconds_of([&] {
        auto entries = sftp_table_list_dir(table, "bench", remote + "/many");
        must(entries.ok() && entries.value().size() == kEntries, "listing");
    });
    must(sftp_table_disconnect(table, "bench").ok(), "disconnect");

    OpenSshClient openssh(server.port(), account.user, local);
    const double their_download = openssh.seconds_for("get " + remote + "/big /dev/shm/termwick-bench-big");
    std::filesystem::rename("/dev/shm/termwick-bench-big", "/dev/shm/termwick-bench-up");
    const double their_upload = openssh.seconds_for("put /dev/shm/termwick-bench-up " + remote + "/up");
    const double their_listing = openssh.seconds_for("ls -1 " + remote + "/many");

    // The same server program's file subsystem behind small channel windows.
    std::vector<uint8_t> small_window_bytes(kSmallWindowUploadSize);
    std::mt19937_64 random(2);
    std::generate(small_window_bytes.begin(), small_window_bytes.end(), [&] { return static_cast<uint8_t>(random()); });
    const auto to_dropbear = [&] {
        testing::DropbearServer dropbear;
        return small_window_upload_seconds(table, dropbear.port(), small_window_bytes, remote, local);
    }();
    const auto to_tinysshd = [&] {
        testing::TinysshServer tinysshd;
        return small_window_upload_seconds(table, tinysshd.port(), small_window_bytes, remote, local);
    }();
    std::filesystem::remove("/dev/shm/termwick-bench-up");
    std::filesystem::remove_all(remote);

    std::printf("%-34s %12s %12s %8s\n", "", "termwick", "OpenSSH", "ratio");
    print_speed("download 256 MB (MB/s)", mb, {our_download, their_download});
    print_speed("upload 256 MB (MB/s)", mb, {our_upload, their_upload});
    const double small_mb = static_cast<double>(kSmallWindowUploadSize) / 1e6;
    print_speed("upload 64 MB to dropbear (MB/s)", small_mb, to_dropbear);
    print_speed("upload 64 MB to tinysshd (MB/s)", small_mb, to_tinysshd);
    std::printf("%-34s %12.1f %12.1f %7.2fx\n", "list 10,000 entries (ms)", our_listing * 1e3, their_listing * 1e3,
                our_listing / their_listing);
    std::printf("%-34s %12.2f\n", "download peak memory / file size",
                static_cast<double>(peak_extra_kib) * 1024 / static_cast<double>(kFileSize));
    std::printf("%-34s %12.2f\n", "upload peak memory / file size",
                static_cast<double>(upload_peak_extra_kib) * 1024 / static_cast<double>(kFileSize));
    return 0;
}
