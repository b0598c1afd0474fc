"""The match runner without a server: its options, the per-team figures,
the course of a match (kick-offs, half time, the end) against a scripted
monitor, and what it stops of a team whose start failed."""
import errno
import gzip
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import fake_player  # noqa: E402
import fake_server  # noqa: E402
import match  # noqa: E402
import simmonitor as sm  # noqa: E402
from script_runs import live, read_record, run  # noqa: E402

UP, Z = 1.0, 0.38


def robot(side, unum, x, up=UP, z=Z):
    return sm.Robot(side, unum, (x, 0.0, z), up)


class OptionsTest(unittest.TestCase):
    def test_defaults(self):
        a = match.parse_args([])
        self.assertEqual((a.left, a.right, a.left_team, a.right_team, a.players, a.seconds),
                         ("brevane", "brevane-b", "brevane", "brevane-b", 11, None))

    def test_same_program_gets_a_second_name(self):
        a = match.parse_args(["--left", "brevane", "--right", "brevane"])
        self.assertEqual((a.left_team, a.right_team), ("brevane", "brevane-2"))

    def test_refused(self):
        for argv in (["--players", "0"], ["--players", "12"], ["--seconds", "0"],
                     ["--seconds", "nan"], ["--seconds", "inf"],
                     ["--left-team", "a b"], ["--left-team", "x", "--right-team", "x"],
                     ["--right-team", ".."], ["--left", "brevane-run"],
                     # Names start.sh refuses: read as options, too long, a
                     # newline at the end.
                     ["--left-team=--help", "--right-team=-h"], ["--right-team=-x"],
                     ["--left-team", "T" * 65], ["--left-team", "T\n"]):
            with self.assertRaises(SystemExit, msg=argv) as cm, \
                    open(os.devnull, "w") as devnull:
                stderr, sys.stderr = sys.stderr, devnull
                try:
                    match.parse_args(argv)
                finally:
                    sys.stderr = stderr
            self.assertEqual(cm.exception.code, 2, argv)


