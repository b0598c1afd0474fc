"""How setup.sh and fuzz.sh install missing Debian packages: as root with
apt-get, as another user through sudo, and without sudo not at all but with
a message naming the packages. Every outside command they reach is a fake
in a folder of its own, the only one on PATH, so nothing is installed."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from script_runs import ROOT

# The commands the scripts need before the packages are settled.
REAL = ("dirname", "grep")


def write_fake(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/bash\n" + body + "\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def fake_bin(folder, uid, missing, with_sudo):
    """A PATH folder: id prints uid, dpkg-query reports every package but
    missing installed, apt-get and sudo log their arguments to calls.log."""
    log = os.path.join(folder, "calls.log")
    for name in REAL:
        os.symlink(subprocess.check_output(["bash", "-c", "command -v " + name], text=True).strip(),
                   os.path.join(folder, name))
    write_fake(folder, "id", 'echo %d' % uid)
    write_fake(folder, "dpkg-query", '[ "${@: -1}" = %s ] && exit 1\necho "install ok installed"' % missing)
    write_fake(folder, "env", 'while [[ "$1" == *=* ]]; do shift; done\nexec "$@"')
    write_fake(folder, "apt-get", 'echo "apt-get $*" >> %s' % log)
    if with_sudo:
        write_fake(folder, "sudo", 'echo "sudo" >> %s\nexec "$@"' % log)
    return log


class InstallTest(unittest.TestCase):
    def run_script(self, script, uid, with_sudo, missing="libtinyxml2-dev"):
        with tempfile.TemporaryDirectory() as folder:
            log = fake_bin(folder, uid, missing, with_sudo)
            r = subprocess.run(["/bin/bash", os.path.join(ROOT, "scripts", script)], cwd=ROOT,
                               env={"PATH": folder, "HOME": folder, "SETUP_PACKAGES_ONLY": "1"},
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
            calls = []
            if os.path.exists(log):
                with open(log) as f:
                    calls = f.read().splitlines()
        return r, calls

    def test_root_sudo_or_neither(self):
        install = "apt-get install -y -qq --no-install-recommends libtinyxml2-dev"
        cases = [
            # script, uid, sudo on PATH, exit status, calls
            ("setup.sh", 0, False, 0, ["apt-get update -qq", install]),
            ("setup.sh", 0, True, 0, ["apt-get update -qq", install]),
            ("setup.sh", 1000, True, 0, ["sudo", "apt-get update -qq", "sudo", install]),
            ("setup.sh", 1000, False, 1, []),
        ]
        for script, uid, with_sudo, status, calls in cases:
            with self.subTest(script=script, uid=uid, sudo=with_sudo):
                r, got = self.run_script(script, uid, with_sudo)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertEqual(got, calls)

    def test_without_sudo_names_the_packages_and_says_to_run_as_root(self):
        for script, missing in (("setup.sh", "libtinyxml2-dev"), ("fuzz.sh", "libclang-rt-14-dev")):
            with self.subTest(script=script):
                r, calls = self.run_script(script, 1000, False, missing)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertEqual(calls, [])
                self.assertNotIn("command not found", r.stderr)
                self.assertIn("missing: " + missing + ".", r.stderr)
                self.assertIn("run scripts/%s as root" % script, r.stderr)

    def test_nothing_missing_installs_nothing(self):
        r, calls = self.run_script("setup.sh", 1000, False, missing="none-of-them")
        self.assertEqual((r.returncode, calls), (0, []), r.stderr)


# cmake: its calls go to calls.log; a configuration (-S . -B DIR -D...)
# writes DIR/CMakeCache.txt with the values given, as NAME:STRING=VALUE.
CMAKE = r"""echo "cmake $*" >> "$(dirname "$0")/calls.log"
if [ "$1" = -S ]; then
    mkdir -p "$4"
    for a in "$@"; do case $a in -D*) n=${a#-D}; echo "${n%%=*}:STRING=${n#*=}" ;; esac; done > "$4/CMakeCache.txt"
fi"""


class OneBuildTest(unittest.TestCase):
    """setup.sh runs one after another, with WERROR as the user or test.sh
    sets it: a new build/ is configured as test.sh builds it, so that
    setup.sh then test.sh compile it once; WERROR=0 or 1 still decides."""

    def test_configurations_of_build(self):
        cases = [
            # WERROR of each run (None: unset), the warnings-as-errors
            # value each run configures (None: none).
            ([None, "1"], ["ON", None]),
            ([None, None], ["ON", None]),
            (["1", None], ["ON", None]),
            ([None, "0", None], ["ON", "OFF", None]),
            (["0", "1"], ["OFF", "ON"]),
        ]
        for runs, configured in cases:
            with self.subTest(runs=runs), tempfile.TemporaryDirectory() as folder:
                log = fake_bin(folder, 0, "none-of-them", False)
                for name in ("sed", "nproc", "mkdir", "cat"):
                    os.symlink(subprocess.check_output(["bash", "-c", "command -v " + name], text=True).strip(),
                               os.path.join(folder, name))
                write_fake(folder, "cmake", CMAKE)
                tree = os.path.join(folder, "tree")
                os.makedirs(os.path.join(tree, "scripts"))
                for name in ("setup.sh", "build-common.sh"):
                    shutil.copy(os.path.join(ROOT, "scripts", name), os.path.join(tree, "scripts"))
                got = []
                for werror in runs:
                    env = {"PATH": folder, "HOME": folder}
                    if werror is not None:
                        env["WERROR"] = werror
                    open(log, "w").close()
                    r = subprocess.run(["/bin/bash", os.path.join(tree, "scripts", "setup.sh")], cwd=tree, env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    with open(log) as f:
                        calls = f.read().splitlines()
                    self.assertIn("cmake --build build -j%d" % os.cpu_count(), calls)
                    configure = [c for c in calls if c.startswith("cmake -S")]
                    values = [a.split("=", 1)[1] for c in configure for a in c.split()
                              if a.startswith("-DBREVANE_WERROR=")]
                    got.append(values[0] if values else None if not configure else "unset")
                self.assertEqual(got, configured)


if __name__ == "__main__":
    unittest.main()
