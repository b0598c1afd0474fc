#!/usr/bin/env bash
# Plays one local match on this machine and prints its result.
#
#   scripts/match.sh [--left PROG] [--right PROG] [--left-team NAME]
#                    [--right-team NAME] [--players N] [--seconds N] [--json FILE]
#
# Uses the soccer server listening on 127.0.0.1:3100 (monitor port 3200), or
# starts one from RCSSSERVER3D (its install folder), PATH or the default
# install folder ~/.cache/rcssserver3d/install; when there is none it says
# how to get one and ends with exit status 2. Starts the left team (brevane) and the right team
# (brevane-b) with scripts/start.sh, kicks off both halves, shows the game
# time, play mode and score while the match runs, and at its end prints the
# result with each team's goals, falls (per minute, per robot-minute, per
# player and per minute of game time), time in the opponent half and the
# set pieces awarded against it, writes it as JSON and stops everything it
# started. The match's trace.jsonl.gz holds the robots' poses and the ball
# of every monitor message (tools/fall_causes.py reads it). --seconds N ends the match
# after N seconds of game time (a number above 0); Ctrl-C or a hang-up (the
# terminal closed) stops it, and its result is still written; an output
# that closes (a pipe whose reader ended) takes no more and stops nothing.
# One match at a time in a network namespace (its port 3100 is one
# server's): a second match.sh there is refused in one line. Logs:
# logs/match-*/ (BREVANE_LOGS moves logs/; relative, from the source root),
# a folder of its own for each match; a match refused or stopped before
# its kick-off leaves none, unless it holds players' logs or the log of a
# server that did not start.
# A relative --json FILE counts from the folder match.sh runs in. A match
# the server ended early (it died, or fell silent, or its monitor
# connection failed) has no result: none is printed or written. A write
# that fails (a full disk: the trace, the result) is said in one line
# naming the file; the match plays on and prints its result. An
# interrupted match's last line names the folder it keeps. Exit status 0 after a match, 1 when it could not be
# played (another match runs in the namespace, among others), ended early
# or its result was not written, 2 for bad options
# (team names start.sh refuses, --json naming a folder or into a folder
# that does not exist: all checked before anything starts), a log folder
# that cannot be made, or no server, 130 when interrupted or hung up.
if ! command -v python3 >/dev/null; then
    echo "match.sh: python3 is needed" >&2
    exit 2
fi
# From the user's folder, where a relative --json counts from.
exec python3 "$(dirname "$0")/match.py" "$@"
