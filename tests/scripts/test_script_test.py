"""scripts/test.sh's closing lines, in a tree of its own where the
packages, the sanitizer tree and CTest are stand-ins: which step fails
decides what its last line says."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from script_runs import ROOT  # noqa: E402

# CTest: --test-dir DIR, -L or -LE realserver. FAKE_FAIL names the run that
# fails (first, realserver, sanitizer); it writes CTest's list of failures.
CTEST = r"""#!/usr/bin/env bash
dir=$2
case "$*" in
    *"-L realserver"*) run=realserver
        for i in 1 2 3 4 5; do echo "$i/5 Test #$i: realserver_case$i ...   Passed"; done ;;
    *build-sanitize*) run=sanitizer ;;
    *) run=first ;;
esac
mkdir -p "$dir/Testing/Temporary"
if [ "${FAKE_FAIL:-}" = "$run" ]; then
    echo "12:${run}_case" > "$dir/Testing/Temporary/LastTestsFailed.log"
    exit 8
fi
"""
SANITIZE = r"""#!/usr/bin/env bash
[ "$SANITIZE_STEP" = build ] && exit "${FAKE_BUILD_STATUS:-0}"
ctest --test-dir build-sanitize -LE realserver
"""


class ClosingLineTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="brevane-testsh-")
        scripts = os.path.join(self.tmp, "scripts")
        os.makedirs(scripts)
        for name in ("test.sh", "build-common.sh"):
            shutil.copy(os.path.join(ROOT, "scripts", name), scripts)
        bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(bin_dir)
        for path, text in ((os.path.join(scripts, "setup.sh"), "#!/bin/sh\n"),
                           (os.path.join(scripts, "sanitize.sh"), SANITIZE),
                           (os.path.join(bin_dir, "ctest"), CTEST)):
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.path = bin_dir + os.pathsep + os.environ["PATH"]

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_the_last_line_says_what_failed(self):
        ran = "test.sh: the 5 tests against the real soccer server ran"
        cases = [
            # (environment, exit status, last line, real-server tests run)
            ({}, 0, ran, True),
            ({"SANITIZE": "0"}, 0, ran, True),
            ({"FAKE_FAIL": "first"}, 1, "test.sh: FAILED: first_case (in build/)", False),
            ({"FAKE_FAIL": "realserver"}, 1, "test.sh: FAILED: realserver_case (in build/)", True),
            ({"FAKE_FAIL": "realserver", "SANITIZE": "0"}, 1, "test.sh: FAILED: realserver_case (in build/)", True),
            ({"FAKE_FAIL": "sanitizer"}, 1, "test.sh: FAILED: sanitizer_case (in build-sanitize/)", True),
            ({"FAKE_BUILD_STATUS": "3"}, 1, "test.sh: FAILED: the sanitizer tree did not build (status 3)", True),
        ]
        for extra, status, last, realserver in cases:
            # test.sh's own settings of the caller's run must not reach the
            # fake runs (a caller's SANITIZE=0 would change every case).
            env = {k: v for k, v in os.environ.items() if k not in ("BUILD_DIR", "SANITIZE", "SANITIZE_BUILD_DIR")}
            env.update(PATH=self.path, **extra)
            r = subprocess.run([os.path.join(self.tmp, "scripts", "test.sh")], env=env, cwd=self.tmp,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
            lines = r.stdout.splitlines()
            case = (extra, r.stdout)
            self.assertEqual(r.returncode, status, case)
            self.assertEqual(lines[-1], last, case)
            starts = "test.sh: the tests against the real soccer server start" in r.stdout
            ends = "test.sh: the tests against the real soccer server ended (status %d)" % (
                8 if extra.get("FAKE_FAIL") == "realserver" else 0) in r.stdout
            self.assertEqual((starts, ends), (realserver, realserver), case)


if __name__ == "__main__":
    unittest.main()
