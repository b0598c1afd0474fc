"""match.sh from start to end against a stand-in soccer server and stand-in
players, each run in a network namespace of its own (its port 3100 is
free there): a closed terminal or output, two matches at once, and what a
refused match leaves in the logs folder."""
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fake_player  # noqa: E402
import fake_server  # noqa: E402
from script_runs import ROOT, own_netns, run, team_players  # noqa: E402

MATCH = os.path.join(ROOT, "scripts", "match.sh")


def processes_of(path):
    """Process ids whose command line names something under path."""
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                if path.encode() in f.read():
                    out.append(int(name))
        except OSError:
            pass
    return out


def controlling_tty():
    # After the new session: the terminal on standard input becomes its
    # controlling terminal, whose hang-up reaches the session's leader.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class StandInMatchTest(unittest.TestCase):
    def setUp(self):
        self.netns, why = own_netns()
        if self.netns is None:
            self.skipTest(why)
        self.tmp = tempfile.mkdtemp(prefix="brevane-matchrun-")
        self.logs = os.path.join(self.tmp, "logs")
        build = os.path.join(self.tmp, "build")
        for program in ("brevane", "brevane-b"):
            fake_player.install(build, program)
        self.env = dict(os.environ, BREVANE_LOGS=self.logs, BUILD_DIR=build,
                        RCSSSERVER3D=fake_server.install_sim(os.path.join(self.tmp, "sim")),
                        BREVANE_START_GAP="0.05", BREVANE_PLACE_WAIT="3", FAKE_PLACE_WAIT="1")
        self.env.pop("FAKE_SERVER", None)
        self.env.pop("FAKE_ENDS", None)

    def tearDown(self):
        for pid in processes_of(self.tmp):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.tmp, ignore_errors=True)

    def teams(self, tag="A"):
        return ["--left-team", "%s%d" % (tag, os.getpid()), "--right-team", "%s%d-b" % (tag, os.getpid())]

    def match(self, *args, **popen):
        """match.sh with one player a side in a namespace of its own."""
        return subprocess.Popen(self.netns + [MATCH, "--players", "1", *args], env=self.env, cwd=ROOT, **popen)

    def in_netns(self, script, *args, **env):
        """bash script (from the source root) in a namespace of its own."""
        return subprocess.run(self.netns + ["bash", "-c", script, "in-netns", *args], env=dict(self.env, **env),
                              cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)

    def folders(self):
        """The match folders in the logs folder."""
        if not os.path.isdir(self.logs):
            return []
        return sorted(os.path.join(self.logs, n) for n in os.listdir(self.logs) if n.startswith("match-"))

    def result(self, folder):
        with open(os.path.join(folder, "result.json")) as f:
            return json.load(f)

    def assert_nothing_left(self):
        deadline = time.monotonic() + 10
        while processes_of(self.tmp) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(processes_of(self.tmp), [], "still running")

    def stderr_file(self, name="stderr"):
        return open(os.path.join(self.tmp, name), "w+")

    def read(self, f):
        f.seek(0)
        return f.read()

    def test_a_closed_terminal_or_output_keeps_the_result(self):
        # How each run loses its output, and the end it then has: a
        # terminal that closes hangs the match up (Ctrl-C's end, with its
        # result) and takes no more output, on standard error as well where
        # that is the terminal; a pipe whose reader has gone takes no more
        # and stops nothing, alone or with a Ctrl-C.
        cases = [("terminal closed", "interrupted", 130), ("terminal closed, errors too", "interrupted", 130),
                 ("reader gone", "--seconds 4", 0), ("reader gone, Ctrl-C", "interrupted", 130)]
        for how, end, status in cases:
            with self.subTest(how), self.stderr_file(how) as err:
                seconds = "600" if end == "interrupted" else "4"
                if how.startswith("terminal"):
                    master, slave = os.openpty()
                    p = self.match("--seconds", seconds, *self.teams(), stdin=slave, stdout=slave,
                                   stderr=slave if "errors" in how else err, start_new_session=True,
                                   preexec_fn=controlling_tty)
                    os.close(slave)
                    seen = b""
                    deadline = time.monotonic() + 30
                    while b"kick-off:" not in seen and time.monotonic() < deadline:
                        if select.select([master], [], [], 0.5)[0]:
                            try:
                                seen += os.read(master, 4096)
                            except OSError:
                                break
                    self.assertIn(b"kick-off:", seen)
                    time.sleep(0.6)   # the progress line is on the terminal
                    os.close(master)
                else:
                    p = self.match("--seconds", seconds, *self.teams(), stdout=subprocess.PIPE, stderr=err)
                    lines = [p.stdout.readline() for _ in range(2)]
                    self.assertTrue(lines[1], lines)
                    if "Ctrl-C" in how:
                        for line in p.stdout:
                            if line.startswith(b"kick-off:"):
                                break
                    p.stdout.close()
                    if "Ctrl-C" in how:
                        time.sleep(0.5)
                        p.send_signal(signal.SIGINT)
                self.assertEqual(p.wait(timeout=60), status, self.read(err))
                self.assertNotIn("Traceback", self.read(err))
                self.assertNotIn("Exception ignored", self.read(err))
                [folder] = self.folders()
                self.assertEqual(self.result(folder)["end"], end)
                self.assert_nothing_left()
                shutil.rmtree(folder)

    def test_two_matches_at_once_in_one_namespace(self):
        # The second is refused in one line; the first plays to its result.
        script = ('"$0" --players 1 --seconds 3 $1 >"$3/out1" 2>"$3/err1" & p1=$!\n'
                  '"$0" --players 1 --seconds 3 $2 >"$3/out2" 2>"$3/err2" & p2=$!\n'
                  'wait $p1; echo $? >"$3/status1"; wait $p2; echo $? >"$3/status2"')
        r = subprocess.run(self.netns + ["bash", "-c", script, MATCH, " ".join(self.teams("A")),
                                         " ".join(self.teams("C")), self.tmp],
                           env=self.env, cwd=ROOT, timeout=120)
        self.assertEqual(r.returncode, 0)
        runs = []
        for n in (1, 2):
            with open(os.path.join(self.tmp, "status%d" % n)) as f, \
                    open(os.path.join(self.tmp, "out%d" % n)) as out, open(os.path.join(self.tmp, "err%d" % n)) as err:
                runs.append((int(f.read()), out.read(), err.read()))
        self.assertEqual(sorted(status for status, _, _ in runs), [0, 1], runs)
        played = runs.index(next(run for run in runs if run[0] == 0))
        _, out, err = runs[1 - played]
        self.assertEqual(out, "")
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertRegex(err, r"^match\.sh: another match runs in this network namespace \(pid \d+, logs in ")
        [folder] = self.folders()
        res = self.result(folder)
        self.assertEqual(res["end"], "--seconds 3")
        winner = self.teams("AC"[played])
        self.assertEqual([t["team"] for t in res["teams"]], [winner[1], winner[3]])
        self.assertEqual(sorted(os.listdir(folder)), sorted(["left-" + winner[1], "right-" + winner[3], "server",
                                                             "result.json", "trace.jsonl.gz"]))
        self.assert_nothing_left()

    def test_two_matches_at_once_in_two_namespaces(self):
        # Each with a server of its own: both play, each in a folder of its own.
        outs = [self.stderr_file("err%d" % n) for n in (1, 2)]
        procs = [self.match("--seconds", "3", *self.teams(tag), stdout=subprocess.DEVNULL, stderr=err)
                 for tag, err in zip("AC", outs)]
        statuses = [p.wait(timeout=60) for p in procs]
        self.assertEqual(statuses, [0, 0], [self.read(err) for err in outs])
        for err in outs:
            err.close()
        folders = self.folders()
        self.assertEqual(len(folders), 2, folders)
        names = []
        for folder in folders:
            res = self.result(folder)
            self.assertEqual(res["logs"], folder)
            names.append(res["teams"][0]["team"])
            self.assertEqual(sorted(os.listdir(folder)),
                             sorted(["left-" + res["teams"][0]["team"], "right-" + res["teams"][1]["team"],
                                     "server", "result.json", "trace.jsonl.gz"]))
            with open(os.path.join(folder, "server", "server.log")) as f:
                self.assertEqual(len(f.read().splitlines()), 1)
        self.assertEqual(sorted(names), sorted([self.teams("A")[1], self.teams("C")[1]]))
        self.assert_nothing_left()

    def test_a_refused_match_leaves_no_folder(self):
        # A server that has kicked off; a left team refused by start.sh
        # (players of its name run that no record names) after the match
        # started its own server. A team whose player ended keeps its
        # folder: the message names the player's log.
        left = self.teams()[1]
        sim = os.path.join(self.env["RCSSSERVER3D"], "bin", "rcssserver3d")
        wait_server = 'until (exec 3<>/dev/tcp/127.0.0.1/3200) 2>/dev/null; do sleep 0.05; done\n'
        twin = os.path.join(self.env["BUILD_DIR"], "brevane")
        cases = [
            ("kicked off", '"$1" & ' + wait_server, {"FAKE_SIM_TIME": "12"}, 1,
             "match.sh: the server's game is not at its start (half 1, ", False),
            ("a team of the name runs",
             'bash -c \'exec -a "$0" python3 -c "import time; time.sleep(60)" "$@"\' "$2" --team="$3" --num=1 &\n',
             {}, 1,
             "match.sh: team %s did not start: players of team %s run that its record" % (left, left), False),
            ("a player ended", "", {"FAKE_ENDS": "1"}, 1,
             "match.sh: team %s did not start: 0 of 1 players of %s are running" % (left, left), True),
        ]
        for what, before, env, status, said, kept in cases:
            with self.subTest(what):
                script = before + '"$4" --players 1 --seconds 3 "${@:5}"; s=$?; kill %1 2>/dev/null; exit $s'
                r = self.in_netns(script, sim, twin, left, MATCH, *self.teams(), **env)
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                self.assertIn(said, r.stderr)
                self.assertNotIn("Traceback", r.stderr)
                folders = self.folders()
                if kept:
                    self.assertEqual(len(folders), 1, folders)
                    self.assertIn("player-1.log", os.listdir(os.path.join(folders[0], "left-" + left)))
                    shutil.rmtree(folders[0])
                else:
                    self.assertEqual(folders, [])
                self.assert_nothing_left()

    def test_a_team_of_the_name_in_another_namespace(self):
        # A team started here, against a server here, with the name of the
        # match's left team: the match plays and stops its own team only.
        left = self.teams()[1]
        server = fake_server.FakeServer()
        try:
            env = dict(self.env, FAKE_SERVER=server.host, BREVANE_PLAYERS="1")
            r = run("start.sh", server.host, left, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(os.path.join(self.logs, left + ".pids")) as f:
                record = f.read()
            [pid] = team_players(left)
            p = self.match("--seconds", "3", *self.teams(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True)
            out, err = p.communicate(timeout=60)
            self.assertEqual(p.returncode, 0, out + err)
            [folder] = self.folders()
            self.assertEqual(self.result(folder)["teams"][0]["team"], left)
            self.assertEqual(list(team_players(left)), [pid])
            self.assertEqual(team_players(self.teams()[3]), {})
            with open(os.path.join(self.logs, left + ".pids")) as f:
                self.assertEqual(f.read(), record)
            self.assertEqual([n for n in os.listdir(self.logs) if n.endswith(".pids")], [left + ".pids"])
            r = run("kill.sh", left, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
        finally:
            server.close()
        self.assert_nothing_left()

    def test_an_interrupted_match_names_the_folder_it_keeps(self):
        # A hang-up once the left team has started, before the kick-off:
        # the folder stays with the team's player files, and the match's
        # last line names it.
        p = self.match("--seconds", "600", *self.teams(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            for line in p.stdout:
                if line.startswith("started 1 player of "):
                    break
            p.send_signal(signal.SIGHUP)
            out, err = p.communicate(timeout=60)
        finally:
            if p.poll() is None:
                p.kill()
        self.assertEqual(p.returncode, 130, err)
        [folder] = self.folders()
        self.assertIn("player-1.log", os.listdir(os.path.join(folder, "left-" + self.teams()[1])))
        self.assertEqual(out.splitlines()[-1], "match interrupted; everything it started is stopped; its logs: "
                         + folder, out + err)
        self.assert_nothing_left()

    def test_two_matches_of_one_team_at_once_in_two_namespaces(self):
        # The same team names, one BREVANE_LOGS, started at the same moment:
        # each team's start in one namespace waits for the other's, and both
        # matches play to their result.
        for round_ in range(3):
            with self.subTest(round=round_):
                outs = [self.stderr_file("err%d" % n) for n in (1, 2)]
                procs = [self.match("--seconds", "3", *self.teams(), stdout=subprocess.DEVNULL, stderr=err)
                         for err in outs]
                statuses = [p.wait(timeout=90) for p in procs]
                self.assertEqual(statuses, [0, 0], [self.read(err) for err in outs])
                # Each stopped its own players: none said a word.
                self.assertEqual([self.read(err) for err in outs], ["", ""])
                for err in outs:
                    err.close()
                folders = self.folders()
                self.assertEqual([self.result(f)["end"] for f in folders], ["--seconds 3"] * 2)
                for f in folders:
                    shutil.rmtree(f)
                self.assert_nothing_left()

    def test_a_full_disk(self):
        # BREVANE_LOGS on a small file system that fills up after the
        # kick-off: the trace's failure is said in one line naming the
        # file, the match plays on and prints its result, and says whether
        # its result file was written (status 0) or not (status 1). No
        # player's status file is left empty, and no player of the match is
        # said to have ended.
        mount = ["unshare", "-n", "-m"] if os.getuid() == 0 else ["unshare", "-rnm"]
        probe = subprocess.run(mount + ["bash", "-c", 'mount -t tmpfs -o size=64k tmpfs "$0"', self.tmp],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if probe.returncode != 0:
            self.skipTest("no small file system can be made here: " + probe.stdout.strip())
        script = r"""
mount -t tmpfs -o size=1m tmpfs "$BREVANE_LOGS"
"$0" --players 1 --seconds 20 "${@:2}" > "$1/out" 2> "$1/err" &
match=$!
until grep -q "^kick-off:" "$1/out"; do sleep 0.05; done
dd if=/dev/zero of="$BREVANE_LOGS/filler" bs=4k 2>/dev/null
wait $match; echo $? > "$1/status"
for f in "$BREVANE_LOGS"/match-*/*/player-*.status; do
    [ -s "$f" ] && echo "${f##*/} $(cat "$f")" || echo "${f##*/} empty"
done > "$1/statuses"
"""
        os.makedirs(self.logs, exist_ok=True)
        r = subprocess.run(mount + self.netns[2:] + ["bash", "-c", script, MATCH, self.tmp, *self.teams()],
                           env=self.env, cwd=ROOT, timeout=120)
        self.assertEqual(r.returncode, 0)
        with open(os.path.join(self.tmp, "out")) as f:
            out = f.read()
        with open(os.path.join(self.tmp, "err")) as f:
            err = f.read()
        with open(os.path.join(self.tmp, "status")) as f:
            status = int(f.read())
        self.assertNotIn("Traceback", err)
        self.assertIn("result: %s 0 : 0 %s" % (self.teams()[1], self.teams()[3]), out)
        written = "result written to " in out
        self.assertEqual(status, 0 if written else 1, out + err)
        self.assertEqual("match.sh: the result could not be written to " in err, not written, err)
        self.assertRegex(err, r"match\.sh: the trace could not be written to \S*/trace\.jsonl\.gz: "
                              r"No space left on device\n")
        self.assertTrue(all(line.startswith("match.sh: ") for line in err.splitlines()), err)
        with open(os.path.join(self.tmp, "statuses")) as f:
            self.assertEqual(f.read(), "player-1.status 0\n" * 2)
        self.assert_nothing_left()

if __name__ == "__main__":
    unittest.main()
