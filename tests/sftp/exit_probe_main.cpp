// Runs one file operation on the process-wide table, as the program does, against the server on
// 127.0.0.1 at the port given, prints its answer on a line, and ends when its input closes:
//   sftp_exit_probe PORT upload|download
#include "sftp/file_operations.h"
#include "sftp/sftp_connection_table.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string run(termwick::SftpConnectionTable& table, const std::string& operation) {
    if (operation == "upload") {
        const auto status = termwick::sftp_table_upload(table, "probe", "/f", std::vector<uint8_t>(3'000'000, 7));
        return status.ok() ? "ok" : status.error();
    }
    const auto bytes = termwick::sftp_table_download(table, "probe", "/f");
    return bytes.ok() ? "ok" : bytes.error();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sftp_exit_probe PORT upload|download\n");
        return 2;
    }
    auto table = termwick::sftp_table_init();
    const auto connected = termwick::sftp_table_connect(*table, "probe", "127.0.0.1",
                                                        static_cast<uint16_t>(std::stoi(argv[1])), "anyone",
                                                        termwick::PasswordAuth{"any"});
    std::printf("%s\n", connected.ok() ? run(*table, argv[2]).c_str() : connected.error().c_str());
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
