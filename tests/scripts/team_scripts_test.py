"""start.sh and kill.sh against a stand-in server, and the refusals of
start.sh, kill.sh and match.sh, without the real soccer server."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fake_player  # noqa: E402
import fake_server  # noqa: E402
from script_runs import ROOT, live, own_netns, read_record, run, team_players, wait_for_status, write_record  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "scripts"))
import simserver  # noqa: E402


# start.sh looks for running players of a name on the whole machine: names
# of this process's own.
TEAM_A = "TeamA-%d" % os.getpid()
TEAM_B = "TeamB-%d" % os.getpid()


class TeamScriptsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="brevane-team-")
        self.env = {"BREVANE_LOGS": self.tmp, "BREVANE_START_GAP": "0.05"}
        self.sleepers = []

    def tearDown(self):
        # Whatever a failed test left running of its own.
        for path in os.listdir(self.tmp):
            if path.endswith(".pids"):
                run("kill.sh", path[:-5], env=self.env)
        for p in self.sleepers:
            p.kill()
            p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_start_refuse_a_second_start_kill(self):
        server = fake_server.FakeServer()
        try:
            env = dict(self.env, BREVANE_PLAYERS="2")
            r = run("start.sh", server.host, TEAM_A, env=env)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertIn("started 2 players of " + TEAM_A, r.stdout)
            record = read_record(self.tmp, TEAM_A)
            self.assertEqual(sorted(record), [1, 2])
            for n, (pid, log) in record.items():
                with open("/proc/%d/cmdline" % pid) as f:
                    argv = f.read().split("\0")
                self.assertTrue(argv[0].endswith("/brevane"), argv)
                self.assertIn("--team=" + TEAM_A, argv)
                self.assertIn("--num=%d" % n, argv)
                self.assertIn("--host=" + server.host, argv)
                # start.sh returned once the program said the server placed it.
                with open(log) as f:
                    self.assertIn("placed by the server as player %d of %s (left)\n" % (n, TEAM_A), f.read())
            # start.sh returns once both are connected; each sends its init
            # after the server's first answer (later under the sanitizers).
            deadline = time.monotonic() + 10.0
            while time.monotonic() < deadline:
                with server.lock:
                    if len(server.inits) >= 2:
                        break
                time.sleep(0.05)
            with server.lock:
                self.assertEqual(sorted(server.inits),
                                 ["(init (unum 1)(teamname %s))" % TEAM_A, "(init (unum 2)(teamname %s))" % TEAM_A])

            with open(os.path.join(self.tmp, TEAM_A + ".pids")) as f:
                before = f.read()
            r = run("start.sh", server.host, TEAM_A, env=env)
            self.assertEqual(r.returncode, 1)
            self.assertIn("already running", r.stderr)
            with open(os.path.join(self.tmp, TEAM_A + ".pids")) as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(server.connections, 2)

            r = run("kill.sh", TEAM_A, env=self.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("stopped 2 players of " + TEAM_A, r.stdout)
            for n, (pid, log) in record.items():
                self.assertFalse(live(pid))
                # SIGINT: the player ends after its cycle, with status 0.
                self.assertEqual(wait_for_status(log), "0")
            self.assertFalse(os.path.exists(os.path.join(self.tmp, TEAM_A + ".pids")))

            r = run("kill.sh", TEAM_A, env=self.env)
            self.assertEqual(r.returncode, 1)
            self.assertIn("not running", r.stderr)
        finally:
            server.close()

    def test_no_server_reachable(self):
        host = fake_server.unused_loopback()
        r = run("start.sh", host, TEAM_B, env=dict(self.env, BREVANE_PLAYERS="3"))
        self.assertEqual(r.returncode, 1)
        lines = [line for line in r.stderr.splitlines() if line.startswith("player ")]
        self.assertEqual(len(lines), 3, r.stderr)
        for n, line in enumerate(lines, 1):
            self.assertIn("player %d of %s ended (exit status 1)" % (n, TEAM_B), line)
            self.assertIn("connection failed", line)
            self.assertIn("player-%d.log" % n, line)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, TEAM_B + ".pids")))
        self.assertEqual(run("kill.sh", TEAM_B, env=self.env).returncode, 1)

    def test_recorded_id_now_of_another_program_is_left_alone(self):
        sleeper = subprocess.Popen(["sleep", "60"])
        self.sleepers.append(sleeper)
        write_record(self.tmp, "TeamC", {1: (sleeper.pid, "%s/player-1.log" % self.tmp)})
        r = run("kill.sh", "TeamC", env=self.env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("not running", r.stderr)
        time.sleep(0.05)
        self.assertIsNone(sleeper.poll())

    def test_a_player_whose_command_line_goes_on_is_stopped(self):
        # A player's arguments read through a pipe to `grep -q`: the match
        # came before the writer was done, and under pipefail its SIGPIPE
        # made a running player pass for an ended one. Many arguments after
        # the player's own make that race sure to be lost.
        script = 'trap "kill $!; exit 0" INT; sleep 60 & wait'
        player = subprocess.Popen(["bash", "-c", 'exec -a "$0" bash -c "$@"', os.path.join(self.tmp, "brevane"),
                                   script, "x", "--team=TeamC", "--num=3"] + ["--pad"] * 20000)
        self.sleepers.append(player)
        # Shown as a player once the outer bash has run its exec.
        shown = os.path.join(self.tmp, "brevane").encode() + b"\0"
        for _ in range(500):
            with open("/proc/%d/cmdline" % player.pid, "rb") as f:
                if f.read().startswith(shown):
                    break
            time.sleep(0.01)
        log = "%s/player-3.log" % self.tmp
        write_record(self.tmp, "TeamC", {3: (player.pid, log)})
        r = run("kill.sh", "TeamC", env=self.env)
        self.assertEqual((r.returncode, r.stdout.strip()), (0, "stopped 1 players of TeamC"), r.stderr)
        self.assertEqual(player.wait(5), 0)

    def test_bad_arguments(self):
        host = fake_server.unused_loopback()
        cases = [
            (("start.sh", host, "a/b"), {}),
            (("start.sh", host, "x y"), {}),
            (("start.sh", host, "T", "extra"), {}),
            (("start.sh", host, "T"), {"BREVANE_PLAYERS": "12"}),
            (("start.sh", host, "T"), {"BREVANE_PLAYERS": "0"}),
            (("start.sh", host, "T"), {"BREVANE_PROGRAM": "brevane-run"}),
            (("kill.sh", "T", "U"), {}),
            (("kill.sh", ".."), {}),
            # The programs would refuse it after start.sh had launched them.
            (("start.sh", host, "T" * 65), {}),
            # Read as an option by kill.sh: a team that could not be stopped.
            (("start.sh", host, "-h"), {}),
            (("start.sh", host, "--help"), {}),
            (("start.sh", host, "-T"), {}),
            (("kill.sh", "-T"), {}),
        ]
        for args, extra in cases:
            r = run(*args, env=dict(self.env, **extra))
            self.assertEqual(r.returncode, 2, (args, extra, r.stderr))
            self.assertTrue(r.stderr.strip(), args)
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_log_folder_that_cannot_be_used_is_said_in_one_line(self):
        a_file = os.path.join(self.tmp, "a-file")
        with open(a_file, "w"):
            pass
        if os.geteuid() == 0:
            unwritable = "/proc"   # root writes in any folder of a writable file system
        else:
            unwritable = os.path.join(self.tmp, "read-only")
            os.makedirs(unwritable, 0o555)
        host = fake_server.unused_loopback()
        for logs in (a_file, os.path.join(a_file, "logs"), unwritable):
            for script, args, status in (("start.sh", (host, TEAM_B), 1), ("match.sh", ("--players", "1"), 2)):
                r = run(script, *args, env={"BREVANE_LOGS": logs})
                case = (script, logs, r.stdout + r.stderr)
                self.assertEqual(r.returncode, status, case)
                self.assertEqual(len(r.stderr.splitlines()), 1, case)
                self.assertTrue(r.stderr.startswith(script + ": "), case)
                self.assertIn(logs, r.stderr, case)
            r = run("start.sh", host, TEAM_B, env={"BREVANE_LOGS": self.tmp, "BREVANE_LOG_DIR": logs})
            self.assertEqual((r.returncode, len(r.stderr.splitlines())), (1, 1), (logs, r.stderr))
            self.assertTrue(r.stderr.startswith("start.sh: "), (logs, r.stderr))

    def test_a_full_disk_is_said_in_one_line(self):
        # BREVANE_LOGS, or only BREVANE_LOG_DIR, on a small file system
        # that is full: one line of start.sh naming the error, status 1.
        mount = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
        full = os.path.join(self.tmp, "full")
        os.makedirs(full)
        script = ('mount -t tmpfs -o size=64k tmpfs "$1" || exit 99\n'
                  'dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null\n'
                  'BREVANE_LOGS=$2 BREVANE_LOG_DIR=$3 "$0" "$4" "$5"')
        host = fake_server.unused_loopback()
        cases = [("BREVANE_LOGS", full, ""), ("BREVANE_LOG_DIR", self.tmp, os.path.join(full, "team"))]
        for what, logs, log_dir in cases:
            with self.subTest(what):
                r = subprocess.run(mount + ["bash", "-c", script, os.path.join(ROOT, "scripts", "start.sh"), full,
                                            logs, log_dir, host, TEAM_B],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
                if r.returncode == 99:
                    self.skipTest("no small file system can be made here: " + r.stderr.strip())
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
                self.assertRegex(r.stderr, r"^start\.sh: .*No space left on device")


class StandInTeamTest(unittest.TestCase):
    """start.sh and kill.sh with stand-in players (fake_player.py) against
    the stand-in server: two starts at once, signals during a start,
    damaged records and players the server does not place. Team names
    carry this process's id: start.sh looks for running players of a name
    on the whole machine."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="brevane-standin-")
        self.logs = os.path.join(self.tmp, "logs")
        build = os.path.join(self.tmp, "build")
        fake_player.install(build)
        self.server = fake_server.FakeServer()
        self.env = {"BREVANE_LOGS": self.logs, "BUILD_DIR": build, "FAKE_PLACE_WAIT": "1",
                    "BREVANE_START_GAP": "0.05", "BREVANE_PLACE_WAIT": "3"}
        self.teams = set()

    def tearDown(self):
        for team in self.teams:
            for pid in team_players(team):
                try:
                    os.kill(pid, 9)
                except ProcessLookupError:
                    pass
        self.server.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def team(self, name):
        """A team name of this test, with a fresh server: a server places
        only two teams."""
        self.server.close()
        self.server = fake_server.FakeServer()
        name = "%s-%d" % (name, os.getpid())
        self.teams.add(name)
        return name

    def record_path(self, team):
        return os.path.join(self.logs, team + ".pids")

    def start(self, team, players=3, **extra):
        return run("start.sh", self.server.host, team, new_session=True,
                   env=dict(self.env, BREVANE_PLAYERS=str(players), **extra))

    def assert_stopped_all(self, team, count):
        r = run("kill.sh", team, env=self.env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("stopped %d players of %s" % (count, team), r.stdout)
        self.assertEqual(team_players(team), {})

    def test_two_starts_at_once_one_is_refused(self):
        for round_ in range(2):
            team = self.team("Twice%d" % round_)
            env = dict(os.environ, **self.env, BREVANE_PLAYERS="2")
            procs = [subprocess.Popen([os.path.join(ROOT, "scripts", "start.sh"), self.server.host, team],
                                      env=env, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      text=True) for _ in range(2)]
            outs = [p.communicate(timeout=60) + (p.returncode,) for p in procs]
            self.assertEqual(sorted(status for _, _, status in outs), [0, 1], outs)
            started = next(o for o in outs if o[2] == 0)
            refused = next(o for o in outs if o[2] == 1)
            self.assertIn("started 2 players of " + team, started[0])
            self.assertIn("start.sh: team %s is already" % team, refused[1])
            self.assertEqual(sorted(read_record(self.logs, team)), [1, 2])
            self.assertEqual(sorted(team_players(team).values()), [1, 2])
            self.assert_stopped_all(team, 2)

    def test_a_kill_during_a_start_waits_for_it(self):
        # kill.sh once the first players run, or while start.sh still builds
        # the missing program, before it has written any record.
        # Either way start.sh has a second or more to go (the gaps between
        # its players, the build), kill.sh's own start under load.
        bin_dir = os.path.join(self.tmp, "bin")
        fake_player.install_slow_build(bin_dir, 1.5)
        for when in ("running", "building"):
            team = self.team("Killed" + when)
            env = dict(os.environ, **dict(self.env, BREVANE_PLAYERS="3", BREVANE_START_GAP="0.5"))
            if when == "building":
                build = os.path.join(self.tmp, "build-" + team)
                os.makedirs(build)
                open(os.path.join(build, "CMakeCache.txt"), "w").close()
                env.update(BUILD_DIR=build, PATH=bin_dir + os.pathsep + env["PATH"])
                ready = lambda: os.path.exists(os.path.join(build, "building"))  # noqa: E731
            else:
                ready = lambda: team_players(team)  # noqa: E731
            start = subprocess.Popen([os.path.join(ROOT, "scripts", "start.sh"), self.server.host, team],
                                     env=env, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
            deadline = time.monotonic() + 10
            while not ready() and time.monotonic() < deadline:
                time.sleep(0.02)
            r = run("kill.sh", team, env=self.env)
            out, err = start.communicate(timeout=60)
            case = (when, r.stdout, r.stderr, err)
            self.assertEqual(start.returncode, 0, case)
            self.assertIn("kill.sh: team %s is being started by start.sh (pid %d); waiting"
                          % (team, start.pid), r.stderr)
            self.assertEqual(r.returncode, 0, case)
            self.assertIn("stopped 3 players of " + team, r.stdout)
            self.assertEqual(team_players(team), {}, case)
            self.assertFalse(os.path.exists(self.record_path(team)))

    def test_a_start_during_a_kill_names_it(self):
        team = self.team("Stopping")
        self.assertEqual(self.start(team, players=1, FAKE_SLOW_STOP="1.5").returncode, 0)
        kill = subprocess.Popen([os.path.join(ROOT, "scripts", "kill.sh"), team], env=dict(os.environ, **self.env),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        lock = os.path.join(self.logs, team + ".lock")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(lock) as f:
                if f.read().startswith("kill.sh"):
                    break
            time.sleep(0.02)
        r = self.start(team, players=1)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("start.sh: team %s is already being stopped by kill.sh (pid %d)" % (team, kill.pid),
                      r.stderr)
        out, err = kill.communicate(timeout=30)
        self.assertEqual(kill.returncode, 0, err)
        self.assertEqual(team_players(team), {})

    def test_a_log_folder_is_one_teams(self):
        # A second team's start there would empty the first one's logs.
        first, second = self.team("Folder1"), self.team("Folder2")
        shared = dict(BREVANE_LOG_DIR=os.path.join(self.tmp, "shared"))
        self.assertEqual(self.start(first, players=1, **shared).returncode, 0)
        log = os.path.join(shared["BREVANE_LOG_DIR"], "player-1.log")
        with open(log) as f:
            before = f.read()
        connections = self.server.connections
        r = self.start(second, players=1, **shared)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
        self.assertIn("holds the player files of team " + first, r.stderr)
        self.assertEqual(self.server.connections, connections)
        self.assertEqual(team_players(second), {})
        with open(log) as f:
            self.assertTrue(f.read().startswith(before))
        # The folder stays the first team's: its next start may use it.
        self.assert_stopped_all(first, 1)
        self.assertEqual(self.start(first, players=1, **shared).returncode, 0)
        self.assert_stopped_all(first, 1)

    def test_a_default_log_folder_is_a_new_one(self):
        # Folders of the team's name for this second and the next ones
        # (another start's, of this namespace or another): the start takes
        # a folder of its own next to them.
        team = self.team("Fresh")
        now = time.time()
        taken = [os.path.join(self.logs, team + time.strftime("-%Y%m%d-%H%M%S", time.localtime(now + i)))
                 for i in range(4)]
        for folder in taken:
            os.makedirs(folder)
            for name, text in (("team", team + "\n"), ("player-1.log", "its log\n")):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
        r = self.start(team, players=1)
        self.assertEqual(r.returncode, 0, r.stderr)
        used = r.stdout.split("logs in ")[1].split(";")[0]
        self.assertIn(used, [folder + "-2" for folder in taken])
        for folder in taken:
            self.assertEqual(sorted(os.listdir(folder)), ["player-1.log", "team"])
            with open(os.path.join(folder, "player-1.log")) as f:
                self.assertEqual(f.read(), "its log\n")
        self.assert_stopped_all(team, 1)

    def test_a_server_that_sends_nothing_is_named(self):
        team = self.team("Unheard")
        self.server.close()
        self.server = fake_server.SilentServer()
        r = self.start(team, players=1, FAKE_QUIET_WAIT="0.5")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("player 1 of %s is connected but not placed after 3 s: no message from the server for 0.5 s"
                      % team, r.stderr)
        self.assertNotIn("a third team", r.stderr)
        self.assert_stopped_all(team, 1)

    def test_a_signal_at_each_point_of_the_start(self):
        # The player that signals start.sh: as it starts (between its launch
        # and its record), once connected, once placed. CTRL-C: SIGINT to
        # the whole process group, as from a terminal, which also cuts short
        # what start.sh runs; INT and TERM: to start.sh alone.
        points = [("CTRL-C", "start", 1), ("CTRL-C", "start", 2), ("CTRL-C", "start", 3),
                  ("CTRL-C", "connected", 3), ("CTRL-C", "placed", 3),
                  ("INT", "start", 2), ("TERM", "start", 2), ("TERM", "placed", 3)]
        for sig, when, n in points:
            team = self.team("Sig%s%s%d" % (sig.replace("-", ""), when, n))
            r = self.start(team, FAKE_SIGNAL="%s:%d:%s" % (sig, n, when))
            case = (sig, when, n, r.stderr)
            self.assertEqual(r.returncode, 130, case)
            self.assertIn("interrupted; stop the players started so far with scripts/kill.sh " + team,
                          r.stderr)
            running = team_players(team)
            self.assertEqual(sorted(running.values()), list(range(1, n + 1)), case)
            self.assertEqual(sorted(read_record(self.logs, team)), list(range(1, n + 1)), case)
            self.assert_stopped_all(team, n)

    # A record that lost its end or had a byte changed: every player of the
    # team is still found and stopped, and none started twice.
    DAMAGES = {
        "cut to half": lambda text: text[:len(text) // 2],
        "cut after its first line": lambda text: text[:text.index("\n") + 1],
        "a number changed": lambda text: text.replace(" ", " 9", 1),
        "garbled": lambda text: text[:10] + "\x00\xff#@!" + text[15:],
        "empty": lambda text: "",
    }

    def test_a_damaged_record_loses_no_player(self):
        for what, damage in self.DAMAGES.items():
            team = self.team("Dmg" + what.split()[0])
            r = self.start(team)
            self.assertEqual(r.returncode, 0, r.stderr)
            path = self.record_path(team)
            with open(path, encoding="latin-1") as f:
                text = f.read()
            with open(path, "w", encoding="latin-1") as f:
                f.write(damage(text))
            connections = self.server.connections
            r = self.start(team)
            self.assertEqual(r.returncode, 1, (what, r.stdout, r.stderr))
            self.assertIn("damaged", r.stderr, what)
            self.assertEqual(self.server.connections, connections, what)
            self.assertEqual(sorted(team_players(team).values()), [1, 2, 3], what)

            r = run("kill.sh", team, env=self.env)
            self.assertEqual(r.returncode, 0, (what, r.stdout, r.stderr))
            self.assertIn("damaged", r.stderr, what)
            self.assertIn("stopped 3 players of " + team, r.stdout, what)
            self.assertEqual(team_players(team), {}, what)
            self.assertTrue(os.path.exists(path), what)   # not read whole: kept
            r = run("kill.sh", team, env=self.env)
            self.assertEqual(r.returncode, 1, what)
            self.assertIn("no player of team %s runs" % team, r.stderr, what)
            # With none of its players running, a new start replaces it.
            r = self.start(team, players=1)
            self.assertEqual(r.returncode, 0, (what, r.stderr))
            self.assertIn("damaged", r.stderr, what)
            self.assert_stopped_all(team, 1)

    def test_players_of_the_name_running_elsewhere(self):
        team = self.team("Twin")
        self.assertEqual(self.start(team, players=1).returncode, 0)
        other = dict(self.env, BREVANE_LOGS=os.path.join(self.tmp, "other"))
        connections = self.server.connections
        r = run("start.sh", self.server.host, team, env=dict(other, BREVANE_PLAYERS="1"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("players of team %s run that its record" % team, r.stderr)
        self.assertEqual(self.server.connections, connections)
        r = run("kill.sh", team, env=other)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(len(team_players(team)), 1)
        self.assert_stopped_all(team, 1)

    def test_players_of_the_name_in_another_network_namespace(self):
        # There the name plays against a server of its own: no bar to a
        # start here, and no player for kill.sh here to stop.
        team = self.team("Apart")
        probe = subprocess.run(["unshare", "-n", "true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no network namespace can be made here: " + probe.stderr.decode().strip())
        apart = subprocess.Popen(
            ["unshare", "-n", "bash", "-c", 'exec -a "$0" python3 -c "import time; time.sleep(60)" "$@"',
             os.path.join(self.tmp, "elsewhere", "brevane"), "--team=" + team, "--num=1"])
        try:
            deadline = time.time() + 10
            while not team_players(team) and time.time() < deadline:
                time.sleep(0.05)
            self.assertEqual(list(team_players(team)), [apart.pid])
            r = run("kill.sh", team, env=self.env)
            self.assertEqual(r.returncode, 1)
            self.assertIn("is not running (no record", r.stderr)
            self.assertIn("players of %s run in another one (pids: %d)" % (team, apart.pid), r.stderr)
            r = self.start(team, players=1)
            self.assertEqual(r.returncode, 0, r.stderr)
            r = run("kill.sh", team, env=self.env)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertIn("stopped 1 players of %s" % team, r.stdout)
            self.assertEqual(list(team_players(team)), [apart.pid])
        finally:
            apart.kill()
            apart.wait()

    def test_a_team_started_in_another_network_namespace(self):
        # Started there first, with a server of its own, and stopped there:
        # a kill.sh here stops nothing of it and leaves its record, and a
        # start here is not refused for it but recorded apart.
        netns, why = own_netns()
        if netns is None:
            self.skipTest(why)
        team = self.team("Apart2")
        there = os.path.join(self.tmp, "there")
        script = ('"$1/bin/rcssserver3d" >/dev/null &\n'
                  'until (exec 3<>/dev/tcp/127.0.0.1/3200) 2>/dev/null; do sleep 0.05; done\n'
                  'scripts/start.sh 127.0.0.1 "$2" >"$3.start" 2>&1; echo $? >"$3.started"\n'
                  'while [ ! -e "$3.go" ]; do sleep 0.05; done\n'
                  'scripts/kill.sh "$2" >"$3.kill" 2>&1; echo $? >"$3.killed"\n'
                  'kill %1')
        apart = subprocess.Popen(netns + ["bash", "-c", script, "there",
                                          fake_server.install_sim(os.path.join(self.tmp, "sim")), team, there],
                                 env=dict(os.environ, **self.env, BREVANE_PLAYERS="1"), cwd=ROOT)

        def said(what, timeout=30):
            deadline = time.monotonic() + timeout
            while not os.path.exists(there + what) and time.monotonic() < deadline:
                time.sleep(0.05)
            with open(there + what) as f:
                return f.read().strip()

        def records():
            out = {}
            for name in os.listdir(self.logs):
                if name.startswith(team) and name.endswith(".pids"):
                    with open(os.path.join(self.logs, name)) as f:
                        out[name] = f.read()
            return out

        try:
            self.assertEqual(said(".started"), "0", said(".start"))
            [pid] = team_players(team)
            theirs = records()
            self.assertEqual(list(theirs), [team + ".pids"])
            r = run("kill.sh", team, env=self.env)
            self.assertEqual((r.returncode, len(r.stderr.splitlines())), (1, 1), r.stdout + r.stderr)
            self.assertIn("kill.sh: team %s runs in another network namespace (players: 1 of the record %s)"
                          % (team, self.record_path(team)), r.stderr)
            self.assertEqual(list(team_players(team)), [pid])
            self.assertEqual(records(), theirs)
            r = self.start(team, players=1)
            self.assertEqual(r.returncode, 0, r.stderr)
            [ours] = set(records()) - set(theirs)
            self.assertRegex(ours, r"^%s@net-\d+\.pids$" % team)
            r = run("kill.sh", team, env=self.env)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertIn("stopped 1 players of " + team, r.stdout)
            self.assertEqual(list(team_players(team)), [pid])
            self.assertEqual(records(), theirs)
            open(there + ".go", "w").close()
            self.assertEqual(said(".killed"), "0", said(".kill"))
            self.assertIn("stopped 1 players of " + team, said(".kill"))
            self.assertEqual(team_players(team), {})
            self.assertEqual(records(), {})
        finally:
            open(there + ".go", "w").close()
            try:
                apart.wait(timeout=30)
            except subprocess.TimeoutExpired:
                apart.kill()
                apart.wait()

    def test_players_the_server_does_not_place(self):
        third, second, first = self.team("Three"), self.team("Two"), self.team("One")
        for team in (first, second):
            r = self.start(team, players=2)
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(p[:3] for p in self.server.placed),
                         sorted([(first, 1, "left"), (first, 2, "left"), (second, 1, "right"),
                                 (second, 2, "right")]))
        # A third team: connected, never placed; its players say so.
        r = self.start(third, players=2)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertNotIn("started", r.stdout)
        for n in (1, 2):
            self.assertIn("player %d of %s is connected but the server did not place it" % (n, third), r.stderr)
        self.assertIn("(a third team, or a number already taken)", r.stderr)
        self.assertIn("2 of 2 players of %s are running, 2 not placed by the server" % third, r.stderr)
        self.assertEqual(sorted(read_record(self.logs, third)), [1, 2])
        self.assert_stopped_all(third, 2)
        # One that never says: reported once the wait for its word is over.
        r = self.start(third, players=1, FAKE_SAYS_NOTHING="1")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("player 1 of %s is connected but its log says nothing of a place" % third, r.stderr)
        self.assert_stopped_all(third, 1)
        for team in (first, second):
            self.assert_stopped_all(team, 2)


class MatchWithoutServerTest(unittest.TestCase):
    def test_says_what_it_looked_for(self):
        if simserver.listening("127.0.0.1", simserver.AGENT_PORT):
            self.skipTest("a server listens on 127.0.0.1:3100; match.sh would use it")
        path = "/usr/bin:/bin"
        if shutil.which("rcssserver3d", path=path):
            self.skipTest("rcssserver3d is on " + path)
        with tempfile.TemporaryDirectory() as tmp:
            r = run("match.sh", "--players", "1", env={
                "BREVANE_LOGS": tmp, "RCSSSERVER3D": "/nonexistent/sim", "PATH": path, "HOME": tmp})
            self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
            self.assertIn("/nonexistent/sim/bin/rcssserver3d", r.stderr)
            self.assertIn("PATH", r.stderr)
            self.assertIn(os.path.join(tmp, ".cache/rcssserver3d/install/bin/rcssserver3d"), r.stderr)
            self.assertFalse(any(n.endswith(".pids") for n in os.listdir(tmp)))
            # A match refused before anything started leaves no folder.
            self.assertFalse([n for n in os.listdir(tmp) if n.startswith("match-")])
            # How a newcomer gets a server: the package, the source build
            # into the folder where it is found, and where the README says more.
            for text in ("install rcssserver3d", "SimSpark", "spark, then rcssserver3d",
                         "with DIR=~/.cache/rcssserver3d/install it is found as it is",
                         "set RCSSSERVER3D=DIR, the folder that holds bin/rcssserver3d",
                         '"A soccer server" in README.md'):
                self.assertIn(text, r.stderr)
            # The build script beside this repository, only where it is.
            nearby = os.path.join(os.path.dirname(ROOT), "shared", "sim", "build-server.sh")
            self.assertEqual("build-server.sh" in r.stderr, os.path.exists(nearby), r.stderr)


if __name__ == "__main__":
    unittest.main()
