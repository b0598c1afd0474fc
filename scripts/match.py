"""One local match: a soccer server on this machine, two teams started with
scripts/start.sh, kick-offs through the monitor port, a progress line while
it runs, and the result with per-team figures at its end (see match.sh)."""
import argparse
import errno
import gzip
import json
import math
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simmonitor  # noqa: E402
import simserver  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ("brevane", "brevane-b")
TEAM_COMMON = os.path.join(ROOT, "scripts", "team-common.sh")
HALF_TIME = 300.0
TRACE_NAME = "trace.jsonl.gz"

# A robot counts as fallen when its torso leans more than about 55 degrees
# or is nearer the ground than a sitting robot's, and as up again once it
# stands nearly straight and high: the gap keeps a stumble from counting
# twice.
FALL_UP, FALL_Z = 0.57, 0.2
RISE_UP, RISE_Z = 0.8, 0.25
# Game-time steps longer than this are a clock set by hand, not play.
MAX_STEP = 1.0
# The server drops the ball of a restart that nobody touched for DROP_TIME
# from the mode change (its RuleDropBallTime) and plays on. The agents see
# that play on about a cycle before DROP_TIME from the mode's first
# message, and either may come a message late: a restart mode that lasted
# at least DROP_TIME - DROP_SEEN before play on was dropped, a shorter one
# ended in a touch. The agent (kick_off_watch_t) judges alike.
DROP_TIME = 15.0
DROP_SEEN = 0.1


def dropped(duration):
    """Whether a restart mode that lasted `duration` s of game time before
    play on ended in the server's drop rather than a touch."""
    # Game times come with two decimals: the difference of two is rounded
    # to that, so that a drop seen at exactly 14.9 s does not fall short.
    return round(duration, 2) >= DROP_TIME - DROP_SEEN


def rate(value, digits):
    return "-" if value is None else "%.*f" % (digits, value)


def without_stop_hint(line):
    """start.sh's line without its hint to stop the team with kill.sh: the
    match stops its teams itself."""
    return re.sub(r";? (stop with|stop the players started so far with) scripts/kill\.sh \S+$", "", line)


class Stop(Exception):
    """A signal asked the match to end."""


# One match at a time in a network namespace: its port 3100 is one
# server's, and a server plays one match. The lock is a socket of the
# abstract Unix namespace, which belongs to the network namespace: a match
# in another one, with a server of its own, takes a lock of its own, and
# the lock goes with its holder however that ends.
MATCH_LOCK = "\0brevane-match.sh"


