// Decoding and encoding a large byte array as the command layer does it, against nlohmann-json
// on the same data in the same run: MB/s of JSON text and peak memory against the text's size.
// Each measurement runs in a child process of its own, so its peak memory is its own.
//   byte_array_bench [megabytes]   (default 256)
#include "commands/byte_array_parse.h"
#include "common/byte_array_json.h"

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> random_bytes(std::size_t count) {
    std::vector<uint8_t> bytes(count);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= count; i += 8) {
        const uint64_t value = random();
        for (int k = 0; k < 8; ++k) {
            bytes[i + k] = static_cast<uint8_t>(value >> (8 * k));
        }
    }
    return bytes;
}

std::string json_text_of(const std::vector<uint8_t>& bytes) {
    std::string text;
    termwick::append_byte_array_json(text, bytes.data(), bytes.size());
    return text;
}

// Peak resident memory of this process so far, in bytes.
long peak_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6) * 1024;
        }
    }
    return 0;
}

struct Figures {
    double seconds;
    long peak;
    std::size_t text_size;
};

Figures measure(const std::string& what, std::size_t count) {
    std::vector<uint8_t> bytes = random_bytes(count);
    if (what.rfind("decode", 0) == 0) {
        const std::string text = json_text_of(bytes);
        std::vector<uint8_t>().swap(bytes);  // only the text is the decoder's input
        const auto start = Clock::now();
        std::size_t decoded = 0;
        if (what == "decode-ours") {
            decoded = termwick::parse_byte_array_json(text)->size();
        } else {
            decoded = nlohmann::json::parse(text).size();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (decoded != count) {
            std::fprintf(stderr, "decoded %zu of %zu bytes\n", decoded, count);
            std::exit(1);
        }
        return {seconds, peak_bytes(), text.size()};
    }
    const auto start = Clock::now();
    std::string text;
    if (what == "encode-ours") {
        termwick::append_byte_array_json(text, bytes.data(), bytes.size());
    } else {
        text = nlohmann::json(bytes).dump();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {seconds, peak_bytes(), text.size()};
}

Figures in_child(const std::string& what, std::size_t count) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        std::exit(1);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const Figures figures = measure(what, count);
        if (write(pipe_fds[1], &figures, sizeof figures) != sizeof figures) {
            _exit(1);
        }
        _exit(0);
    }
    Figures figures{};
    const bool read_all = read(pipe_fds[0], &figures, sizeof figures) == sizeof figures;
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (!read_all || status != 0) {
        std::fprintf(stderr, "%s failed\n", what.c_str());
        std::exit(1);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const std::size_t count = megabytes * 1000 * 1000;
    std::printf("byte array of %zu MB\n", megabytes);
    std::printf("%-8s %-10s %10s %14s\n", "phase", "by", "MB/s", "peak/text");
    for (const char* phase : {"decode", "encode"}) {
        double ours_rate = 0;
        for (const char* by : {"ours", "nlohmann"}) {
            const Figures f = in_child(std::string(phase) + "-" + by, count);
            const double rate = static_cast<double>(f.text_size) / 1e6 / f.seconds;
            std::printf("%-8s %-10s %10.1f %14.2f\n", phase, by, rate,
                        static_cast<double>(f.peak) / static_cast<double>(f.text_size));
            if (std::string(by) == "ours") {
                ours_rate = rate;
            } else {
                std::printf("%-8s speed-up %.1fx\n", phase, ours_rate / rate);
            }
        }
    }
    return 0;
}
