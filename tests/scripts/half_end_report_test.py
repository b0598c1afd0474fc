"""tools/half_end_report.py on a hand-made trial folder: a relay log of
three robots through a half's end, the second half's kick-off and a throw
in play, with known heads, stand poses, beams and stand-ups."""
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import half_end_report  # noqa: E402

CYCLE = 0.02
# (play mode, seconds, whether the game clock runs)
PHASES = [("PlayOn", 1.0, True), ("BeforeKickOff", 2.3, False), ("KickOff_Left", 1.0, True),
          ("PlayOn", 12.0, True)]
THROW = 307.0
STAND_POSE = "(lae1 -0.50)(lae2 0.10)(lle1 0.30)(rle1 0.30)"
STAND_UP = "(lle1 0.03)(rle1 0.03)(lae1 -0.12)(rae1 -0.12)"


def lying_then(z_before, t_fall, up_from=None):
    """Head height: z_before until t_fall (seconds from the log's start),
    then lying, standing again from up_from."""
    def z(t):
        if t < t_fall:
            return z_before
        return 0.47 if up_from is not None and t >= up_from else 0.06
    return z


# Seconds from the log's start: the half ends at 1.0, the kick-off comes
# at 3.3, play on at 4.3, the throw at 10.3 (game time 307: the clock stood
# still from 1.0 to 3.3).
ROBOTS = {
    # Lying at the half's end, takes the stand pose 1.84 s into its window,
    # not beamed; lies through the throw in play: its fall is not seen.
    1: {"z": lying_then(0.47, 0.5), "cmds": [(2.84, 3.3, STAND_POSE)]},
    # Not down yet when the half ends: beamed at once; thrown in play, it
    # begins a stand-up 0.7 s after the throw and stands from 3.5 s.
    2: {"z": lambda t: 0.35 if t < 1.2 else (0.06 if 10.7 <= t < 13.8 else 0.47),
        "cmds": [(1.1, 1.12, "(beam -2.2 2.6 0.0)"), (11.0, 13.3, STAND_UP)]},
    # Settles as 1 does, stands up after the window, is thrown in play,
    # seen and stands up; a stand pose after its window does not count.
    3: {"z": lambda t: 0.06 if (0.5 <= t < 6.5) or (10.6 <= t < 13.7) else 0.47,
        "cmds": [(2.84, 3.3, STAND_POSE), (3.5, 6.0, STAND_UP), (6.6, 7.0, STAND_POSE), (10.9, 13.2, STAND_UP)]},
}


def write_trial(folder):
    os.makedirs(folder)
    lines = [{"conn": c, "dir": "a2s", "msg": "(init (unum %d)(teamname T))" % u} for c, u in enumerate(ROBOTS)]
    now, gt = 10.0, 299.0
    for pm, seconds, runs in PHASES:
        for _ in range(int(round(seconds / CYCLE))):
            t = round(now - 10.0, 2)
            for c, (u, r) in enumerate(ROBOTS.items()):
                lines.append({"conn": c, "dir": "s2a", "msg": "(time (now %.2f))(GS (t %.2f)(pm %s))(See (mypos -3 0 %.2f))"
                              % (now, gt, pm, r["z"](t))})
                cmd = "".join(text for lo, hi, text in r["cmds"] if lo <= t < hi)
                lines.append({"conn": c, "dir": "a2s", "msg": cmd + "(he1 0.00)"})
            now = round(now + CYCLE, 2)
            gt = round(gt + CYCLE, 2) if runs else gt
    with open(os.path.join(folder, "relay.jsonl"), "w") as f:
        for d in lines:
            f.write(json.dumps(d) + "\n")
    with open(os.path.join(folder, "half_end.json"), "w") as f:
        f.write(json.dumps({"half_end": 300.0, "kick_off_after": 2.3, "play_on_by": "trainer"}) + "\n")


class HalfEndReportTest(unittest.TestCase):
    def test_robots_of_a_trial(self):
        want = {
            1: {"lying_at_half_end": True, "stand_pose_in_window": 1.84, "settled_down": True,
                "beamed_in_window": None, "kick_off_in_window": 2.3, "setup": True,
                "throw": {"seen": None, "up": None, "lie_to_up": None}},
            2: {"lying_at_half_end": False, "stand_pose_in_window": None, "settled_down": False,
                "beamed_in_window": 0.1, "kick_off_in_window": 2.3, "setup": False,
                "throw": {"lie": 0.4, "seen": 0.7, "up": 3.5, "lie_to_up": 3.1}},
            3: {"lying_at_half_end": True, "stand_pose_in_window": 1.84, "settled_down": True,
                "beamed_in_window": None, "setup": True,
                "throw": {"lie": 0.3, "seen": 0.6, "up": 3.4, "lie_to_up": 3.1}},
        }
        with tempfile.TemporaryDirectory() as d:
            folder = os.path.join(d, "trial-1")
            write_trial(folder)
            t = half_end_report.trial(folder, THROW)
            self.assertEqual(sorted(t["robots"]), [1, 2, 3])
            for u, fields in want.items():
                r = t["robots"][u]
                with self.subTest(unum=u):
                    self.assertEqual(r["half_end_gt"], 300.0)
                    self.assertEqual(r["throw"]["gt"], THROW)
                    for key, value in fields.items():
                        if key == "throw":
                            for k, v in value.items():
                                if v is None:
                                    self.assertIsNone(r["throw"][k], k)
                                else:
                                    self.assertAlmostEqual(r["throw"][k], v, delta=0.03, msg=k)
                        else:
                            self.assertEqual(r[key], value, key)
            self.assertTrue(t["setup"])
            self.assertFalse(t["all_seen_and_up"])
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(half_end_report.main(["--throw", str(THROW), folder, os.path.join(d, "missing"),
                                                       "--json", os.path.join(d, "s.json")]), 0)
            with open(os.path.join(d, "s.json")) as f:
                self.assertEqual(len(json.load(f)), 2)
        self.assertIn("no half's end in the relay log", out.getvalue())
        self.assertIn("summary over 2 trials: 1 met the set-up, 0 of them with every robot seen fallen and "
                      "standing up in play; robots settling down before such a kick-off: 2, seen fallen and "
                      "standing up after the throw in play: 1", out.getvalue())


if __name__ == "__main__":
    unittest.main()
