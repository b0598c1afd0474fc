"""A stand-in for the program that start.sh runs (installed by install()
as BUILD_DIR/brevane): it takes a player's arguments, connects to port 3100
of --host, sends its init message and says in its log, as the program
does, whether the server placed it. SIGINT ends it with status 0, as it
ends the program after its cycle.

Environment, for the tests to steer single players:
  FAKE_SERVER=HOST    the server to connect to instead of --host
  FAKE_ENDS=N         player N ends at once with status 1
  FAKE_SAYS_NOTHING=N player N never says whether it was placed
  FAKE_PLACE_WAIT=S   seconds from the server's first message without a
                      place before "not placed" (5)
  FAKE_QUIET_WAIT=S   seconds without any message from the server before
                      "no message from the server for S s" (3)
  FAKE_SLOW_STOP=S    SIGINT ends the player S seconds later
  FAKE_SIGNAL=SIG:N:WHEN  player N sends SIG (INT or TERM) to the start.sh
                      that started it, WHEN it starts, has connected or has
                      been placed (start, connected, placed); SIG CTRL-C is
                      SIGINT to start.sh's process group, as from a terminal
"""
import os
import signal
import socket
import stat
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Shown as BUILD_DIR/brevane with the player's arguments, as is_player and
# the look-up by command line expect of a player. The signal at its start
# comes from here, a few milliseconds after the launch: from Python it would
# come well after start.sh has recorded the player.
LAUNCHER = r"""#!/usr/bin/env bash
for a in "$@"; do case $a in --num=*) num=${a#--num=} ;; esac; done
if [ "${FAKE_SIGNAL#*:}" = "$num:start" ]; then
    p=$PPID
    while [ "$p" -gt 1 ]; do
        if [[ "$(tr '\0' ' ' < /proc/$p/cmdline)" == */start.sh\ * ]]; then
            case $FAKE_SIGNAL in
                CTRL-C:*) read -r _ _ _ _ g _ < /proc/$p/stat; kill -s INT -- "-$g" ;;
                *) kill -s "${FAKE_SIGNAL%%%%:*}" "$p" ;;
            esac
            break
        fi
        read -r _ _ _ p _ < /proc/$p/stat
    done
fi
exec -a "$0" python3 %s "$@"
"""


def install(build_dir, program="brevane"):
    os.makedirs(build_dir, exist_ok=True)
    path = os.path.join(build_dir, program)
    with open(path, "w") as f:
        f.write(LAUNCHER % os.path.abspath(__file__))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


BUILDER = r"""#!/usr/bin/env bash
[ "$1" = --build ] && [ "$3" = --target ] || exit 2
touch "$2/building"
sleep %g
install -m 755 %s "$2/$4"
"""


def install_slow_build(bin_dir, seconds):
    """A `cmake` in bin_dir whose `cmake --build DIR --target PROGRAM`
    leaves DIR/building, takes `seconds`, then installs the stand-in as
    DIR/PROGRAM: start.sh's build of a missing program."""
    template = install(os.path.join(bin_dir, "template"))
    path = os.path.join(bin_dir, "cmake")
    with open(path, "w") as f:
        f.write(BUILDER % (seconds, template))
    os.chmod(path, 0o755)
    return path


def start_script_pid():
    """The nearest ancestor that runs scripts/start.sh."""
    pid = os.getppid()
    while pid > 1:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                if any(a.endswith(b"/start.sh") for a in f.read().split(b"\0")):
                    return pid
            with open("/proc/%d/stat" % pid) as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return None
    return None


def say(text):
    print(text, flush=True)


def main():
    slow_stop = float(os.environ.get("FAKE_SLOW_STOP", "0"))

    def on_sigint(*_):
        time.sleep(slow_stop)
        sys.exit(0)

    signal.signal(signal.SIGINT, on_sigint)
    opts = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
    num, team = opts["num"], opts["team"]
    sig_name, sig_num, sig_when = (os.environ.get("FAKE_SIGNAL", "") + "::").split(":")[:3]

    def signal_start(when):
        if sig_num == num and sig_when == when:
            pid = start_script_pid()
            if pid and sig_name == "CTRL-C":
                os.killpg(os.getpgid(pid), signal.SIGINT)
            elif pid:
                os.kill(pid, getattr(signal, "SIG" + sig_name))

    if os.environ.get("FAKE_ENDS") == num:
        sys.exit(1)
    sys.path.insert(0, os.path.join(ROOT, "scripts"))
    import simmonitor as sm
    try:
        s = socket.create_connection((os.environ.get("FAKE_SERVER") or opts["host"], 3100), timeout=5)
    except OSError as e:
        say("connection failed: %s" % e)
        sys.exit(1)
    s.sendall(sm.frame("(scene rsg/agent/nao/nao_hetero.rsg 0)"))
    s.sendall(sm.frame("(init (unum %s)(teamname %s))" % (num, team)))
    signal_start("connected")
    quiet = os.environ.get("FAKE_SAYS_NOTHING") == num
    wait = float(os.environ.get("FAKE_PLACE_WAIT", "5"))
    quiet_wait = float(os.environ.get("FAKE_QUIET_WAIT", "3"))
    connected_at = time.monotonic()
    deadline = None  # from the server's first message, as the program counts
    reader = sm.FrameReader()
    told = False
    s.settimeout(0.1)
    while True:
        try:
            data = s.recv(1 << 16)
        except socket.timeout:
            data = None
        except OSError:
            return
        if data == b"":
            return
        if data:
            reader.feed(data)
            if deadline is None:
                deadline = time.monotonic() + wait
        elif deadline is None and connected_at is not None and time.monotonic() > connected_at + quiet_wait:
            connected_at = None
            say("no message from the server for %g s (waiting up to 60 s)" % quiet_wait)
        while data:
            m = reader.next()
            if m is None:
                break
            for side in ("left", "right"):
                if not told and "(unum %s) (team %s)" % (num, side) in m:
                    told = True
                    if not quiet:
                        say("placed by the server as player %s of %s (%s)" % (num, team, side))
                    signal_start("placed")
        if not told and deadline is not None and time.monotonic() > deadline:
            told = True
            if not quiet:
                say("not placed by the server as player %s of %s after %g s: the server places two teams"
                    " of up to 11, each number once (a third team, or a number already taken)"
                    % (num, team, wait))


if __name__ == "__main__":
    main()
