#!/usr/bin/env bash
# The one command to build and test. Installs the packages and builds
# build/ (setup.sh; warnings are errors unless WERROR=0), runs every test
# there, then builds the tree again with AddressSanitizer and
# UndefinedBehaviorSanitizer (sanitize.sh) and runs every test there with
# leak detection on. SANITIZE=0 skips the second tree. When a test against
# the real server fails, or the sanitizer tree does not build, its tests
# are not run: the last line says why (and, for a failed test against the
# real server, a line on standard error too).
#
# The tests against the real server play in real time for a few minutes on
# a few cores: they run while the sanitizer tree builds, at a lower
# priority, and their output follows once both are done; a line says when
# they start and when they end. Then a line says whether they ran or were
# skipped for want of a server, and then how to get one. When anything
# failed, the last line says so, "test.sh: FAILED: ", and names the tests
# that failed (with their build directory) or the step.
set -euo pipefail
cd "$(dirname "$0")/.."
export WERROR="${WERROR:-1}"
BUILD_DIR="${BUILD_DIR:-build}"
SANITIZE_DIR="${SANITIZE_BUILD_DIR:-build-sanitize}"
scripts/setup.sh
. scripts/build-common.sh

failed=()
# failed_in DIR STATUS: notes the tests CTest's last run in DIR failed.
failed_in() {
  local names
  names=$(brevane_failed_tests "$1")
  failed+=("${names:-CTest status $2} (in $1/)")
}
# finish STATUS: the closing lines, and exit.
finish() {
  [ -z "${log:-}" ] || brevane_realserver_verdict "$log"
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "test.sh: FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
    exit 1
  fi
  exit "$1"
}

brevane_forget_failed "$BUILD_DIR"
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" -LE realserver || status=$?
if [ $status -ne 0 ]; then
  failed_in "$BUILD_DIR" $status
  finish 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# realserver_tests [tee]: the tests against the real server, with a line
# as they start and one as they end; their output goes to $log, with tee
# to the terminal as well.
realserver_tests() {
  local status=0
  echo "test.sh: the tests against the real soccer server start (a few minutes)"
  brevane_forget_failed "$BUILD_DIR"
  if [ "${1:-}" = tee ]; then
    ctest --test-dir "$BUILD_DIR" --output-on-failure -L realserver 2>&1 | tee "$log" || status=$?
  else
    ctest --test-dir "$BUILD_DIR" --output-on-failure -L realserver > "$log" 2>&1 || status=$?
  fi
  echo "test.sh: the tests against the real soccer server ended (status $status)"
  return $status
}
if [ "${SANITIZE:-1}" = 0 ]; then
  status=0
  realserver_tests tee || status=$?
  [ $status -eq 0 ] || failed_in "$BUILD_DIR" $status
  finish $status
fi

realserver_tests &
realserver=$!
build_status=0
SANITIZE_STEP=build nice -n 19 scripts/sanitize.sh || build_status=$?
realserver_status=0
wait $realserver || realserver_status=$?
echo "== tests against the real server (run while the sanitizer tree built)"
cat "$log"
status=0
if [ $realserver_status -ne 0 ] || [ $build_status -ne 0 ]; then
  [ $build_status -ne 0 ] && failed+=("the sanitizer tree did not build (status $build_status)")
  if [ $realserver_status -ne 0 ]; then
    failed_in "$BUILD_DIR" $realserver_status
    echo "test.sh: a test against the real server failed (status $realserver_status): the sanitizer tree's tests were not run" >&2
  fi
  status=1
else
  brevane_forget_failed "$SANITIZE_DIR"
  SANITIZE_STEP=test scripts/sanitize.sh || status=$?
  [ $status -eq 0 ] || failed_in "$SANITIZE_DIR" $status
fi
finish $status