class ResultFileTest(unittest.TestCase):
    """Where --json puts the result is checked before anything starts; a
    result that still cannot be written is said, not a traceback."""

    def refused(self, argv):
        err, sys.stderr = sys.stderr, io.StringIO()
        try:
            with self.assertRaises(SystemExit, msg=argv) as cm:
                match.main(argv)
            return cm.exception.code, sys.stderr.getvalue()
        finally:
            sys.stderr = err

    def test_refused_before_the_match(self):
        with tempfile.TemporaryDirectory() as tmp:
            a_file = os.path.join(tmp, "a-file")
            with open(a_file, "w"):
                pass
            cases = [
                (os.path.join(tmp, "missing", "result.json"),
                 "the folder %s does not exist" % os.path.join(tmp, "missing")),
                (tmp, "%s is a folder" % tmp),
                (os.path.join(a_file, "result.json"), "the folder %s does not exist" % a_file),
                ("", "no file named"),
                (os.path.join(tmp, "results") + "/", "that names a folder"),
                (tmp + "/", "that names a folder"),
                (os.path.join(tmp, "."), "that names a folder"),
            ]
            # Nothing may start: no match object, so no server, team or log.
            with mock.patch.object(match, "Match", side_effect=AssertionError("a match was begun")):
                for path, why in cases:
                    status, said = self.refused(["--players", "1", "--json", path])
                    self.assertEqual(status, 2, (path, said))
                    self.assertIn("--json %s: %s" % (path, why), said)
                    self.assertNotIn("Traceback", said)
            self.assertEqual(sorted(os.listdir(tmp)), ["a-file"])
            self.assertIsNone(match.json_path_problem(os.path.join(tmp, "result.json")))
            self.assertIsNone(match.json_path_problem(a_file))

    def test_a_relative_path_counts_from_where_match_sh_runs(self):
        # The log folder cannot be made (BREVANE_LOGS is a file): the match
        # ends right after its options are taken, with no server.
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "out"))
            a_file = os.path.join(tmp, "a-file")
            open(a_file, "w").close()
            for path, said in (("out/r.json", "cannot make the match's log folder"),
                               ("missing/r.json", "the folder %s does not exist" % os.path.join(tmp, "missing"))):
                r = subprocess.run([os.path.join(ROOT, "scripts", "match.sh"), "--players", "1", "--json", path],
                                   cwd=tmp, env=dict(os.environ, BREVANE_LOGS=a_file),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
                self.assertEqual(r.returncode, 2, (path, r.stderr))
                self.assertIn(said, r.stderr, path)

    def test_a_result_that_cannot_be_written_is_said(self):
        with tempfile.TemporaryDirectory() as tmp:
            gone = os.path.join(tmp, "gone")
            os.makedirs(gone)
            args = match.parse_args(["--left-team", "L", "--right-team", "R", "--json",
                                     os.path.join(gone, "r.json")])
            os.rmdir(gone)   # during the match
            m = match.Match(args, out=io.StringIO())
            err, sys.stderr = sys.stderr, io.StringIO()
            try:
                self.assertFalse(m.write_json({"result": "L 0 : 0 R"}))
                said = sys.stderr.getvalue()
            finally:
                sys.stderr = err
            self.assertIn("match.sh: the result could not be written to %s: " % os.path.join(gone, "r.json"), said)

    def test_a_result_cut_short_leaves_no_file(self):
        # The disk fills up while the result is written: no file cut short
        # or empty passes for the result.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "r.json")
            args = match.parse_args(["--left-team", "L", "--right-team", "R", "--json", path])
            m = match.Match(args, out=io.StringIO())

            def dump(res, f, **_):
                f.write('{"result": ')
                f.flush()
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

            err, sys.stderr = sys.stderr, io.StringIO()
            try:
                with mock.patch.object(match.json, "dump", dump):
                    self.assertFalse(m.write_json({"result": "L 0 : 0 R"}))
                said = sys.stderr.getvalue()
            finally:
                sys.stderr = err
            self.assertEqual(said, "match.sh: the result could not be written to %s: %s\n"
                             % (path, os.strerror(errno.ENOSPC)))
            self.assertEqual(os.listdir(tmp), [])


class FiguresTest(unittest.TestCase):
    def test_a_fall_counts_once_until_the_robot_stands_again(self):
        f = match.Figures()
        f.start([robot("left", 1, -1)])
        seq = [(UP, Z), (0.5, 0.3), (0.1, 0.1), (0.7, 0.3),   # down, half up: one fall
               (0.95, 0.37), (0.3, 0.2),                       # up, down again: two
               (0.95, 0.37), (0.97, 0.15)]                     # sitting low: three
        for i, (up, z) in enumerate(seq):
            f.update(i * 0.04, [robot("left", 1, -1, up, z)])
        self.assertEqual(f.falls, {"left": 3, "right": 0})

    def test_lying_at_the_start_is_no_fall(self):
        f = match.Figures()
        f.start([robot("right", 2, 1, 0.0, 0.1)])
        f.update(0.0, [robot("right", 2, 1, 0.0, 0.1)])
        f.update(0.1, [robot("right", 2, 1, 0.95, 0.37)])
        f.update(0.2, [robot("right", 2, 1, 0.1, 0.1)])
        self.assertEqual(f.falls["right"], 1)

    def test_time_in_the_opponent_half_per_side(self):
        f = match.Figures()
        # Left attacks +x, right attacks -x; two left robots over the line.
        robots = [robot("left", 1, 2.0), robot("left", 2, 0.5), robot("left", 3, -4.0),
                  robot("right", 1, -0.1), robot("right", 2, 3.0)]
        for i in range(11):
            f.update(i * 0.5, robots)     # 5 s of game time
        self.assertAlmostEqual(f.opponent_half["left"], 10.0)
        self.assertAlmostEqual(f.opponent_half["right"], 5.0)

    def test_stopped_or_jumping_clock_adds_nothing(self):
        f = match.Figures()
        r = [robot("left", 1, 5.0)]
        for t in (0.0, 1.0, 1.0, 1.0, 295.0, 295.5, 290.0):
            f.update(t, r)
        self.assertAlmostEqual(f.opponent_half["left"], 1.5)


    def test_falls_by_player_and_by_minute(self):
        f = match.Figures()
        f.start([robot("left", n, -1) for n in (1, 2, 3)] + [robot("right", 1, 1)])
        # (game time, side, unum) of each fall; every robot stands again
        # 0.5 s later.
        falls = [(10.0, "left", 1), (70.0, "left", 1), (75.0, "left", 2), (130.0, "right", 1)]
        down = {}
        t = 0.0
        while t <= 180.0:
            for ft, side, n in falls:
                if abs(t - ft) < 1e-9:
                    down[(side, n)] = True
                elif abs(t - ft - 0.5) < 1e-9:
                    down[(side, n)] = False
            rs = [robot(side, n, -1 if side == "left" else 1, *((0.1, 0.1) if down.get((side, n)) else (UP, Z)))
                  for side, n in (("left", 1), ("left", 2), ("left", 3), ("right", 1))]
            f.update(t, rs)
            t = round(t + 0.5, 6)
        self.assertEqual(f.falls_by_player("left", 3), {1: 2, 2: 1, 3: 0})
        self.assertEqual(f.falls_by_player("right", 2), {1: 1, 2: 0})
        self.assertEqual(f.falls_by_minute("left"), [1, 2, 0])
        self.assertEqual(f.falls_by_minute("right"), [0, 0, 1])
        self.assertEqual([(t, s, n) for t, s, n in f.fall_list], falls)

    def test_the_last_minute_is_not_split_by_a_late_message(self):
        f = match.Figures()
        f.start([robot("left", 1, -1)])
        for t in (0.0, 0.5, 599.6, 600.0, 600.02):
            f.update(t, [robot("left", 1, -1, *((0.1, 0.1) if t >= 600.0 else (UP, Z)))])
        self.assertEqual(f.falls_by_minute("left"), [0] * 9 + [1])

    def test_set_pieces_count_once_against_the_other_side(self):
        f = match.Figures()
        f.start([], "KickIn_Left")  # a set piece under way when counting starts: not counted
        modes = ["KickIn_Left", "PlayOn", "KickIn_Left", "KickIn_Left", "PlayOn", "free_kick_right",
                 "PlayOn", "corner_kick_left", "goal_kick_right", "direct_free_kick_left", "Goal_Left",
                 "KickOff_Right", "offside_left", "PlayOn"]
        for i, pm in enumerate(modes):
            f.update(float(i), [], pm)
        self.assertEqual([(pm, kind, against) for _, pm, kind, against in f.set_pieces],
                         [("KickIn_Left", "kick_in", "right"), ("free_kick_right", "free_kick", "left"),
                          ("corner_kick_left", "corner_kick", "right"), ("goal_kick_right", "goal_kick", "left"),
                          ("direct_free_kick_left", "free_kick", "right")])
        self.assertEqual(f.set_pieces_against("left"),
                         {"free_kick": 1, "kick_in": 0, "corner_kick": 0, "goal_kick": 1})
        self.assertEqual(f.set_pieces_against("right"),
                         {"free_kick": 1, "kick_in": 1, "corner_kick": 1, "goal_kick": 0})


class RecordedMonitorTest(unittest.TestCase):
    """Messages of the real server's monitor port while a trainer set the
    play modes PlayOn, KickIn_Left, PlayOn, free_kick_right, PlayOn,
    corner_kick_left, goal_kick_right, direct_free_kick_left and PlayOn."""

    def test_set_pieces_by_side_in_the_result(self):
        args = match.parse_args(["--left-team", "L", "--right-team", "R", "--players", "1"])
        with tempfile.TemporaryDirectory() as tmp:
            os.environ["BREVANE_LOGS"] = tmp
            m = match.Match(args, out=io.StringIO())
            m.monitor = sm.Monitor()
            m.monitor.on_message = m.on_message
            with open(os.path.join(ROOT, "tests", "data", "monitor", "set_pieces.txt")) as f:
                lines = f.read().split("\n")
            first = True
            for line in lines:
                if not line:
                    continue
                m.monitor.handle(line)
                if first:
                    m.figures.start(m.monitor.scene.robots(), m.monitor.state.play_mode)
                    first = False
            res = m.result()
            m.print_result(res)
        by_side = {t["side"]: t["set_pieces_against"] for t in res["teams"]}
        self.assertEqual(by_side["left"], {"free_kick": 1, "kick_in": 0, "corner_kick": 0, "goal_kick": 1})
        self.assertEqual(by_side["right"], {"free_kick": 1, "kick_in": 1, "corner_kick": 1, "goal_kick": 0})
        self.assertEqual([p["play_mode"] for p in res["set_pieces"]],
                         ["KickIn_Left", "free_kick_right", "corner_kick_left", "goal_kick_right",
                          "direct_free_kick_left"])
        out = m.out.getvalue()
        self.assertIn("set pieces against L: 1 free kicks, 0 kick-ins, 0 corner kicks, 1 goal kicks", out)
        self.assertIn("set pieces against R: 1 free kicks, 1 kick-ins, 1 corner kicks, 0 goal kicks", out)


class ScriptedMonitor:
    """Game states (half, time, play mode[, left score, right score]) in
    turn, one per poll; what the match sends is kept."""

    def __init__(self, states, clock):
        self.states = list(states)
        self.state = sm.GameState()
        self.state.team_left, self.state.team_right = "L", "R"
        self.scene = self
        self.sent = []
        self.messages = 0
        self.clock = clock
        self.on_message = None

    def robots(self):
        return [robot("left", 1, 1.0)]

    def ball(self):
        return (0.0, 0.0, 0.042)

    def send(self, cmd):
        self.sent.append((self.clock.now, cmd))

    def poll(self, seconds):
        self.clock.now += seconds
        if self.states:
            half, t, pm, *score = self.states.pop(0)
            self.state.half, self.state.time = half, t
            if score:
                self.state.score_left, self.state.score_right = score
            self.state.play_mode_index = self.state.play_modes.index(pm)
            self.messages += 1
            if self.on_message is not None:
                self.on_message()
        return 1

    def close(self):
        pass


class Clock:
    def __init__(self):
        self.now = 100.0

    def __call__(self):
        return self.now


def run_play(states, argv=()):
    clock = Clock()
    args = match.parse_args(["--left-team", "L", "--right-team", "R", *argv])
    with tempfile.TemporaryDirectory() as tmp:
        os.environ["BREVANE_LOGS"] = tmp
        m = match.Match(args, out=io.StringIO(), clock=clock)
        m.monitor = ScriptedMonitor(states, clock)
        m.play()
    return m


class CourseTest(unittest.TestCase):
    def test_full_match(self):
        states = ([(1, 0.0, "BeforeKickOff")] + [(1, 0.1 * i, "PlayOn") for i in range(1, 30)] +
                  [(2, 300.0, "BeforeKickOff")] * 40 +          # 4 s of half time
                  [(2, 300.0 + 0.1 * i, "PlayOn") for i in range(1, 30)] + [(2, 600.0, "GameOver")])
        m = run_play(states)
        cmds = [c for _, c in m.monitor.sent]
        self.assertEqual(cmds, ["(kickOff Left)", "(kickOff Right)"])
        half_time_start = 100.0 + 0.1 * 31
        self.assertGreaterEqual(m.monitor.sent[1][0], half_time_start + 3.0 - 1e-9)
        self.assertEqual(m.end, "game over")
        self.assertIn("half time", m.out.getvalue())

    def test_goals_are_told(self):
        m = run_play([(1, 0.0, "BeforeKickOff"), (1, 1.0, "PlayOn"), (1, 2.0, "Goal_Right", 0, 1),
                      (1, 3.0, "PlayOn", 0, 1), (1, 4.0, "Goal_Left", 1, 1), (1, 5.0, "PlayOn", 1, 1)],
                     ["--seconds", "5"])
        out = m.out.getvalue()
        self.assertIn("goal for R at 2.0 s: L 0 : 1 R", out)
        self.assertIn("goal for L at 4.0 s: L 1 : 1 R", out)
        self.assertEqual(out.count("goal for"), 2)
        self.assertEqual([t["goals"] for t in m.result()["teams"]], [1, 1])

    def test_lost_kick_off_is_sent_again(self):
        m = run_play([(1, 0.0, "BeforeKickOff")] * 25 + [(1, 1.0, "PlayOn"), (1, 5.0, "PlayOn")],
                     ["--seconds", "4"])
        self.assertEqual([c for _, c in m.monitor.sent], ["(kickOff Left)"] * 2)
        self.assertEqual(m.end, "--seconds 4")

    def test_silent_server_ends_the_match(self):
        clock = Clock()
        m = match.Match(match.parse_args([]), out=io.StringIO(), clock=clock)
        m.monitor = ScriptedMonitor([(1, 0.0, "BeforeKickOff")], clock)
        err, sys.stderr = sys.stderr, io.StringIO()
        try:
            with self.assertRaises(SystemExit) as cm:
                m.play()
            said = sys.stderr.getvalue()
        finally:
            sys.stderr = err
        self.assertEqual(cm.exception.code, 1)
        self.assertIn("sent nothing", said)

    def test_falls_per_player_and_minute_in_the_result_and_the_trace(self):
        clock = Clock()
        args = match.parse_args(["--left-team", "L", "--right-team", "R", "--players", "2", "--seconds", "90"])
        states = [(1, 0.0, "BeforeKickOff")] + [(1, 1.0 * i, "PlayOn") for i in range(1, 91)]
        with tempfile.TemporaryDirectory() as tmp:
            os.environ["BREVANE_LOGS"] = tmp
            m = match.Match(args, out=io.StringIO(), clock=clock)
            m.monitor = ScriptedMonitor(states, clock)
            # Player 2 of L lies from 30 s to 31 s and from 70 s to 71 s.
            m.monitor.robots = lambda: [robot("left", 1, -1.0),
                                        robot("left", 2, -2.0, *((0.1, 0.1) if int(m.monitor.state.time) in (30, 70)
                                                                else (UP, Z))),
                                        robot("right", 1, 1.0)]
            m.play()
            res = m.result()
            m.print_result(res)
            with gzip.open(res["trace"], "rt") as f:
                trace = [json.loads(line) for line in f]
        left = res["teams"][0]
        self.assertEqual(left["falls"], 2)
        self.assertEqual(left["falls_by_player"], {"1": 0, "2": 2})
        self.assertEqual(left["falls_by_minute"], [1, 1])
        self.assertAlmostEqual(left["falls_per_minute"], 2 / 1.5, places=2)
        self.assertAlmostEqual(left["falls_per_robot_minute"], 2 / 3.0, places=3)
        self.assertEqual([(f["time"], f["unum"]) for f in res["falls"]], [(30.0, 2), (70.0, 2)])
        out = m.out.getvalue()
        self.assertIn("falls of L by player: 1:0 2:2", out)
        self.assertIn("falls of L by minute of game time: 1 1", out)
        # The trace: its fields, then one record per game time from the kick-off.
        self.assertEqual(trace[0]["robot_fields"], match.Trace.FIELDS)
        self.assertEqual([r["t"] for r in trace[1:]], [0.0] + [float(i) for i in range(1, 91)])
        lying = [r["t"] for r in trace[1:] for row in r["robots"] if row[:2] == ["left", 2] and row[5] < 0.5]
        self.assertEqual(lying, [30.0, 70.0])

    def test_result_figures(self):
        m = run_play([(1, 0.0, "BeforeKickOff"), (1, 0.5, "PlayOn"), (1, 1.0, "PlayOn"),
                      (1, 1.5, "PlayOn")], ["--seconds", "1.5"])
        res = m.result()
        left = res["teams"][0]
        self.assertEqual((left["team"], left["program"], left["goals"], left["falls"]),
                         ("L", "brevane", 0, 0))
        self.assertAlmostEqual(left["opponent_half_player_seconds"], 1.5)
        self.assertEqual(res["result"], "L 0 : 0 R")


class ServerDiesTest(unittest.TestCase):
    """The server dies after the kick-off: the match fails, no figures cut
    short pass for its result, and the players that ended are told."""

    def test_no_result_and_the_players_statuses(self):
        clock = Clock()
        args = match.parse_args(["--left-team", "L", "--right-team", "R", "--players", "1"])
        with tempfile.TemporaryDirectory() as tmp, mock.patch.dict(os.environ, {"BREVANE_LOGS": tmp}):
            m = match.Match(args, out=io.StringIO(), clock=clock)
            m.monitor = ScriptedMonitor([(1, 0.0, "BeforeKickOff")] + [(1, 0.1 * i, "PlayOn") for i in range(1, 31)],
                                        clock)
            poll = m.monitor.poll

            def dying_poll(seconds):
                if not m.monitor.states:
                    # The players lose their connection and end, status 1.
                    for team in m.teams:
                        os.makedirs(team.log_dir, exist_ok=True)
                        with open(os.path.join(team.log_dir, "player-1.status"), "w") as f:
                            f.write("1\n")
                    raise EOFError()
                return poll(seconds)

            m.monitor.poll = dying_poll
            m.run = m.play
            err, sys.stderr = sys.stderr, io.StringIO()
            try:
                with mock.patch.object(match, "Match", return_value=m):
                    status = match.main(["--players", "1"])
                said = sys.stderr.getvalue()
            finally:
                sys.stderr = err
            self.assertEqual(status, 1)
            self.assertIn("the soccer server closed its monitor port", said)
            self.assertIn("no result", said)
            self.assertNotIn("result:", m.out.getvalue())
            self.assertFalse(os.path.exists(os.path.join(m.dir, "result.json")))
            for name in ("L", "R"):
                self.assertIn("player 1 of %s ended (exit status 1)" % name, said)


def run_main(m):
    """match.main with the match m (its run() steered by the test): the
    exit status and what it said on stderr; an exception fails the test."""
    err, sys.stderr = sys.stderr, io.StringIO()
    try:
        with mock.patch.object(match, "Match", return_value=m):
            status = match.main(["--players", "1"])
        return status, sys.stderr.getvalue()
    finally:
        sys.stderr = err


class MonitorErrorTest(unittest.TestCase):
    """Any error on the monitor connection, before the kick-off or during
    the match, ends the match in one line of match.sh and the documented
    status; after the kick-off the "no result" line follows."""

    def test_each_error_is_one_line(self):
        def failing(error):
            def fail(*_):
                raise error
            return fail

        reset = ConnectionResetError(104, "Connection reset by peer")
        cases = [
            # (what, when it comes: before or after the kick-off, the
            # monitor's method that fails, the error, words of the line)
            ("reset while the teams start", "before", "poll", reset, "Connection reset by peer"),
            ("reset during the match", "after", "poll", reset, "Connection reset by peer"),
            ("kick-off refused", "kick-off", "send", BrokenPipeError(32, "Broken pipe"), "Broken pipe"),
            ("nested without end", "after", "poll", sm.ProtocolError("expressions nested more than 200 levels deep"),
             "nested more than 200"),
        ]
        for what, when, method, error, words in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp, \
                    mock.patch.dict(os.environ, {"BREVANE_LOGS": tmp}):
                clock = Clock()
                args = match.parse_args(["--left-team", "L", "--right-team", "R", "--players", "1"])
                m = match.Match(args, out=io.StringIO(), clock=clock)
                m.monitor = ScriptedMonitor([(1, 0.0, "BeforeKickOff")] + [(1, 0.1 * i, "PlayOn") for i in range(1, 5)],
                                            clock)
                if when == "before":
                    m.run = lambda: m.poll(0.1)
                else:
                    m.run = m.play
                real = getattr(m.monitor, method)
                if when == "after":
                    def later(*a, real=real, fail=failing(error)):
                        return (fail if m.monitor.messages >= 3 else real)(*a)
                    setattr(m.monitor, method, later)
                else:
                    setattr(m.monitor, method, failing(error))
                status, said = run_main(m)
                self.assertEqual(status, 1, said)
                lines = said.splitlines()
                self.assertEqual(len([line for line in lines if words in line]), 1, said)
                self.assertTrue(all(line.startswith("match.sh: ") for line in lines), said)
                self.assertEqual("no result" in said, when == "after", said)
                self.assertNotIn("result:", m.out.getvalue())


class FailingFile(io.StringIO):
    """A file on a full disk: writes past the first `room` characters, or
    its close, fail with ENOSPC."""

    def __init__(self, room, at_close=False):
        super().__init__()
        self.room = room
        self.at_close = at_close

    def write(self, text):
        if self.tell() + len(text) > self.room:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        return super().write(text)

    def close(self):
        if self.at_close:
            self.at_close = False
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        super().close()


class TraceWriteTest(unittest.TestCase):
    """A trace that cannot be written (a full disk) is said in one line of
    match.sh naming the file and the error; the match plays on and its
    result is printed and written, exit status 0."""

    def test_the_match_plays_on_without_its_trace(self):
        cases = [("its first line", FailingFile(0)), ("a record", FailingFile(2000)),
                 ("its close", FailingFile(10 ** 9, at_close=True))]
        for what, trace_file in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp, \
                    mock.patch.dict(os.environ, {"BREVANE_LOGS": tmp}), \
                    mock.patch.object(match.gzip, "open", return_value=trace_file):
                clock = Clock()
                args = match.parse_args(["--left-team", "L", "--right-team", "R", "--players", "1",
                                         "--seconds", "3"])
                m = match.Match(args, out=io.StringIO(), clock=clock)
                m.monitor = ScriptedMonitor([(1, 0.0, "BeforeKickOff")] + [(1, 0.1 * i, "PlayOn") for i in range(1, 40)],
                                            clock)
                m.run = m.play
                status, said = run_main(m)
                self.assertEqual(status, 0, said)
                self.assertEqual(said.splitlines(), ["match.sh: the trace could not be written to %s: %s"
                                                     % (os.path.join(m.dir, match.TRACE_NAME),
                                                        os.strerror(errno.ENOSPC))], said)
                out = m.out.getvalue()
                self.assertIn("result: L 0 : 0 R  (ended by --seconds 3 at 3.0 s of game time)", out)
                with open(os.path.join(m.dir, "result.json")) as f:
                    self.assertEqual(json.load(f)["end"], "--seconds 3")


class QuietMonitor:
    """A monitor port with nothing to say while a team starts."""

    def poll(self, seconds):
        time.sleep(seconds)

    def close(self):
        pass


class StartTeamTest(unittest.TestCase):
    """start_team with the real start.sh and kill.sh, stand-in players and
    a stand-in server: what stop_all stops after a start failed."""

    # start.sh looks for players of a name on the whole machine: a name of
    # this process's own.
    TEAM = "L-%d" % os.getpid()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="brevane-match-")
        build = os.path.join(self.tmp, "build")
        fake_player.install(build)
        self.server = fake_server.FakeServer()
        env = mock.patch.dict(os.environ, {"BREVANE_LOGS": self.tmp, "BUILD_DIR": build,
                                           "FAKE_SERVER": self.server.host})
        env.start()
        self.addCleanup(env.stop)

    def tearDown(self):
        for path in os.listdir(self.tmp):
            if path.endswith(".pids"):
                run("kill.sh", path[:-5])
        self.server.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_left(self, players):
        """start_team and stop_all for the left team: the exit status and
        what the match said on stderr."""
        args = match.parse_args(["--left-team", self.TEAM, "--right-team", "R", "--players", str(players)])
        m = match.Match(args, out=io.StringIO())
        m.monitor = QuietMonitor()
        err, sys.stderr = sys.stderr, io.StringIO()
        try:
            with self.assertRaises(SystemExit) as cm:
                m.start_team(m.teams[0])
            self.before_stop = read_record(self.tmp, self.TEAM)
            m.stop_all()
            said = sys.stderr.getvalue()
        finally:
            sys.stderr = err
        return cm.exception.code, said

    def test_a_team_started_without_the_scripts_stop_hint(self):
        # The match stops its teams itself.
        args = match.parse_args(["--left-team", self.TEAM, "--right-team", "R", "--players", "1"])
        m = match.Match(args, out=io.StringIO())
        m.monitor = QuietMonitor()
        try:
            m.start_team(m.teams[0])
        finally:
            m.stop_all()
        out = m.out.getvalue()
        self.assertIn("started 1 player of %s (brevane)" % self.TEAM, out)
        self.assertNotIn("kill.sh", out)

    def test_a_team_running_already_is_left_running(self):
        r = run("start.sh", self.server.host, self.TEAM, env={"BREVANE_PLAYERS": "1"})
        self.assertEqual(r.returncode, 0, r.stderr)
        record = read_record(self.tmp, self.TEAM)
        status, said = self.start_left(1)
        self.assertEqual(status, 1)
        self.assertTrue(live(record[1][0]))
        self.assertEqual(read_record(self.tmp, self.TEAM), record)
        self.assertIn("match.sh: team {0} did not start: team {0} is already running (players: 1;"
                      .format(self.TEAM), said)

    def test_what_a_start_failing_half_way_started_is_stopped(self):
        with mock.patch.dict(os.environ, {"FAKE_ENDS": "2"}):
            status, said = self.start_left(2)
        self.assertEqual(status, 1)
        self.assertIn("player 2 of %s ended (exit status 1)" % self.TEAM, said)
        self.assertIn("match.sh: team {0} did not start: 1 of 2 players of {0} are running".format(self.TEAM), said)
        self.assertEqual(sorted(self.before_stop), [1, 2])
        self.assertFalse(live(self.before_stop[1][0]))
        self.assertFalse(os.path.exists(os.path.join(self.tmp, self.TEAM + ".pids")))


class StatusTest(unittest.TestCase):
    def test_signals_named(self):
        self.assertEqual(match.describe_status("0"), "0")
        self.assertEqual(match.describe_status("134"), "134, SIGABRT")
        self.assertEqual(match.describe_status("?"), "?")


if __name__ == "__main__":
    unittest.main()
