"""Running the scripts of scripts/ from the tests, and reading what they
leave: the team records and the players' status files."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def run(script, *args, env=None, timeout=120, new_session=False):
    """Runs scripts/<script> with the environment plus env; BUILD_DIR, when
    the test runner sets it, names the programs' build folder. new_session:
    in a process group of its own, as a terminal's foreground job."""
    e = dict(os.environ)
    e.update(env or {})
    return subprocess.run([os.path.join(ROOT, "scripts", script), *args], env=e, cwd=ROOT,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout, start_new_session=new_session)


def read_record(logs, team):
    """{uniform number: (pid, log file)} of a team's record."""
    out = {}
    with open(os.path.join(logs, team + ".pids")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            n, pid, log = line.split(None, 2)
            out[int(n)] = (int(pid), log.strip())
    return out


def write_record(logs, team, players):
    """Writes a whole team record as start.sh does: {number: (pid, log)}."""
    body = "".join("%d %d %s\n" % (n, pid, log) for n, (pid, log) in sorted(players.items()))
    total = subprocess.run(["cksum"], input=body, stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    with open(os.path.join(logs, team + ".pids"), "w") as f:
        f.write(body + "# end %d %s\n" % (len(players), total))


def live(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # An ended player is reaped by its waiting shell; until then it is a zombie.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def team_players(team):
    """{pid: uniform number} of the processes running as players of a team
    (BUILD_DIR/brevane or brevane-b with --team=TEAM), whoever started them."""
    out = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if not argv[0].endswith(("/brevane", "/brevane-b")) or "--team=" + team not in argv:
            continue
        if live(int(name)):
            nums = [a[len("--num="):] for a in argv if a.startswith("--num=")]
            out[int(name)] = int(nums[0]) if nums else None
    return out


def wait_for_status(log, timeout=10.0):
    """The exit status text a player's waiting shell wrote, or None."""
    path = log[:-len(".log")] + ".status"
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                text = f.read().strip()
            if text:
                return text
        time.sleep(0.02)
    return None


# Run in a new network namespace: brings its loopback up (as `ip link set lo
# up` would) and runs the command given.
LOOPBACK_UP = """
import fcntl, os, socket, struct, sys
s = socket.socket()
flags = struct.unpack("16sh", fcntl.ioctl(s, 0x8913, struct.pack("16sh22x", b"lo", 0))[:18])[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sh22x", b"lo", flags | 1))
os.execvp(sys.argv[1], sys.argv[1:])
"""
_netns = []


def own_netns():
    """The command prefix that runs a command in a network namespace of its
    own with its loopback up (as root, or in a user namespace of its own),
    and why there is none (None, reason)."""
    if not _netns:
        why = "unshare is missing"
        for prefix in (["unshare", "-n"], ["unshare", "-rn"]):
            try:
                r = subprocess.run(prefix + [sys.executable, "-c", LOOPBACK_UP, "true"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=30)
            except OSError:
                break
            if r.returncode == 0:
                _netns.append((prefix + [sys.executable, "-c", LOOPBACK_UP], None))
                break
            why = "%s: %s" % (" ".join(prefix), r.stderr.strip())
        if not _netns:
            _netns.append((None, "no network namespace can be made here (%s)" % why))
    return _netns[0]
