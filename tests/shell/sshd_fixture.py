"""The fixture's OpenSSH sshd on loopback, for the window tests and benchmarks: started by the
native fixture program, which prints the server's port and test account and stops the server
when its standard input closes."""

import json
import pwd
import subprocess


class SshServer:
    def __init__(self, fixture_program):
        self.process = subprocess.Popen([fixture_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            self.process.wait(timeout=20)
            raise RuntimeError("the sshd fixture did not start")
        details = json.loads(line)
        self.host = "127.0.0.1"
        self.port = details["port"]
        self.user = details["user"]
        self.password = details["password"]
        self.ed25519_key = details["ed25519Key"]
        self.rsa_key = details["rsaKey"]
        self.rsa_passphrase = details["rsaPassphrase"]
        self.key = self.ed25519_key
        self.home = pwd.getpwnam(self.user).pw_dir
        self.log_path = details["log"]
        if not self.password:
            self.close()
            raise RuntimeError("the sshd fixture needs root for its password account")

    def connect_arguments(self, connection_id):
        """The sftp_connect arguments for a key login as the test user."""
        return {"connectionId": connection_id, "host": self.host, "port": self.port, "username": self.user,
                "authType": "key", "password": None, "keyPath": self.key, "passphrase": None}

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
