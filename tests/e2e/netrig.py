"""A real network share for the tests: an sshd the test starts on
127.0.0.1 with keys made for it, and sshfs (FUSE) mounting a server folder.
Writing into the server folder directly stands for another machine;
stop_server() (SIGSTOP to the sftp server) stands for a dead server."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time


def missing_prerequisites():
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse: FUSE mounts are not possible here"
    for tool in ("sshfs", "ssh-keygen", "fusermount3"):
        if shutil.which(tool) is None:
            return "%s is not installed" % tool
    if not os.path.exists("/usr/sbin/sshd"):
        return "openssh-server is not installed"
    if not os.path.exists("/usr/lib/openssh/sftp-server"):
        return "the sftp server of openssh is not installed"
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(folder):
    """Moves what `folder` holds onto a new share's server and mounts the
    share in its place; returns the running Share. Raises unittest.SkipTest
    when this machine cannot run the rig."""
    import unittest
    missing = missing_prerequisites()
    if missing:
        raise unittest.SkipTest(missing)
    share = Share(folder)
    shutil.copytree(folder, share.server, dirs_exist_ok=True)
    shutil.rmtree(folder)
    problem = share.start()
    if problem:
        raise unittest.SkipTest(problem)
    return share


class Share:
    """One server folder mounted at `mount_point` over sshfs."""

    def __init__(self, mount_point, server=None):
        self.dir = tempfile.mkdtemp(prefix="vantrel-share-")
        self.server = server or os.path.join(self.dir, "server")
        os.makedirs(self.server, exist_ok=True)
        self.mount_point = mount_point
        self.sshd = None
        self.mounted = False

    def start(self):
        d = self.dir
        for name in ("hostkey", "userkey"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(d, name)], check=True)
        shutil.copy(os.path.join(d, "userkey.pub"), os.path.join(d, "authorized_keys"))
        os.chmod(os.path.join(d, "authorized_keys"), 0o600)
        self.port = free_port()
        with open(os.path.join(d, "sshd_config"), "w") as f:
            f.write("\n".join([
                "ListenAddress 127.0.0.1",
                "Port %d" % self.port,
                "HostKey %s/hostkey" % d,
                "AuthorizedKeysFile %s/authorized_keys" % d,
                "StrictModes no",
                "PasswordAuthentication no",
                "KbdInteractiveAuthentication no",
                "PermitRootLogin prohibit-password",
                "UsePAM no",
                # A process of its own, so a test can stop it.
                "Subsystem sftp /usr/lib/openssh/sftp-server",
                "PidFile %s/sshd.pid" % d,
                ""]))
        try:
            # The privilege separation folder sshd wants when run as root.
            os.makedirs("/run/sshd", exist_ok=True)
        except PermissionError:
            pass
        self.sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", os.path.join(d, "sshd_config")],
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(d, "sshd.log"), "w"))
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        problem = self.mount()
        if problem:
            self.stop()
        return problem

    def mount(self):
        """Mounts the share (again); returns what went wrong, or None."""
        d = self.dir
        os.makedirs(self.mount_point, exist_ok=True)
        user = os.environ.get("USER") or "root"
        result = subprocess.run(
            ["sshfs", "-p", str(self.port),
             "-o", "IdentityFile=%s/userkey" % d, "-o", "StrictHostKeyChecking=no",
             "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
             # Others' changes must be seen: no cached listings or facts.
             "-o", "dir_cache=no", "-o", "attr_timeout=0", "-o", "entry_timeout=0",
             "%s@127.0.0.1:%s" % (user, self.server), self.mount_point],
            capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            return "sshfs could not mount the test share: %s" % result.stderr.strip()
        self.mounted = True
        return None

    def sftp_pids(self):
        """The sftp servers of this share's sshd only: tests running beside
        this one have their own."""
        if self.sshd is None:
            return []
        parents = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except (OSError, IndexError, ValueError):
                continue
        ours, found = {self.sshd.pid}, True
        while found:
            found = False
            for pid, parent in parents.items():
                if parent in ours and pid not in ours:
                    ours.add(pid)
                    found = True
        pids = []
        for pid in ours - {self.sshd.pid}:
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    if b"sftp-server" in f.read():
                        pids.append(pid)
            except OSError:
                continue
        return pids

    def stop_server(self):
        for pid in self.sftp_pids():
            os.kill(pid, signal.SIGSTOP)

    def continue_server(self):
        for pid in self.sftp_pids():
            os.kill(pid, signal.SIGCONT)

    def unmount(self):
        if self.mounted:
            subprocess.run(["fusermount3", "-u", "-z", self.mount_point], capture_output=True)
            self.mounted = False

    def stop(self):
        self.continue_server()
        self.unmount()
        if self.sshd is not None and self.sshd.poll() is None:
            self.sshd.terminate()
            try:
                self.sshd.wait(10)
            except subprocess.TimeoutExpired:
                self.sshd.kill()
        shutil.rmtree(self.dir, ignore_errors=True)
