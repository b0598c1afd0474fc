"""The one rule for a restart that nobody touched, the server's drop, as
scripts/match.py gives it to the tools and as the agent has it."""
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import match  # noqa: E402
import match_report  # noqa: E402
import restart_report  # noqa: E402
import setpiece_report  # noqa: E402
from restart_report_test import trace  # noqa: E402
from setpiece_report_test import CYCLE, FAR, write_trial  # noqa: E402

# Game time from a restart mode's first message to play on, and whether
# the server dropped the ball. In the real server the drop's play on came
# 14.98 s after the mode's first message; either may be seen a message late.
CASES = [(14.98, True), (15.0, True), (14.9, True), (14.5, False), (14.88, False)]


class DropRuleTest(unittest.TestCase):
    def test_rule(self):
        for duration, drop in CASES:
            with self.subTest(duration=duration):
                self.assertEqual(match.dropped(duration), drop)

    def test_restarts_of_a_match_trace(self):
        for duration, drop in CASES:
            with self.subTest(duration=duration):
                rows = trace([("PlayOn", 1), ("KickIn_Left", duration), ("PlayOn", 1)], step=CYCLE)
                self.assertEqual(restart_report.restarts(rows)[0]["end"], "dropped" if drop else "taken")

    def test_kick_offs_and_set_pieces_of_relay_logs(self):
        with tempfile.TemporaryDirectory() as d:
            for duration, drop in CASES:
                with self.subTest(duration=duration):
                    kick_off = os.path.join(d, "kick-off-%g" % duration)
                    write_trial(kick_off, [("KickOff_Left", duration, FAR), ("PlayOn", 1, FAR)], 0.0)
                    log = match_report.read_log(os.path.join(kick_off, "relay.jsonl"))
                    self.assertEqual(match_report.kickoffs(log)[0]["end"], "dropped" if drop else "play on")
                    # The relay log holds the ball from the first kick-off on.
                    goal_kick = os.path.join(d, "goal-kick-%g" % duration)
                    write_trial(goal_kick, [("KickOff_Left", 0.5, FAR), ("PlayOn", 1, FAR),
                                            ("goal_kick_left", duration, FAR), ("PlayOn", 1, FAR)], 0.0)
                    self.assertEqual(setpiece_report.trial(goal_kick)["end"], "dropped" if drop else "taken")

    def test_the_agent_has_the_same_rule(self):
        with open(os.path.join(ROOT, "src", "skills", "NaoBehavior.h")) as f:
            header = f.read()
        for name, value in (("DROP_BALL_TIME", match.DROP_TIME), ("DROP_SEEN", match.DROP_SEEN)):
            with self.subTest(name):
                found = re.search(r"static constexpr double %s = ([-0-9.eE]+);" % name, header)
                self.assertIsNotNone(found, "no %s in NaoBehavior.h" % name)
                self.assertEqual(float(found.group(1)), value)


if __name__ == "__main__":
    unittest.main()
