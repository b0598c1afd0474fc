"""tools/relay_hooks/throw.py: the frames in which it throws a robot over
and gives the joints speed 0 again, by frame number and by one or several
game times."""
import importlib.util
import os
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location("throw", os.path.join(ROOT, "tools", "relay_hooks", "throw.py"))
throw = importlib.util.module_from_spec(spec)
spec.loader.exec_module(throw)

CYCLE = 0.02


def run(env, frames=30):
    """The frame numbers with the throw's commands and those with the
    joints set to speed 0, one server frame a cycle from game time 0."""
    thrown, zeroed = [], []
    state = {"conn": 0}
    with mock.patch.dict(os.environ, dict(env, THROW_CMDS="(lle3 -6)", THROW_FRAMES="3"), clear=True):
        for f in range(frames):
            state.update(frames=f, t=round(f * CYCLE, 2), msg="")
            out = throw.hook("(he1 0.00)", state)
            if "(lle3 -6)" in out:
                thrown.append(f)
            if "(lle3 0)" in out:
                zeroed.append(f)
    return thrown, zeroed


class ThrowTimesTest(unittest.TestCase):
    def test_throw_frames(self):
        cases = [
            ({"THROW_START": "10"}, [10, 11, 12], [13]),
            ({"THROW_AT": "0.1"}, [5, 6, 7], [8]),
            # The clock standing still (a kick-off's wait) only delays the
            # next time.
            ({"THROW_AT": "0.1,0.3"}, [5, 6, 7, 15, 16, 17], [8, 18]),
            # A time already past when a throw ends starts the next one at
            # once.
            ({"THROW_AT": "0.1,0.1,0.5"}, [5, 6, 7, 9, 10, 11, 25, 26, 27], [8, 12, 28]),
            # Per connection (";"), the first connection's times.
            ({"THROW_AT": "0.2,0.4;0.1"}, [10, 11, 12, 20, 21, 22], [13, 23]),
        ]
        for env, want_thrown, want_zeroed in cases:
            with self.subTest(env=env):
                self.assertEqual(run(env), (want_thrown, want_zeroed))


if __name__ == "__main__":
    unittest.main()
