"""The fixture's OpenSSH server for window tests and benchmarks, started by its helper program."""

import json
import subprocess


class SshServer:
    """sshd on loopback with the test user; stopped by close(). Fields: port, user, key, home."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            self.process.wait(timeout=20)
            raise RuntimeError("the sshd fixture did not start")
        for key, value in json.loads(line).items():
            setattr(self, key, value)

    def connect_arguments(self, connection_id):
        """The sftp_connect arguments for a key login as the test user."""
        return {"connectionId": connection_id, "host": "127.0.0.1", "port": self.port, "username": self.user,
                "authType": "key", "password": None, "keyPath": self.key, "passphrase": None}

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
