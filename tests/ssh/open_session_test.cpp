#include "ssh/open_session.h"

#include "common/base64.h"
#include "fixtures/loopback.h"
#include "fixtures/sshd_server.h"
#include "platform/data_folder.h"
#include "ssh/known_hosts.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace termwick {
namespace {

using testing::shared_sshd;
using testing::test_account;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string store_path() { return known_hosts_path().value(); }

Result<SessionHandle> open_with(const AuthMethod& auth, uint16_t port = shared_sshd().port(),
                                const std::string& host = "127.0.0.1", const std::string& user = test_account().user) {
    return open_ssh_session(host, port, user, auth);
}

KeyAuth ed25519() { return KeyAuth{test_account().ed25519_key, std::nullopt}; }

TEST(OpenSession, AuthenticatesWithEachMethod) {
    const auto& account = test_account();
    std::vector<std::pair<std::string, AuthMethod>> methods = {
        {"ed25519 key", ed25519()},
        {"rsa key with pass phrase", KeyAuth{account.rsa_key, account.rsa_passphrase}},
    };
    if (account.password) {
        methods.emplace_back("password", PasswordAuth{*account.password});
    }
    for (const auto& [name, auth] : methods) {
        auto session = open_with(auth);
        ASSERT_TRUE(session.ok()) << name << ": " << session.error();
        EXPECT_NE(libssh2_userauth_authenticated(session.value()->raw()), 0) << name;
        EXPECT_EQ(libssh2_session_get_blocking(session.value()->raw()), 1) << name;
    }
}

TEST(OpenSession, RefusedAuthenticationNamesTheStep) {
    const auto& account = test_account();
    struct Case {
        const char* name;
        AuthMethod auth;
        std::string expected_prefix;
    };
    std::vector<Case> cases = {
        {"wrong pass phrase", KeyAuth{account.rsa_key, std::string("wrong")}, "Key authentication failed: [Session(-16)] "},
        {"absent pass phrase", KeyAuth{account.rsa_key, std::nullopt}, "Key authentication failed: [Session("},
        {"missing key file", KeyAuth{"/nonexistent/id_ed25519", std::nullopt}, "Key authentication failed: [Session("},
        {"tilde alone is a folder", KeyAuth{"~", std::nullopt}, "Key authentication failed: [Session("},
    };
    if (account.password) {
        cases.push_back({"wrong password", PasswordAuth{"not the password"},
                         "Password authentication failed: [Session(-18)] Authentication failed (username/password)"});
        cases.push_back({"empty password", PasswordAuth{""}, "Password authentication failed: [Session(-18)] "});
    }
    for (const auto& c : cases) {
        auto session = open_with(c.auth);
        ASSERT_FALSE(session.ok()) << c.name;
        EXPECT_EQ(session.error().rfind(c.expected_prefix, 0), 0u) << c.name << ": " << session.error();
    }
}

TEST(OpenSession, ZeroCharactersAreRefusedBeforeTheRequest) {
    const auto& account = test_account();
    const std::string nul_text = "[Session(-34)] provided data contained a nul byte and could not be used as as string";
    const std::string nul_path = "[Session(-34)] path provided contains a 0 byte";
    struct Case {
        const char* name;
        std::string user;
        AuthMethod auth;
        std::string expected;
    };
    const std::string bad_user = account.user + std::string("\0x", 2);
    const Case cases[] = {
        {"user name, password", bad_user, PasswordAuth{"pw"}, "Password authentication failed: " + nul_text},
        {"password", account.user, PasswordAuth{std::string("p\0w", 3)}, "Password authentication failed: " + nul_text},
        {"user name, key", bad_user, ed25519(), "Key authentication failed: " + nul_text},
        {"key path", account.user, KeyAuth{account.ed25519_key + std::string("\0", 1), std::nullopt},
         "Key authentication failed: " + nul_path},
        {"pass phrase", account.user, KeyAuth{account.rsa_key, std::string("a\0b", 3)},
         "Key authentication failed: " + nul_text},
    };
    for (const auto& c : cases) {
        auto session = open_with(c.auth, shared_sshd().port(), "127.0.0.1", c.user);
        ASSERT_FALSE(session.ok()) << c.name;
        EXPECT_EQ(session.error(), c.expected) << c.name;
    }
}

TEST(OpenSession, ConnectFailuresGiveTheSystemText) {
    const uint16_t closed_port = testing::free_loopback_port();

    auto refused = open_with(ed25519(), closed_port);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Failed to connect: Connection refused (os error 111)");

    auto unknown = open_with(ed25519(), 22, "no-such-host.invalid");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().rfind("Failed to connect: failed to lookup address information: ", 0), 0u)
        << unknown.error();
}

TEST(OpenSession, HostWithZeroCharacterIsRefusedBeforeConnecting) {
    testing::SshdServer server;
    const std::string log_before = server.log();
    auto session = open_with(ed25519(), server.port(), std::string("127.0.0.1\0.example", 18));
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error(), "Failed to connect: the host name contains a 0 byte");
    EXPECT_EQ(read_file(store_path()).find("[127.0.0.1]:" + std::to_string(server.port()) + " "), std::string::npos)
        << "no key is stored under the name before the zero";
    EXPECT_EQ(server.log(), log_before) << "the server saw no connection";
}

TEST(OpenSession, ConnectsOverIpv6LoopbackWithAndWithoutBrackets) {
    if (shared_sshd().log().find("::1") == std::string::npos) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    for (const char* host : {"::1", "[::1]"}) {
        auto session = open_with(ed25519(), shared_sshd().port(), host);
        EXPECT_TRUE(session.ok()) << host << ": " << session.error();
    }
}

