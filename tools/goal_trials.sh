#!/bin/bash
# Repeated trials of the left team's kick-off after a goal: per trial,
# players 1-3 of the left team alone against the real server
# (tools/play_experiment.sh in a network namespace of its own), the
# kick-off, GOAL_AFTER seconds of play, then the trainer rolls the ball
# into the left team's own goal (tools/trainer_goal.py), and PLAY_SECONDS
# more, in which the left team kicks off again. At the end, per trial the
# first touch of the kick-off after the goal (the server's play on; or
# "dropped" when the server dropped the ball after 15 s, or "free kick"
# when a free kick for the opponents followed within 20 s), then the median
# first touch, the count under 10 s, the drops and the free kicks.
#
#   PROGRAM=build/brevane-b TRIALS=5 PARALLEL=2 tools/goal_trials.sh
#
# NUMS: the left team's players (default "1 2 3"; "1 4 8" has a robot of
# each type). TRIALS: number of trials (default 5; also the first
# argument). PROGRAM: the agent program (default build/brevane). PARALLEL:
# trials at once (default 1; each plays in real time on about three
# cores). GOAL_AFTER:
# seconds of play before the goal (default a random 25-45 per trial); 0
# makes no goal and measures the kick-off at the half's start instead.
# PLAY_SECONDS: play after the goal (default 30). OUT: folder of the
# trials (default /tmp/goal-trials-PID), one trial-N folder each with
# play_experiment.sh's files; SUMMARY_ONLY=1 prints the summary of the
# trials in OUT again without playing. Run from the source root, as root
# (for the namespaces).
#
# Robots getting up when the beam goes out: play_experiment.sh's HOOK and
# GOAL_AT, with throw.py's THROW_AT, throw players 1-3 on their back a set
# time before the goal (here 0.7, 0.5 and 0.3 s), and the summary gives
# each robot's head height at its beam and its falls after it:
#
#   HOOK=tools/relay_hooks/throw.py THROW_AT="29.3;29.5;29.7" \
#   THROW_CMDS='(lle3 -6)(rle3 -6)(lle4 4)(rle4 4)(lle5 -4)(rle5 -4)' \
#   GOAL_AFTER=20 GOAL_AT=30 GOAL_COMMAND='(ball (pos -14.95 0 0.042)(vel -2 0 0))' \
#   TRIALS=4 PARALLEL=2 tools/goal_trials.sh
set -u
cd "$(dirname "$0")/.." || exit 1

. tools/trials.sh
trial_settings goal 5 "${1:-}"
PLAY_SECONDS=${PLAY_SECONDS:-30}

trial() {
    local goal=${GOAL_AFTER:-$((25 + RANDOM % 21))} dir=$OUT/trial-$1
    echo "trial $1: $PROGRAM, goal after ${goal} s (0: none), folder $dir"
    mkdir -p "$dir"
    echo "$goal" >"$dir/goal_after"
    play_trial goal "$1" "$dir" NUMS="$NUMS" PROGRAM="$PROGRAM" GOAL_AFTER="$goal" PLAY_SECONDS="$PLAY_SECONDS"
}
[ -n "${SUMMARY_ONLY:-}" ] || run_trials "$TRIALS" "$PARALLEL"

python3 - "$OUT" "$TRIALS" <<'EOF' | tee "$OUT/summary.txt"
import os
import statistics
import sys

sys.path.insert(0, "tools")
import match_report  # noqa: E402

out, trials = sys.argv[1], int(sys.argv[2])
touches, under, drops, free_kicks = [], 0, 0, 0
for i in range(1, trials + 1):
    d = os.path.join(out, "trial-%d" % i)
    goal = open(os.path.join(d, "goal_after")).read().strip()
    log = os.path.join(d, "relay.jsonl")
    want = "start" if goal == "0" else "goal"
    kos = []
    if os.path.exists(log):
        log = match_report.read_log(log)
        kos = [k for k in match_report.kickoffs(log) if k["after"] == want]
    what = "the kick-off at the start" if want == "start" else "the kick-off after the goal (goal after %s s)" % goal
    if not kos:
        print("trial %d: no %s" % (i, what[4:]))
        continue
    k = kos[0]
    if k["end"] == "dropped":
        drops += 1
        result = "dropped"
    elif k["end"] != "play on":
        result = k["end"]
    else:
        # The server plays on at the first touch; a soft push moves the
        # ball 5 cm only later.
        result = "first touch %.2f s (ball 5 cm off at %s)" % (
            k["duration"], "%.2f s" % k["first_touch"] if k["first_touch"] is not None else "-")
        touches.append(k["duration"])
        under += k["duration"] < 10.0
    if k["free_kick_against"]:
        free_kicks += 1
        result = "free kick (%s %.2f s after play on); %s" % (
            k["free_kick_against"]["mode"], k["free_kick_against"]["after_play_on"], result)
    print("trial %d, %s: %s; touches: %s" % (i, what, result, ", ".join(
        "%.2f unum %s" % (t["time"], t["unum"]) for t in k["touches"]) or "none"))
    # Each robot beamed for this kick-off: how far up its head was (0.47 m
    # in the stand pose; a robot getting up is beamed lower), when it stood
    # after the beam (the server sets it upright a few messages later) and
    # its falls from then on.
    for c in sorted(log.conns.values(), key=lambda c: c.unum or 0):
        for (t, pm, *_), head, up in zip(c.beams, c.beam_heads, c.beam_landed):
            if t <= k["time"] and pm.startswith("Goal" if want == "goal" else "BeforeKickOff"):
                after = [f for f in c.falls if up is not None and up < f <= t + 10.0]
                print("  unum %s: beamed at %.2f with its head at %s m, standing from %s; falls in the 10 s after: %s"
                      % (c.unum, t, "%.2f" % head if head is not None else "-",
                         "%.2f" % up if up is not None else "never", ", ".join("%.2f" % f for f in after) or "none"))
print("summary over %d trials: median first touch %s, %d under 10 s, %d dropped, %d free kicks for the opponents"
      % (trials, "%.2f s" % statistics.median(touches) if touches else "-", under, drops, free_kicks))
EOF
