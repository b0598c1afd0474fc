#!/usr/bin/env bash
# Stops the players of a team that scripts/start.sh started.
#
#   scripts/kill.sh [TEAM]
#
# TEAM defaults to the program's own team name, Qorvex-SIM. Only the process
# ids recorded in $BREVANE_LOGS/TEAM.pids (default logs/; TEAM@net-N.pids
# where that is the record of a team of the name in another network
# namespace) are signalled, and each only while it still is that player,
# of this namespace: first SIGINT (the player ends after its cycle), after
# 5 s SIGTERM. A team of the name in another namespace, with a server of
# its own, is named, not stopped. A record that cannot be read whole
# is left in place, and the team's players are found by their command lines
# instead. A kill.sh during a start of the team (start.sh holds the team's
# lock from its first checks, through a build of the program, to its
# end) waits for the start to finish, then stops every player it started.
# Exit status 0 when every player has stopped, 1 when the team was
# not running (in this network namespace), a player did not stop or
# players of the team run that the record does not name, 2 for bad
# arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/team-common.sh
. scripts/team-common.sh

check_usage 1 "scripts/kill.sh [TEAM]" "$@"
TEAM=${1:-Qorvex-SIM}
check_team_name "$TEAM" || exit 2
PIDS=$(pid_file "$TEAM")

# Running players of the team, as " PID" each (for those no record names).
others() { team_processes "$TEAM" | awk '{printf " %s", $1}'; }

# Ends kill.sh (status 1) when no player of the record runs, $1 saying why;
# players of the name that run all the same are named, and those of
# another network namespace, which play against a server of their own and
# are not this one's to stop.
not_running() {
    local elsewhere away
    elsewhere=$(others)
    if [ -n "$elsewhere" ]; then
        echo "kill.sh: team $TEAM: $1, yet players of $TEAM run that no record here names (pids:$elsewhere), started with another BREVANE_LOGS or by hand" >&2
        exit 1
    fi
    away=$(team_processes "$TEAM" elsewhere | awk '{printf " %s", $1}')
    if [ -n "$away" ]; then
        echo "kill.sh: team $TEAM is not running ($1) in this network namespace; players of $TEAM run in another one (pids:$away), against a server of their own: stop them there" >&2
    else
        echo "kill.sh: team $TEAM is not running ($1)" >&2
    fi
    exit 1
}

# The lock before the record: a start under way writes its record only
# after its checks (and a build of the program), and finishes with every
# player it started recorded. Neither file: no start has got that far.
LOCK=$(lock_file "$TEAM")
[ -e "$LOCK" ] || [ -e "$PIDS" ] || not_running "no record $PIDS"
if { exec 9<>"$LOCK"; } 2>/dev/null || { exec 9<"$LOCK"; } 2>/dev/null; then
    if ! flock -n 9; then
        holder=$(lock_holder "$LOCK")
        echo "kill.sh: team $TEAM is ${holder}; waiting for it to finish" >&2
        flock 9
    fi
    hold_lock "$LOCK" kill.sh
fi
# Which record is this namespace's, as the start that held the lock left it.
PIDS=$(pid_file "$TEAM")
[ -f "$PIDS" ] || not_running "no record $PIDS"

# The players to stop, "PID:N" each: the live ones of a whole record; for a
# damaged record, which may have lost some, every player of the team found
# by its command line. A damaged record is never removed.
whole=1
if recorded=$(read_record "$PIDS"); then
    targets=$(while read -r n pid _; do
                  [ -z "$n" ] || ! is_player "$pid" "$n" "$TEAM" || printf ' %s:%s' "$pid" "$n"
              done <<< "$recorded")
    if [ -z "$targets" ]; then
        # The record of a team of the name in another namespace: its
        # players have not ended, and the record stays for a kill.sh there.
        away=$(live_players "$TEAM" "$recorded" elsewhere)
        if [ -n "$away" ]; then
            echo "kill.sh: team $TEAM runs in another network namespace (players:$away of the record $PIDS), against a server of its own: stop it there; the record is left in place" >&2
            exit 1
        fi
        rm -f "$PIDS"
        not_running "its recorded players have all ended"
    fi
else
    whole=""
    targets=$(team_processes "$TEAM" | awk '{printf " %s:%s", $1, $2}')
    if [ -z "$targets" ]; then
        echo "kill.sh: the record $PIDS is damaged ($recorded); no player of team $TEAM runs (by the processes' command lines); the record is left in place" >&2
        exit 1
    fi
    echo "kill.sh: the record $PIDS is damaged ($recorded); stopping the players of team $TEAM found by their command lines; the record is left in place" >&2
fi

# Sends signal $1 to the players in $2 ("PID:N" each), each only while it
# still is that player; waits up to $3 s; prints those left.
stop_players() {
    local p left
    for p in $2; do
        is_player "${p%:*}" "${p#*:}" "$TEAM" && kill -s "$1" "${p%:*}" 2>/dev/null || true
    done
    local deadline=$((SECONDS + $3))
    while :; do
        left=""
        for p in $2; do
            is_player "${p%:*}" "${p#*:}" "$TEAM" && left="$left $p"
        done
        if [ -z "$left" ] || [ $SECONDS -ge $deadline ]; then
            break
        fi
        sleep 0.1
    done
    echo "$left"
}

left=$(stop_players INT "$targets" 5)
[ -z "$left" ] || left=$(stop_players TERM "$left" 3)

count=$(echo "$targets" | wc -w)
if [ -n "$left" ]; then
    for p in $left; do
        echo "kill.sh: player ${p#*:} of $TEAM (pid ${p%:*}) did not stop" >&2
    done
    exit 1
fi
[ -z "$whole" ] || rm -f "$PIDS"
# Never "stopped" while players of the team still run: those of a start
# with another BREVANE_LOGS, or by hand.
elsewhere=$(others)
echo "stopped $count players of $TEAM"
if [ -n "$elsewhere" ]; then
    echo "kill.sh: players of team $TEAM still run that $PIDS did not name (pids:$elsewhere), started with another BREVANE_LOGS or by hand" >&2
    exit 1
fi