TEST(OpenSession, NameWithSeveralAddressesConnects) {
    auto session = open_with(ed25519(), shared_sshd().port(), "localhost");
    EXPECT_TRUE(session.ok()) << session.error();
}

TEST(KnownHosts, FirstConnectRecordsTheKeyAndLaterOnesFindIt) {
    testing::SshdServer server;
    const std::string name = "[127.0.0.1]:" + std::to_string(server.port());
    ASSERT_EQ(read_file(store_path()).find(name), std::string::npos);

    ASSERT_TRUE(open_with(ed25519(), server.port()).ok());
    const std::string stored = read_file(store_path());
    EXPECT_NE(stored.find(name + " "), std::string::npos) << stored;

    ASSERT_TRUE(open_with(ed25519(), server.port()).ok());
    EXPECT_EQ(read_file(store_path()), stored) << "a known server is not added again";
}

TEST(KnownHosts, ChangedKeyIsRefusedBeforeAnyAuthenticationRequest) {
    testing::SshdServer original;
    ASSERT_TRUE(open_with(ed25519(), original.port()).ok());
    // The same kind of entry, but claimed for another server: its key is not that server's.
    const std::string line = [&] {
        std::istringstream lines(read_file(store_path()));
        const std::string name = "[127.0.0.1]:" + std::to_string(original.port()) + " ";
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind(name, 0) == 0) {
                return l.substr(name.size());
            }
        }
        return std::string();
    }();
    ASSERT_FALSE(line.empty());

    testing::SshdOptions debug_log;
    debug_log.log_level = "DEBUG1";
    testing::SshdServer impostor(debug_log);
    std::ofstream(store_path(), std::ios::app) << "[127.0.0.1]:" << impostor.port() << " " << line << "\n";

    auto session = open_with(PasswordAuth{test_account().password.value_or("pw")}, impostor.port());
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().rfind("Host key verification failed: the host key of 127.0.0.1 port " +
                                        std::to_string(impostor.port()) + " does not match",
                                    0),
              0u)
        << session.error();
    const std::string log = impostor.log();
    EXPECT_EQ(log.find("userauth-request"), std::string::npos) << log;
    EXPECT_NE(log.find("Connection"), std::string::npos) << "the server saw the connection";
}

// The first word of the server's ed25519 host key line: its type and its key.
std::string host_key_of(const testing::SshdServer& server) {
    std::istringstream line(read_file(server.folder() + "/ssh_host_ed25519_key.pub"));
    std::string type;
    std::string key;
    line >> type >> key;
    return type + " " + key;
}

TEST(KnownHosts, BareHostEntryBelongsToTheStandardPortOnly) {
    ASSERT_TRUE(open_with(ed25519()).ok()) << "the store exists";
    testing::SshdServer on_other_port;
    testing::SshdServer elsewhere;
    const std::string name = "[127.0.0.1]:" + std::to_string(on_other_port.port());
    // The bare name stands for port 22: another server's key there must not decide this one.
    std::ofstream(store_path(), std::ios::app) << "127.0.0.1 " << host_key_of(elsewhere) << "\n";

    auto first = open_with(ed25519(), on_other_port.port());
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_NE(read_file(store_path()).find(name + " " + host_key_of(on_other_port)), std::string::npos)
        << read_file(store_path());
    auto again = open_with(ed25519(), on_other_port.port());
    EXPECT_TRUE(again.ok()) << again.error();

    // A bare-name entry holding the right key does not let a changed key on the port pass.
    std::ofstream(store_path(), std::ios::app) << "127.0.0.1 " << host_key_of(elsewhere) << "\n"
                                               << "[127.0.0.1]:" << elsewhere.port() << " "
                                               << host_key_of(on_other_port) << "\n";
    auto changed = open_with(ed25519(), elsewhere.port());
    ASSERT_FALSE(changed.ok()) << read_file(store_path());
    EXPECT_NE(changed.error().find("does not match"), std::string::npos) << changed.error();
}

TEST(KnownHosts, UnreadableStoreIsAnError) {
    ASSERT_TRUE(open_with(ed25519()).ok());
    const std::string path = store_path();
    ASSERT_EQ(std::rename(path.c_str(), (path + ".saved").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a folder where the store's file should be

    auto session = open_with(ed25519());
    EXPECT_FALSE(session.ok());
    EXPECT_EQ(session.error().rfind("Host key verification failed: cannot read the known-hosts store", 0), 0u)
        << session.error();

    rmdir(path.c_str());
    ASSERT_EQ(std::rename((path + ".saved").c_str(), path.c_str()), 0);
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

void write_store(const std::string& content) { std::ofstream(store_path(), std::ios::trunc) << content; }

TEST(KnownHosts, UnreadableLinesAreKeptAndSkippedAndAChangedKeyIsStillRefused) {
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
    const std::string path = store_path();
    ASSERT_TRUE(make_private_folder(path.substr(0, path.rfind('/'))).ok());
    const std::string saved = read_file(path);
    testing::SshdServer other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SshdServer server;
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
        write_store(store);

        auto session = open_with(ed25519(), server.port());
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
        EXPECT_TRUE(open_with(ed25519(), server.port()).ok());
        EXPECT_EQ(read_file(path), after_first) << "the entry is found once recorded";
    }
    write_store(saved);
}

TEST(OpenSession, SilentServerTimesOutInTheHandshake) {
    // The kernel accepts the connection; nothing is ever sent on it.
    const testing::SilentListener listener;
    auto session = open_with(ed25519(), listener.port());
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().rfind("SSH handshake failed: [Session(", 0), 0u) << session.error();
    EXPECT_NE(session.error().find("imed out"), std::string::npos) << session.error();
}

}  // namespace
}  // namespace termwick
