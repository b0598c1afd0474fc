#!/bin/bash
# Repeated trials of robots thrown on their back as the first half ends,
# facing the second half's kick-off while they settle, and thrown again in
# play: per trial, players 1-3 of the left team alone against the real
# server (tools/play_experiment.sh in a network namespace of its own), the
# kick-off, HALF_END_AFTER seconds of play, then the trainer sets the game
# clock 10 s before the half's end (tools/trainer_half_end.py) and the
# server ends the half itself at 300 s. The relay hook throws each robot
# on its back shortly before (HALF_THROWS), so that it lies when it first
# sees BeforeKickOff; the trainer gives the left team the kick-off
# KICK_OFF_IN seconds after the half ended (default 2.3: after a robot down
# that cannot stand in time took the stand pose in its 3 s beam window's
# last second, before the window's last moment) and play on a second later;
# at game time PLAY_THROW every robot is thrown on its back again, and
# PLAY_SECONDS of play follow. At the end tools/half_end_report.py's
# figures: per robot its head at the half's end, when it took the stand
# pose and when the kick-off came into its window, whether it was beamed,
# and for the throw in play whether the fall was seen (a stand-up begun),
# whether and when it stood up.
#
#   PROGRAM=build/brevane-b TRIALS=2 PARALLEL=2 tools/half_end_trials.sh
#
# TRIALS: number of trials (default 2; also the first argument). PROGRAM:
# the agent program (default build/brevane). PARALLEL: trials at once
# (default 1; each plays in real time on about three cores). NUMS: the left
# team's players (default "1 2 3"). HALF_END_AFTER: seconds of play before
# the trainer sets the clock (default a random 10-20 per trial).
# HALF_THROWS: the game times of the throws at the half's end, one per
# connection separated by ";" (default "299.2;299.25;299.3": a robot
# thrown later is still falling, not yet down, when the half ends and is
# beamed at once; one thrown earlier stands up before the window's last
# second). PLAY_THROW: game time of the throw in play (default 307; the
# game clock stands still from the half's end to the kick-off, so 6 s after
# play on). THROW_CMDS: the throw (default on the back). KICK_OFF_IN:
# seconds from the half's end to the kick-off (default 2.3). PLAY_SECONDS:
# play after play on (default 18). OUT: folder of the trials (default
# /tmp/half-end-trials-PID), one trial-N folder each with
# play_experiment.sh's files and the trainer's half_end.json; SUMMARY_ONLY=1
# prints the figures of the trials in OUT again without playing. Run from
# the source root, as root (for the namespaces).
set -u
cd "$(dirname "$0")/.." || exit 1

. tools/trials.sh
trial_settings half-end 2 "${1:-}"
HALF_THROWS=${HALF_THROWS:-299.2;299.25;299.3}
PLAY_THROW=${PLAY_THROW:-307}
THROW_CMDS=${THROW_CMDS:-(lle3 -6)(rle3 -6)(lle4 4)(rle4 4)(lle5 -4)(rle5 -4)}
KICK_OFF_IN=${KICK_OFF_IN:-2.3}
PLAY_SECONDS=${PLAY_SECONDS:-18}

# Each connection's throw at the half's end, then the one in play.
throw_at=$(echo "$HALF_THROWS" | sed "s/;/,$PLAY_THROW;/g; s/\$/,$PLAY_THROW/")

trial() {
    local after=${HALF_END_AFTER:-$((10 + RANDOM % 11))} dir=$OUT/trial-$1
    echo "trial $1: $PROGRAM, half's end after ${after} s of play, folder $dir"
    play_trial half "$1" "$dir" NUMS="$NUMS" PROGRAM="$PROGRAM" HALF_END_AFTER="$after" KICK_OFF_IN="$KICK_OFF_IN" \
        HOOK=tools/relay_hooks/throw.py THROW_AT="$throw_at" THROW_CMDS="$THROW_CMDS" PLAY_SECONDS="$PLAY_SECONDS"
}
[ -n "${SUMMARY_ONLY:-}" ] || run_trials "$TRIALS" "$PARALLEL"

folders=()
for i in $(seq 1 "$TRIALS"); do folders+=("$OUT/trial-$i"); done
python3 tools/half_end_report.py --throw "$PLAY_THROW" --json "$OUT/summary.json" "${folders[@]}" | tee "$OUT/summary.txt"
