"""The relay hook that throws robots over (tools/relay_hooks/throw.py):
the pose held in the second before the throw, whether the throw begins at
a frame (THROW_START) or at a game time (THROW_AT)."""
import importlib.util
import os
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location("throw", os.path.join(ROOT, "tools", "relay_hooks", "throw.py"))
throw = importlib.util.module_from_spec(spec)
spec.loader.exec_module(throw)

THROW = "(lle3 -6)(rle3 -6)"
SERVER_FRAME = "(time (now 1.00))(HJ (n laj1) (ax -20.00))(HJ (n raj1) (ax -20.00))"


def run(env, frames, first_game_time=10.0):
    """The hook's answers to one agent frame per server frame, a server frame
    every 0.02 s of game time: (pre-pose frames, throw frames, first
    throw frame)."""
    posed = thrown = 0
    first = None
    state = {"conn": 0, "msg": SERVER_FRAME}
    with mock.patch.dict(os.environ):
        for name in ("THROW_START", "THROW_AT", "THROW_PRE_POSE", "THROW_POST_POSE", "THROW_BEAM"):
            os.environ.pop(name, None)
        os.environ.update(env)
        for f in range(frames):
            state["frames"] = f
            state["t"] = round(first_game_time + 0.02 * f, 2)
            out = throw.hook("(he1 0.00)", state)
            if "(lae1 " in out:
                posed += 1
            if THROW in out:
                thrown += 1
                first = f if first is None else first
    return posed, thrown, first


class PrePoseTest(unittest.TestCase):
    def test_held_for_the_second_before_the_throw(self):
        base = {"THROW_CMDS": THROW, "THROW_FRAMES": "15", "THROW_PRE_POSE": "laj1=-104,raj1=-104"}
        cases = [("THROW_START", {"THROW_START": "200"}, 200),
                 ("THROW_AT", {"THROW_AT": "14.00"}, 200)]
        for name, env, start in cases:
            with self.subTest(name):
                posed, thrown, first = run(dict(base, **env), 400)
                self.assertEqual(first, start)
                self.assertEqual(thrown, 15)
                self.assertEqual(posed, 50)  # a second of frames

    def test_no_pre_pose_unless_asked(self):
        env = {"THROW_CMDS": THROW, "THROW_AT": "14.00"}
        posed, thrown, _ = run(env, 400)
        self.assertEqual((posed, thrown), (0, 15))


if __name__ == "__main__":
    unittest.main()