class MatchLock:
    """The namespace's match lock, held from take() to the process's end."""

    def __init__(self):
        self.sock = None
        self.about = ""  # what the holder tells a match it refuses

    def take(self):
        """True once held; False when another process holds it."""
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.bind(MATCH_LOCK)
        except OSError as e:
            s.close()
            if e.errno != errno.EADDRINUSE:
                raise
            return False
        s.listen(8)
        self.sock = s
        threading.Thread(target=self._answer, daemon=True).start()
        return True

    def _answer(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                try:
                    conn.sendall(self.about.encode())
                except OSError:
                    pass

    @staticmethod
    def holder():
        """What the lock's holder says of itself ("" when it does not)."""
        c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        c.settimeout(2.0)
        try:
            c.connect(MATCH_LOCK)
            text = b""
            while True:
                data = c.recv(4096)
                if not data:
                    return text.decode(errors="replace")
                text += data
        except OSError:
            return ""
        finally:
            c.close()


# Play modes of a set piece: the server awards it to the side its name
# ends with, for something the other side did. Its kind as the result names
# it.
SET_PIECES = {
    "free_kick_left": ("free_kick", "left"), "free_kick_right": ("free_kick", "right"),
    "direct_free_kick_left": ("free_kick", "left"), "direct_free_kick_right": ("free_kick", "right"),
    "KickIn_Left": ("kick_in", "left"), "KickIn_Right": ("kick_in", "right"),
    "corner_kick_left": ("corner_kick", "left"), "corner_kick_right": ("corner_kick", "right"),
    "goal_kick_left": ("goal_kick", "left"), "goal_kick_right": ("goal_kick", "right"),
}
SET_PIECE_KINDS = (("free_kick", "free kicks"), ("kick_in", "kick-ins"),
                   ("corner_kick", "corner kicks"), ("goal_kick", "goal kicks"))
OTHER_SIDE = {"left": "right", "right": "left"}


def is_down(r):
    return r.up < FALL_UP or r.pos[2] < FALL_Z


class Figures:
    """Goals, falls, time in the opponent half and the set pieces of each
    side, from the game state and the robots in the monitor's scene."""

    def __init__(self):
        self.falls = {"left": 0, "right": 0}
        self.fall_list = []  # (game time, side, unum) of every fall
        self.opponent_half = {"left": 0.0, "right": 0.0}
        self.fallen = {}
        self.last_time = None
        self.counted_time = 0.0  # game time over which the figures run
        self.play_mode = None
        self.set_pieces = []  # (game time, play mode, kind, side it was awarded against)

    def update(self, time_now, robots, play_mode=None):
        dt = 0.0
        if self.last_time is not None and 0.0 < time_now - self.last_time <= MAX_STEP:
            dt = time_now - self.last_time
        self.last_time = time_now
        self.counted_time += dt
        for r in robots:
            key = (r.side, r.unum)
            down = self.fallen.get(key, False)
            if not down and is_down(r):
                self.fallen[key] = True
                self.falls[r.side] += 1
                self.fall_list.append((time_now, r.side, r.unum))
            elif down and r.up > RISE_UP and r.pos[2] > RISE_Z:
                self.fallen[key] = False
            # The left team attacks towards +x, the right one towards -x.
            if (r.pos[0] > 0) == (r.side == "left") and r.pos[0] != 0:
                self.opponent_half[r.side] += dt
        if play_mode is not None and play_mode != self.play_mode:
            if self.play_mode is not None and play_mode in SET_PIECES:
                kind, awarded = SET_PIECES[play_mode]
                self.set_pieces.append((time_now, play_mode, kind, OTHER_SIDE[awarded]))
            self.play_mode = play_mode

    def start(self, robots, play_mode=None):
        """Counting begins: robots lying now do not count as falls."""
        for r in robots:
            self.fallen[(r.side, r.unum)] = is_down(r)
        self.play_mode = play_mode

    def falls_by_player(self, side, players):
        counts = {n: 0 for n in range(1, players + 1)}
        for _, s, n in self.fall_list:
            if s == side:
                counts[n] = counts.get(n, 0) + 1
        return counts

    def falls_by_minute(self, side):
        """Falls of a side in each minute of game time (0 to 1 min, ...)."""
        # A match of 600 s has ten minutes, also when its last message came
        # a cycle or so after the 600th second.
        if self.last_time is None:
            return []
        minutes = max(1, int(math.ceil((self.last_time - 1.0) / 60.0)))
        counts = [0] * minutes
        for t, s, _ in self.fall_list:
            if s == side and t >= 0:
                i = min(int(t // 60), minutes - 1)
                counts[i] += 1
        return counts

    def set_pieces_against(self, side):
        counts = {kind: 0 for kind, _ in SET_PIECE_KINDS}
        for _, _, kind, against in self.set_pieces:
            if against == side:
                counts[kind] += 1
        return counts


class Trace:
    """Every robot's pose and the ball, per monitor message, as JSON lines
    in a gzip file: what tools/fall_causes.py reads. A first line names
    the robot fields, then one line per message (the clock stands still in
    some play modes while the robots move):
    {"t", "half", "pm", "ball": [x, y, z],
    "robots": [[side, unum, x, y, z, up, facing], ...]} (see simmonitor.Robot)."""

    FIELDS = ["side", "unum", "x", "y", "z", "up", "facing"]

    def __init__(self, path):
        self.path = path
        self.file = gzip.open(path, "wt")
        try:
            self.file.write(json.dumps({"trace": 1, "robot_fields": self.FIELDS}) + "\n")
        except OSError:
            self.close(quietly=True)
            raise

    def write(self, state, ball, robots):
        if self.file is None:
            return
        rec = {"t": round(state.time, 3), "half": state.half, "pm": state.play_mode,
               "ball": [round(v, 3) for v in ball] if ball else None,
               "robots": [[r.side, r.unum, round(r.pos[0], 3), round(r.pos[1], 3),
                           round(r.pos[2], 3), round(r.up, 3), round(r.facing, 3)] for r in robots]}
        self.file.write(json.dumps(rec, separators=(",", ":")) + "\n")

    def close(self, quietly=False):
        """Closes the file; quietly: one that failed already, whose
        descriptor is closed all the same."""
        file, self.file = self.file, None
        if file is not None:
            try:
                file.close()
            except OSError:
                if not quietly:
                    raise


def describe_status(text):
    """An exit status as the shell reports it, with the signal named when
    it is one (128 + signal number)."""
    try:
        code = int(text)
    except ValueError:
        return text
    if code > 128:
        try:
            return "%d, %s" % (code, signal.Signals(code - 128).name)
        except ValueError:
            pass
    return str(code)


def read_trace(path):
    """The robot fields and the records of a trace that Trace wrote: dicts
    with t, half, pm, ball and robots. A trace cut short (a match stopped
    hard, or still running) ends at its last whole line."""
    f = gzip.open(path, "rt")
    fields = list(Trace.FIELDS)
    try:
        first = json.loads(next(f))
    except (StopIteration, EOFError, ValueError):
        f.close()
        return fields, iter(())
    if "trace" in first:
        fields = first.get("robot_fields", fields)

    def records():
        with f:
            if "trace" not in first:
                yield first
            while True:
                try:
                    yield json.loads(next(f))
                except (StopIteration, EOFError, ValueError):
                    return

    return fields, records()


class Team:
    def __init__(self, side, program, name, players, log_dir):
        self.side = side
        self.program = program
        self.name = name
        self.players = players
        self.log_dir = log_dir
        self.started = False
        self.ended = {}  # unum -> exit status text, players that ended during the match

    def check_players(self):
        """Players that ended since the last call: [(unum, status, log)]."""
        out = []
        for n in range(1, self.players + 1):
            if n in self.ended:
                continue
            path = os.path.join(self.log_dir, "player-%d.status" % n)
            if os.path.exists(path):
                try:
                    with open(path) as f:
                        status = f.read().strip() or "?"
                except OSError:
                    status = "?"
                self.ended[n] = describe_status(status)
                out.append((n, self.ended[n], self.log(n)))
        return out

    def log(self, n):
        return os.path.join(self.log_dir, "player-%d.log" % n)


def parse_args(argv):
    ap = argparse.ArgumentParser(
        prog="scripts/match.sh",
        description="Plays one local match between two teams on a soccer server of this machine.")
    ap.add_argument("--left", default="brevane", choices=PROGRAMS, metavar="PROG", help="program of the left team: brevane (default) or brevane-b")
    ap.add_argument("--right", default="brevane-b", choices=PROGRAMS, metavar="PROG", help="program of the right team: brevane-b (default) or brevane")
    ap.add_argument("--left-team", metavar="NAME", help="team name of the left team (the program's name)")
    ap.add_argument("--right-team", metavar="NAME", help="team name of the right team (the program's name)")
    ap.add_argument("--players", type=int, default=11, metavar="N", help="players per side, 1 to 11 (11)")
    ap.add_argument("--seconds", type=float, metavar="N", help="end after this much game time (a full match: 600)")
    ap.add_argument("--json", metavar="FILE", help="file of the result as JSON (result.json in the match's log folder)")
    args = ap.parse_args(argv)
    args.left_team = args.left_team or args.left
    args.right_team = args.right_team or (args.right if args.right != args.left_team else args.right + "-2")
    for name in (args.left_team, args.right_team):
        problem = team_name_problem(name)
        if problem:
            ap.error(problem)
    if args.left_team == args.right_team:
        ap.error("the two teams need different names")
    if not 1 <= args.players <= 11:
        ap.error("--players must be 1 to 11")
    if args.seconds is not None and not (math.isfinite(args.seconds) and args.seconds > 0):
        ap.error("--seconds must be a number above 0 (not nan or inf)")
    if args.json is not None:
        problem = json_path_problem(args.json)
        if problem:
            ap.error("--json %s: %s" % (args.json, problem))
        # From where the user ran match.sh, whatever folder the match uses.
        args.json = os.path.abspath(args.json)
    return args


def team_name_problem(name):
    """Why start.sh would refuse a team name, or None: the scripts' one
    rule (check_team_name), asked before anything starts."""
    r = subprocess.run(["bash", "-c", '. "$0" && check_team_name "$1"', TEAM_COMMON, name],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return (r.stderr.strip() or "bad team name %r" % name) if r.returncode else None


def json_path_problem(path):
    """Why the result cannot be written to path, or None: checked before
    the match, which would otherwise be played for nothing."""
    if not path:
        return "no file named"
    if path.endswith(os.sep) or os.path.basename(path) in (".", ".."):
        return "that names a folder; name a file in it"
    full = os.path.abspath(path)
    folder = os.path.dirname(full)
    if os.path.isdir(full):
        return "%s is a folder; name a file in it" % full
    if not os.path.isdir(folder):
        return "the folder %s does not exist" % folder
    if not os.access(folder, os.W_OK | os.X_OK):
        return "the folder %s is not writable" % folder
    if os.path.exists(full) and not os.access(full, os.W_OK):
        return "%s is not writable" % full
    return None


class Match:
    def __init__(self, args, out=sys.stdout, clock=time.monotonic):
        self.args = args
        self.clock = clock
        self.out = out
        self.tty = out.isatty()
        self.gone = set()  # ids of the output streams that failed: a closed terminal or pipe
        # As in start.sh, a relative BREVANE_LOGS counts from the source root.
        self.logs = os.path.abspath(os.path.join(ROOT, os.environ.get("BREVANE_LOGS") or "logs"))
        self.dir = os.path.join(self.logs, "match-" + time.strftime("%Y%m%d-%H%M%S"))
        self.teams = [Team("left", args.left, args.left_team, args.players,
                           os.path.join(self.dir, "left-" + args.left_team)),
                      Team("right", args.right, args.right_team, args.players,
                           os.path.join(self.dir, "right-" + args.right_team))]
        self.made_dir = False
        self.keep_dir = False  # a message named a file in it
        self.lock = MatchLock()
        self.server = None
        self.monitor = None
        self.figures = Figures()
        self.trace = None
        self.kicked_off = [False, False]
        self.end = None
        self.progress_shown = False
        self.last_line = 0.0
        self.start_proc = None
        self.starting = None  # the team start_proc starts
        self.start_relay = None
        self.start_said = None  # start.sh's last message so far, in a list of its own
        self.kick_sent = 0.0
        self.half_time_seen = None
        self.last_score = (0, 0)
        self.last_check = 0.0
        self.last_msgs, self.last_change = 0, 0.0

    # --- output ---

    def write(self, stream, text):
        """Writes text to stream unless it is gone. A terminal closed (EIO)
        or a pipe whose reader ended (EPIPE) takes nothing more, and no
        failed write stops the match or its result: what was not written
        goes to /dev/null, also at the interpreter's end."""
        if id(stream) in self.gone:
            return
        try:
            stream.write(text)
            stream.flush()
        except (OSError, ValueError):
            self.gone.add(id(stream))
            try:
                null = os.open(os.devnull, os.O_WRONLY)
                os.dup2(null, stream.fileno())
                os.close(null)
                stream.flush()
            except (OSError, ValueError, AttributeError):
                pass

    def say(self, text, err=False):
        stream = sys.stderr if err else self.out
        if self.progress_shown:
            self.progress_shown = False
            self.write(self.out, "\r\033[K")
        self.write(stream, text + "\n")

    def progress(self, force=False):
        s = self.monitor.state
        line = "%s half  %5.1f s  %-16s %s %d : %d %s" % (
            "1st" if s.half == 1 else "2nd", s.time, s.play_mode,
            self.teams[0].name, s.score_left, s.score_right, self.teams[1].name)
        now = self.clock()
        if self.tty:
            if force or now - self.last_line >= 0.25:
                self.write(self.out, "\r\033[K" + line)
                self.progress_shown = id(self.out) not in self.gone
                self.last_line = now
        elif force or now - self.last_line >= 60.0:
            self.write(self.out, line + "\n")
            self.last_line = now

    # --- steps ---

    def start_server(self):
        if simserver.listening("127.0.0.1", simserver.AGENT_PORT):
            if not simserver.listening("127.0.0.1", simserver.MONITOR_PORT):
                raise SystemExit(self.fail(
                    "a server listens on 127.0.0.1:%d but nothing on its monitor port %d"
                    % (simserver.AGENT_PORT, simserver.MONITOR_PORT), 2))
            self.say("using the soccer server already listening on 127.0.0.1:%d" % simserver.AGENT_PORT)
            return
        try:
            binary, install = simserver.find_server()
        except simserver.NotFound as e:
            self.fail(str(e), 2)
            self.say(simserver.how_to_get(), err=True)
            raise SystemExit(2)
        self.server = simserver.Server(binary, install, os.path.join(self.dir, "server"))
        self.say("starting the soccer server %s (log: %s)" % (binary, self.server.log_path))
        try:
            self.server.start()
        except RuntimeError as e:
            self.keep_dir = True   # the message names the server's log
            raise SystemExit(self.fail(str(e), 1))

    def make_log_folder(self):
        """Makes the match's folder, a new one: a match started in the same
        second (in another network namespace, with a server of its own)
        gets the name with -2, -3, ..."""
        try:
            os.makedirs(self.logs, exist_ok=True)
            self.dir = simserver.new_folder(self.dir)
        except OSError as err:
            e = err
            if isinstance(err, FileExistsError) and not os.path.isdir(self.logs):
                e = OSError(errno.ENOTDIR, os.strerror(errno.ENOTDIR))
            raise SystemExit(self.fail("cannot make the match's log folder %s (BREVANE_LOGS is %s): %s"
                                       % (self.dir, self.logs, e.strerror or e), 2))
        self.made_dir = True
        for team in self.teams:
            team.log_dir = os.path.join(self.dir, os.path.basename(team.log_dir))

    def take_lock(self):
        """The namespace's match lock, or the match refused in one line."""
        self.lock.about = "pid %d, logs in %s" % (os.getpid(), self.dir)
        try:
            taken = self.lock.take()
        except OSError as e:
            raise SystemExit(self.fail("cannot take the lock of one match at a time: %s" % (e.strerror or e), 1))
        if not taken:
            about = self.lock.holder()
            raise SystemExit(self.fail(
                "another match runs in this network namespace (%s); its server takes port %d:"
                " one match at a time" % (about or "its match.sh did not say which", simserver.AGENT_PORT), 1))

    def discard_log_folder(self):
        """Removes the folder of a match refused or stopped before its
        kick-off, unless it holds player files or a file a message named."""
        if not self.made_dir or self.keep_dir:
            return
        for team in self.teams:
            try:
                if any(name.startswith("player-") for name in os.listdir(team.log_dir)):
                    return
            except OSError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def fail(self, text, status):
        self.say("match.sh: " + text, err=True)
        return status

    def poll(self, seconds):
        try:
            self.monitor.poll(seconds)
        except EOFError:
            raise SystemExit(self.fail("the soccer server closed its monitor port", 1))
        except simmonitor.ProtocolError as e:
            raise SystemExit(self.fail("unreadable message on the monitor port: %s" % e, 1))
        except OSError as e:
            raise SystemExit(self.monitor_failed(e))

    def monitor_failed(self, e):
        """A reset or otherwise broken monitor connection, said: status 1."""
        return self.fail("the connection to the monitor port %d failed: %s"
                         % (simserver.MONITOR_PORT, e.strerror or e), 1)

    def connect_monitor(self):
        self.monitor = simmonitor.Monitor("127.0.0.1", simserver.MONITOR_PORT)
        try:
            self.monitor.connect(timeout=10.0)
        except OSError as e:
            raise SystemExit(self.fail("cannot connect to the monitor port %d: %s"
                                       % (simserver.MONITOR_PORT, e), 1))
        deadline = self.clock() + 10.0
        while self.monitor.messages == 0:
            if self.clock() > deadline:
                raise SystemExit(self.fail("the server sends nothing on its monitor port", 1))
            self.poll(0.2)
        s = self.monitor.state
        if s.half != 1 or s.time > 0 or s.play_mode != "BeforeKickOff":
            raise SystemExit(self.fail(
                "the server's game is not at its start (half %d, %.1f s, %s); restart the server"
                % (s.half, s.time, s.play_mode), 1))
        if s.team_left and s.team_left != self.teams[0].name:
            raise SystemExit(self.fail("the server's left side is taken by team %s" % s.team_left, 1))

    def start_team(self, team):
        env = dict(os.environ)
        env.update(BREVANE_PROGRAM=team.program, BREVANE_PLAYERS=str(team.players),
                   BREVANE_LOGS=self.logs, BREVANE_LOG_DIR=team.log_dir)
        # A session of its own: a Ctrl-C here is for the match, which then
        # lets the start finish and stops what it started. Its one line of
        # output is short enough for the pipe.
        proc = subprocess.Popen([os.path.join(ROOT, "scripts", "start.sh"), "127.0.0.1", team.name],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                start_new_session=True)
        self.start_proc, self.starting, self.start_said = proc, team, []
        self.start_relay = threading.Thread(target=self.relay_start, args=(proc.stderr, self.start_said),
                                            daemon=True)
        self.start_relay.start()
        while proc.poll() is None:
            self.poll(0.1)
        text, last = self.start_ended()
        if proc.returncode != 0:
            if text:
                self.say(text, err=True)
            why = ": " + last.removeprefix("start.sh: ") if last else ""
            raise SystemExit(self.fail("team %s did not start%s" % (team.name, why), 1))
        if last:
            self.say(without_stop_hint(last), err=True)
        self.say(without_stop_hint(text))

    def relay_start(self, stream, said):
        """Passes start.sh's messages (and a build's output) on as they
        come, each once the next has come: the last, kept in `said`, says
        why a start failed, and goes into the match's own message."""
        with stream:
            for line in stream:
                if said:
                    self.say(said.pop(), err=True)
                said.append(line.rstrip("\n"))

    def start_ended(self):
        """Waits for start.sh to end; returns its output and its last
        message. Its team counts as started, for stop_all, only when the
        team record is this start's: a start refused because the team runs
        already leaves the record of the run that started it, whose players
        are not this match's to stop; one that failed half-way leaves its
        own, with the players it did start."""
        with self.start_proc.stdout as f:
            text = f.read().strip()
        self.start_proc.wait()
        self.start_relay.join(5.0)
        self.starting.started = self.own_record(self.starting)
        last = self.start_said[-1] if self.start_said else None
        self.start_proc = self.starting = self.start_relay = self.start_said = None
        return text, last

    def own_record(self, team):
        """Whether the team's record (logs/TEAM.pids, or that of this
        network namespace) names players that log into this match's folder
        of the team."""
        r = subprocess.run(["bash", "-c", '. "$0" && pid_file "$1"', TEAM_COMMON, team.name],
                           env=dict(os.environ, BREVANE_LOGS=self.logs), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
        try:
            with open(r.stdout.strip()) as f:
                logs = [fields[2] for fields in (line.split(None, 2) for line in f if not line.startswith("#"))
                        if len(fields) == 3]
        except OSError:
            return False
        mine = os.path.realpath(team.log_dir)
        return any(os.path.dirname(os.path.realpath(log.strip())) == mine for log in logs)

    def wait_for_robots(self):
        want = sum(t.players for t in self.teams)
        deadline = self.clock() + 30.0
        while len(self.monitor.scene.robots()) < want:
            if self.clock() > deadline:
                raise SystemExit(self.fail("only %d of %d robots appeared on the field"
                                           % (len(self.monitor.scene.robots()), want), 1))
            self.poll(0.2)
            self.report_ended()
        s = self.monitor.state
        if s.team_left != self.teams[0].name or s.team_right != self.teams[1].name:
            raise SystemExit(self.fail("the server put %s left and %s right"
                                       % (s.team_left, s.team_right), 1))
        # The players beam to their kick-off places once they know the game
        # state; the robots then settle.
        settle = self.clock() + 3.0
        while self.clock() < settle:
            self.poll(0.2)

    def report_ended(self):
        for team in self.teams:
            for n, status, log in team.check_players():
                self.say("player %d of %s ended (exit status %s) during the match; log: %s"
                         % (n, team.name, status, log), err=True)

    def report_stopped(self):
        """Once everything is stopped: the players that ended of
        themselves and were not told yet (those stopped end with 0)."""
        for team in self.teams:
            for n, status, log in team.check_players():
                if status != "0":
                    self.say("player %d of %s ended (exit status %s); log: %s"
                             % (n, team.name, status, log), err=True)

    def kick_off(self, half, now=None):
        try:
            self.monitor.send("(kickOff %s)" % ("Left" if half == 1 else "Right"))
        except OSError as e:
            raise SystemExit(self.monitor_failed(e))
        self.kicked_off[half - 1] = True
        self.kick_sent = self.clock() if now is None else now

    def on_message(self):
        """Each monitor message: the figures, and the trace."""
        s = self.monitor.state
        robots = self.monitor.scene.robots()
        self.figures.update(s.time, robots, s.play_mode)
        if self.trace is not None:
            self.on_trace(self.trace.write, s, self.monitor.scene.ball(), robots)

    def on_trace(self, what, *args):
        """Does what (Trace.write or Trace.close). A trace that cannot be
        written (a full disk) is said once; the match plays on without it,
        and what of it was written stays."""
        try:
            what(*args)
        except OSError as e:
            self.say("match.sh: the trace could not be written to %s: %s"
                     % (os.path.join(self.dir, TRACE_NAME), e.strerror or e), err=True)
            if self.trace is not None:
                self.trace.close(quietly=True)
            self.trace = None

    def close_trace(self):
        if self.trace is not None:
            self.on_trace(self.trace.close)
            self.trace = None

    def play(self):
        os.makedirs(self.dir, exist_ok=True)
        self.trace = None
        self.on_trace(self.open_trace)
        self.figures.start(self.monitor.scene.robots(), self.monitor.state.play_mode)
        self.monitor.on_message = self.on_message
        self.kick_off(1)
        self.last_msgs, self.last_change = self.monitor.messages, self.clock()
        while self.end is None:
            self.poll(0.1)
            self.step(self.clock())
        self.progress(force=True)
        self.close_trace()

    def open_trace(self):
        self.trace = Trace(os.path.join(self.dir, TRACE_NAME))

    def step(self, now):
        """One look at the game after a poll of the monitor."""
        s = self.monitor.state
        if self.monitor.messages != self.last_msgs:
            self.last_msgs, self.last_change = self.monitor.messages, now
        elif now - self.last_change > 10.0:
            raise SystemExit(self.fail("the server has sent nothing for 10 s", 1))
        score = (s.score_left, s.score_right)
        if score != self.last_score:
            scorer = self.teams[0 if score[0] > self.last_score[0] else 1].name
            self.last_score = score
            self.say("goal for %s at %.1f s: %s" % (scorer, s.time, self.score_text()))
        if now - self.last_check >= 1.0:
            self.report_ended()
            self.last_check = now
        if s.play_mode == "GameOver":
            self.end = "game over"
            return
        if self.args.seconds is not None and s.time >= self.args.seconds:
            self.end = "--seconds %g" % self.args.seconds
            return
        if s.play_mode == "BeforeKickOff":
            if s.half == 2 and not self.kicked_off[1]:
                # Half time: the players beam back to their places first.
                if self.half_time_seen is None:
                    self.half_time_seen = now
                    self.say("half time: %s" % self.score_text())
                elif now - self.half_time_seen >= 3.0:
                    self.kick_off(2, now)
            elif now - self.kick_sent > 2.0:
                self.kick_off(s.half, now)  # the command got lost
        self.progress()

    def score_text(self):
        s = self.monitor.state
        return "%s %d : %d %s" % (self.teams[0].name, s.score_left, s.score_right, self.teams[1].name)

    def stop_all(self):
        """Stops whatever this match started; safe to call more than once."""
        if self.start_proc is not None:
            _, last = self.start_ended()
            if last:
                self.say(without_stop_hint(last), err=True)
        for team in self.teams:
            if team.started:
                team.started = False
                env = dict(os.environ, BREVANE_LOGS=self.logs)
                r = subprocess.run([os.path.join(ROOT, "scripts", "kill.sh"), team.name], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                if r.returncode != 0 and "is not running" not in r.stdout:
                    self.say(r.stdout.strip(), err=True)
        self.close_trace()
        if self.monitor is not None:
            self.monitor.close()
        if self.server is not None:
            self.server.stop()
            self.server = None

    def result(self):
        s = self.monitor.state if self.monitor else simmonitor.GameState()
        scores = {"left": s.score_left, "right": s.score_right}
        f = self.figures
        minutes = f.counted_time / 60.0
        teams = []
        for t in self.teams:
            falls = f.falls[t.side]
            teams.append({
                "side": t.side, "team": t.name, "program": t.program, "players": t.players,
                "goals": scores[t.side], "falls": falls,
                "falls_per_minute": round(falls / minutes, 2) if minutes > 0 else None,
                "falls_per_robot_minute": round(falls / (minutes * t.players), 3) if minutes > 0 else None,
                "falls_by_player": {str(n): c for n, c in sorted(f.falls_by_player(t.side, t.players).items())},
                "falls_by_minute": f.falls_by_minute(t.side),
                "set_pieces_against": f.set_pieces_against(t.side),
                "opponent_half_player_seconds": round(f.opponent_half[t.side], 1),
                "players_ended": [{"unum": n, "exit_status": st, "log": t.log(n)}
                                  for n, st in sorted(t.ended.items())],
            })
        return {"result": self.score_text() if self.monitor else "",
                "end": self.end, "half": s.half, "game_time": round(s.time, 2),
                "counted_game_time": round(f.counted_time, 2),
                "teams": teams,
                "set_pieces": [{"time": round(tm, 2), "play_mode": pm, "kind": kind, "against": against}
                               for tm, pm, kind, against in f.set_pieces],
                "falls": [{"time": round(tm, 2), "side": side, "unum": n} for tm, side, n in f.fall_list],
                "logs": self.dir, "trace": os.path.join(self.dir, TRACE_NAME)}

    def print_result(self, res):
        self.say("")
        how = {"game over": "full match, game over at %.1f s",
               "interrupted": "interrupted at %.1f s"}.get(res["end"], "ended by " + str(res["end"]) + " at %.1f s")
        self.say("result: %s  (%s of game time)" % (res["result"], how % res["game_time"]))
        self.say("%-16s %-10s %5s %5s %9s %13s  %s" % (
            "team", "program", "goals", "falls", "per minute", "per robot-min",
            "time in the opponent half (player-seconds)"))
        for t in res["teams"]:
            self.say("%-16s %-10s %5d %5d %9s %13s  %.1f" % (
                t["team"], t["program"], t["goals"], t["falls"], rate(t["falls_per_minute"], 1),
                rate(t["falls_per_robot_minute"], 2), t["opponent_half_player_seconds"]))
        for t in res["teams"]:
            by_player = " ".join("%s:%d" % kv for kv in t["falls_by_player"].items())
            self.say("falls of %s by player: %s" % (t["team"], by_player))
            self.say("falls of %s by minute of game time: %s"
                     % (t["team"], " ".join(str(c) for c in t["falls_by_minute"]) or "-"))
        for t in res["teams"]:
            against = t["set_pieces_against"]
            self.say("set pieces against %s: %s" % (t["team"], ", ".join(
                "%d %s" % (against[kind], name) for kind, name in SET_PIECE_KINDS)))
        for t in res["teams"]:
            for p in t["players_ended"]:
                self.say("player %d of %s ended during the match (exit status %s); log: %s"
                         % (p["unum"], t["team"], p["exit_status"], p["log"]))

    def result_path(self):
        return os.path.join(self.dir, "result.json")

    def write_json(self, res):
        """Writes the result; False, said, when it could not (the folder
        went away during the match, the disk is full...)."""
        path = self.args.json or self.result_path()
        # Whole or not at all: a file cut short (or left empty) by a full
        # disk would pass for a result.
        part = path + ".part"
        try:
            with open(part, "w") as f:
                json.dump(res, f, indent=2)
                f.write("\n")
            os.replace(part, path)
        except OSError as e:
            try:
                os.remove(part)
            except OSError:
                pass
            self.say("match.sh: the result could not be written to %s: %s" % (path, e.strerror or e), err=True)
            return False
        return True

    def run(self):
        self.make_log_folder()
        self.take_lock()
        self.start_server()
        self.connect_monitor()
        for team in self.teams:
            self.start_team(team)
            # The first team to arrive takes the left side.
            if team.side == "left":
                deadline = self.clock() + 10.0
                while self.monitor.state.team_left != team.name and self.clock() < deadline:
                    self.poll(0.2)
        self.wait_for_robots()
        self.say("kick-off: %s (left, %s) against %s (right, %s), %d per side; logs in %s"
                 % (self.teams[0].name, self.teams[0].program, self.teams[1].name,
                    self.teams[1].program, self.args.players, self.dir))
        self.play()
        self.report_ended()


def main(argv=None):
    args = parse_args(argv)
    match = Match(args)

    def on_signal(signum, _frame):
        raise Stop()

    # A hang-up (the terminal closed) ends the match as Ctrl-C does.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, on_signal)
    status = 0
    try:
        match.run()
    except Stop:
        match.end = "interrupted"
        status = 130
    except SystemExit as e:
        status = e.code if isinstance(e.code, int) else 1
    finally:
        # Nothing may stop the clean-up half-way.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, signal.SIG_IGN)
        match.stop_all()
    if match.kicked_off[0] and match.end is not None:
        # Written before it is printed: the output may have gone.
        res = match.result()
        written = match.write_json(res)
        match.print_result(res)
        if written:
            match.say("result written to %s" % (match.args.json or match.result_path()))
        elif status == 0:
            status = 1
    elif match.kicked_off[0]:
        # The server died or fell silent: figures cut short are no
        # match's result; the trace keeps what was seen.
        match.say("match.sh: no result: the match did not end (%.1f s of game time played); nothing written to %s;"
                  " the trace: %s" % (match.monitor.state.time, match.args.json or match.result_path(),
                                       os.path.join(match.dir, TRACE_NAME)), err=True)
    elif status != 0:
        # Refused or stopped before its kick-off: no empty folder stays.
        match.discard_log_folder()
    match.report_stopped()
    if match.end == "interrupted":
        kept = "; its logs: " + match.dir if match.made_dir and os.path.isdir(match.dir) else ""
        match.say("match interrupted; everything it started is stopped" + kept)
    return status


if __name__ == "__main__":
    sys.exit(main())
