// Lines of the known-hosts store that the library cannot read, beside the server's own entry.
#include "ssh/open_session.h"

#include "common/base64.h"
#include "fixtures/sshd_server.h"
#include "platform/data_folder.h"
#include "ssh/known_hosts.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace termwick {
namespace {

using testing::SshdServer;
using testing::test_account;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::trunc) << content;
}

// The type and key of the server's ed25519 host key.
std::string host_key_of(const SshdServer& server) {
    std::istringstream line(read_file(server.folder() + "/ssh_host_ed25519_key.pub"));
    std::string type;
    std::string key;
    line >> type >> key;
    return type + " " + key;
}

// The name as OpenSSH's hashed form writes it: |1|salt|HMAC-SHA1(salt, name), both in base64.
std::string hashed(const std::string& name) {
    const std::string salt = "twenty bytes of salt";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    HMAC(EVP_sha1(), salt.data(), static_cast<int>(salt.size()), reinterpret_cast<const unsigned char*>(name.data()),
         name.size(), digest, &length);
    return "|1|" + base64_encode(salt) + "|" + base64_encode(std::string(reinterpret_cast<char*>(digest), length));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

Result<SessionHandle> connect_to(const SshdServer& server) {
    return open_ssh_session("127.0.0.1", server.port(), test_account().user,
                            KeyAuth{test_account().ed25519_key, std::nullopt});
}

TEST(KnownHostsStore, UnreadableLinesAreKeptAndSkippedAndAChangedKeyIsStillRefused) {
    struct Case {
        const char* name;
        // {name}: the server's name in the store; {key}: its key; {torn}: its key cut short;
        // {other}: another server's key; {hashed}: the hashed form of the name.
        const char* store;
        bool connects;
    };
    const Case cases[] = {
        {"a torn line before the entry", "{name} {torn}\n{name} {key}\n", true},
        {"a torn last line after the entry", "{name} {key}\n[127.0.0.1]:1 {torn}", true},
        {"only a torn line of this server", "{name} {torn}", true},
        {"a line that is no entry before it", "garbage\n{name} {key}\n", true},
        {"a line that is no entry after it", "{name} {key}\nnot a host and a key\n", true},
        {"a key type the library does not know", "{name} ssh-xmss@openssh.com AAAAFHNzaC14bXNzQG9wZW5zc2guY29t\n"
                                                 "{name} {key}\n", true},
        {"a hashed entry of this server", "{hashed} {key}\n", true},
        {"a certificate authority's line before the entry", "@cert-authority {name} {other}\n{name} {key}\n", true},
        {"a revoked key's line after the entry", "{name} {key}\n@revoked {name} {other}\n", true},
        {"a changed key after a line that is no entry", "garbage\n{name} {other}\n", false},
        {"a changed key after a torn line", "{name} {torn}\n{name} {other}\n", false},
        {"a changed key in a hashed entry", "{hashed} {other}\n", false},
    };
    const std::string path = known_hosts_path().value();
    ASSERT_TRUE(make_private_folder(path.substr(0, path.rfind('/'))).ok());
    const std::string saved = read_file(path);
    SshdServer other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SshdServer server;
        const std::string name = "[127.0.0.1]:" + std::to_string(server.port());
        const std::string key = host_key_of(server);
        std::string store = c.store;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"{name}", name},
                                       {"{key}", key},
                                       {"{torn}", key.substr(0, key.size() / 2)},
                                       {"{other}", host_key_of(other)},
                                       {"{hashed}", hashed(name)}}) {
            store = replaced(store, from, to);
        }
        write_file(path, store);

        auto session = connect_to(server);
        if (!c.connects) {
            EXPECT_FALSE(session.ok());
            EXPECT_NE(session.error().find("does not match the key stored for it"), std::string::npos)
                << session.error();
            EXPECT_EQ(read_file(path), store);
            continue;
        }
        if (!session.ok()) {
            ADD_FAILURE() << session.error() << "\n" << store;
            continue;
        }
        const std::string after_first = read_file(path);
        EXPECT_EQ(after_first.rfind(store, 0), 0u) << "every line is kept as it was:\n" << after_first;
        EXPECT_TRUE(connect_to(server).ok());
        EXPECT_EQ(read_file(path), after_first) << "the entry is found once recorded";
    }
    write_file(path, saved);
}

}  // namespace
}  // namespace termwick
