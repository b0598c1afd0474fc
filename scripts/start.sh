#!/usr/bin/env bash
# Starts a team: players 1 to 11 of brevane against a soccer server.
#
#   scripts/start.sh [HOST] [TEAM]
#
# HOST is the server's address (default 127.0.0.1; the port is always
# 3100), TEAM the team name (default the program's own, Qorvex-SIM).
# Environment:
#   BREVANE_PROGRAM  brevane (default) or brevane-b
#   BREVANE_PLAYERS  how many players, numbers 1 to N (default 11)
#   BREVANE_LOGS     folder of the logs and of the team records (default logs/)
#   BREVANE_LOG_DIR  folder of this start's player logs, one team's only
#                    (default $BREVANE_LOGS/TEAM-YYYYmmdd-HHMMSS, a new one:
#                    -2, -3... after it when that is taken)
#   BUILD_DIR        build folder of the programs (default build)
#
# Each player runs in the background from the source root, its output in
# player-N.log of the log folder; player-N.status receives its exit status
# when it ends. The team's process ids are recorded in $BREVANE_LOGS/TEAM.pids
# (TEAM@net-N.pids where that is the record of a team of the name running in
# another network namespace, against a server of its own) for
# scripts/kill.sh; one start or kill of a team runs at a time. The script
# returns once every player has connected and its log says the server placed
# it (exit status 0), or says which did not and why (exit status 1); a team
# already running, starting or being stopped (the message names the
# start.sh or kill.sh that holds the team's lock; one of another network
# namespace is waited for, up to 60 s), a log folder that
# cannot be made or written or that holds another team's player files give
# exit status 1, bad arguments (a team name beginning with '-' among them)
# 2, Ctrl-C or SIGTERM 130 (the players started so far are recorded for
# kill.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
# shellcheck source=scripts/team-common.sh
. scripts/team-common.sh

check_usage 2 "scripts/start.sh [HOST] [TEAM]" "$@"
HOST=${1:-127.0.0.1}
TEAM=${2:-Qorvex-SIM}
PROGRAM=${BREVANE_PROGRAM:-brevane}
PLAYERS=${BREVANE_PLAYERS:-11}
BUILD_DIR=${BUILD_DIR:-build}
CONNECT_WAIT=10   # seconds for every player to connect

check_team_name "$TEAM" || exit 2
case "$PROGRAM" in
    brevane|brevane-b) ;;
    *) echo "start.sh: BREVANE_PROGRAM must be brevane or brevane-b, not '$PROGRAM'" >&2; exit 2 ;;
esac
case "$PLAYERS" in
    [1-9]|1[01]) ;;
    *) echo "start.sh: BREVANE_PLAYERS must be 1 to 11, not '$PLAYERS'" >&2; exit 2 ;;
esac
if [ -z "$HOST" ] || [[ "$HOST" == *[[:space:]]* ]]; then
    echo "start.sh: bad server address '$HOST'" >&2
    exit 2
fi

make_folder start.sh BREVANE_LOGS "$LOGS"
LOCK=$(lock_file "$TEAM")
if ! { exec 9>>"$LOCK"; } 2>/dev/null; then
    echo "start.sh: cannot write the team's lock $LOCK: the folder $LOGS (BREVANE_LOGS) takes no new file" >&2
    exit 1
fi
# A start or kill of the team in another network namespace plays against a
# server of its own: this start waits for it (up to LOCK_WAIT s), as two
# matches started together there need. One of this namespace is refused.
LOCK_WAIT=60
lock_deadline=$((SECONDS + LOCK_WAIT))
until flock -n 9; do
    if lock_held_here "$LOCK" || [ $SECONDS -ge $lock_deadline ]; then
        echo "start.sh: team $TEAM is already $(lock_holder "$LOCK") (it holds $LOCK)" >&2
        exit 1
    fi
    sleep 0.1
done
hold_lock "$LOCK" start.sh
# The record this start writes: TEAM.pids, or this network namespace's own
# where TEAM.pids is the record of a team of the name running in another
# namespace, against a server of its own. A record whose players have all
# ended is removed.
PIDS=$LOGS/$TEAM.pids
damaged=""
for rec in "$(own_pid_file "$TEAM")" "$LOGS/$TEAM.pids"; do
    [ -f "$rec" ] || continue
    if recorded=$(read_record "$rec"); then
        alive=$(live_players "$TEAM" "$recorded")
        if [ -n "$alive" ]; then
            echo "start.sh: team $TEAM is already running (players:$alive; see $rec); stop it with scripts/kill.sh $TEAM" >&2
            exit 1
        fi
        if [ -n "$(live_players "$TEAM" "$recorded" elsewhere)" ]; then
            PIDS=$(own_pid_file "$TEAM")
        else
            rm -f "$rec"
        fi
    elif [ -z "$damaged" ]; then
        damaged=$recorded
        PIDS=$rec
    fi
done
# Players of the name that no whole record names: a damaged record's, or
# a start with another BREVANE_LOGS. A second team of one name is never
# placed by the server.
running=$(team_processes "$TEAM" | awk '{printf " %s", $1}')
if [ -n "$running" ] && [ -n "$damaged" ]; then
    echo "start.sh: team $TEAM may be running: its record $PIDS is damaged ($damaged), and players of $TEAM run (pids:$running); stop them with scripts/kill.sh $TEAM" >&2
    exit 1
elif [ -n "$running" ]; then
    echo "start.sh: players of team $TEAM run that its record $PIDS does not name (pids:$running), started with another BREVANE_LOGS or by hand; stop them first" >&2
    exit 1
elif [ -n "$damaged" ]; then
    echo "start.sh: the record $PIDS was damaged ($damaged); no player of $TEAM runs, so a new one replaces it" >&2
fi

LOG_DIR=${BREVANE_LOG_DIR:-}
if [ -z "$LOG_DIR" ]; then
    # A folder of its own: a start of the team in the same second (after a
    # kill, or in another network namespace while that team runs) takes
    # the next name. The team's lock keeps two starts from one name.
    base=$LOGS/$TEAM-$(date +%Y%m%d-%H%M%S)
    LOG_DIR=$base
    n=1
    while [ -e "$LOG_DIR" ]; do
        n=$((n + 1))
        LOG_DIR=$base-$n
    done
fi
make_folder start.sh BREVANE_LOG_DIR "$LOG_DIR"
LOG_DIR=$(cd "$LOG_DIR" && pwd)
# A log folder is one team's: a second team's start there would empty the
# first one's logs and share its .pid and .status files. Its file "team"
# names the team and is held locked by the start under way.
OWNER=$LOG_DIR/team
if ! { exec 8>>"$OWNER"; } 2>/dev/null; then
    echo "start.sh: cannot write in the log folder $LOG_DIR" >&2
    exit 1
fi
if ! flock -n 8; then
    echo "start.sh: the log folder $LOG_DIR is in use by another start.sh; give each team a folder of its own (BREVANE_LOG_DIR)" >&2
    exit 1
fi
owner=$(head -n 1 "$OWNER")
if [ -z "$owner" ] && compgen -G "$LOG_DIR/player-*" >/dev/null; then
    owner="another start"
fi
if [ -n "$owner" ] && [ "$owner" != "$TEAM" ]; then
    [ "$owner" = "another start" ] || owner="team $owner"
    echo "start.sh: the log folder $LOG_DIR holds the player files of $owner; give each team a folder of its own (BREVANE_LOG_DIR)" >&2
    exit 1
fi
if ! err=$({ echo "$TEAM" > "$OWNER"; } 2>&1); then
    echo "start.sh: cannot write in the log folder $LOG_DIR: ${err##*: }" >&2
    exit 1
fi

case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
BIN=$BUILD_DIR/$PROGRAM
if [ ! -x "$BIN" ]; then
    echo "start.sh: $BIN is not built; building it" >&2
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake --build "$BUILD_DIR" --target "$PROGRAM" -j"$(nproc)" >&2
    else
        BUILD_DIR=$BUILD_DIR scripts/setup.sh >&2
    fi
    [ -x "$BIN" ] || { echo "start.sh: building $PROGRAM failed" >&2; exit 1; }
fi

record=""
write_record "$PIDS" "$record" || { echo "start.sh: cannot write the team record $PIDS" >&2; exit 1; }

# The server spawns a robot a while after its connection; robots spawned at
# nearly the same time were seen to collide and to stall the server.
# (BREVANE_START_GAP and BREVANE_PLACE_WAIT shorten the waits for the
# tests' stand-in server and players.)
GAP=${BREVANE_START_GAP:-0.5}
# The program says in its log whether the server placed it, within 3 s of
# the server's clock from its first message; this is how long start.sh
# waits for that word once the players have connected.
PLACE_WAIT=${BREVANE_PLACE_WAIT:-8}
if [[ ! "$GAP" =~ ^[0-9]+(\.[0-9]+)?$ ]] || [[ ! "$PLACE_WAIT" =~ ^[0-9]+$ ]]; then
    echo "start.sh: BREVANE_START_GAP must be seconds and BREVANE_PLACE_WAIT whole seconds" >&2
    exit 2
fi

# Each player gets a waiting shell of its own, in a session of its own (so a
# closed terminal or a Ctrl-C meant for something else does not reach it),
# which records the player's process id and, at its end, its exit status.
# Every id goes into the team record at once, so that an interrupted start
# leaves a record kill.sh can use: a Ctrl-C or SIGTERM only marks the start
# as interrupted, and it ends at the next point where every player launched
# is recorded.
interrupted=""
trap 'interrupted=1' INT TERM
end_if_interrupted() {
    if [ -n "$interrupted" ]; then
        echo "start.sh: interrupted; stop the players started so far with scripts/kill.sh $TEAM" >&2
        exit 130
    fi
}
failed=0
for n in $(seq 1 "$PLAYERS"); do
    end_if_interrupted
    base=$LOG_DIR/player-$n
    rm -f "$base.pid" "$base.status" "$base.status.new"
    # The locks stay with start.sh: a player holding one would refuse the
    # team's next start long after this one. The room of the exit status
    # is taken at the launch and written over in place at the end, so that
    # a disk that filled up meanwhile still takes it; a status that cannot
    # be written leaves no file, never an empty one.
    setsid -w bash -c '"$1" --host="$2" --team="$3" --num="$4" </dev/null >"$5.log" 2>&1 &
                       echo $! >"$5.pid.tmp" && mv "$5.pid.tmp" "$5.pid"
                       echo "   " >"$5.status.new" 2>/dev/null
                       wait $!
                       s=$?
                       { printf "%s\n" $s 1<>"$5.status.new" && truncate -s $((${#s} + 1)) "$5.status.new" &&
                         mv -f "$5.status.new" "$5.status"; } 2>/dev/null || rm -f "$5.status.new"' \
        start-player "$BIN" "$HOST" "$TEAM" "$n" "$base" </dev/null >/dev/null 2>&1 8>&- 9>&- &
    launcher=$!
    # The waiting shell writes the id at once and lives as long as the
    # player; with -w, so does setsid, should it fork. Between the launch and
    # the record only builtins run in the foreground (a Ctrl-C reaches every
    # foreground command): a sleep cut short only shortens the wait.
    deadline=$((SECONDS + 30))
    while [ ! -s "$base.pid" ] && kill -0 "$launcher" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 0.02 || :
    done
    if [ -s "$base.pid" ] && read -r pid < "$base.pid"; then
        record+="$n $pid $base.log"$'\n'
        if ! write_record "$PIDS" "$record"; then
            echo "start.sh: cannot write the team record $PIDS; players started:$(awk 'NF {printf " %s (pid %s)", $1, $2}' <<< "$record")" >&2
            exit 1
        fi
    else
        echo "start.sh: player $n did not start" >&2
        failed=1
    fi
    end_if_interrupted
    [ "$n" = "$PLAYERS" ] || sleep "$GAP" || :
done

pid_of() { awk -v n="$1" '$1 == n {print $2}' <<< "$record"; }
ended() { [ -e "$LOG_DIR/player-$1.status" ]; }
# What player $1's log says of its place: placed, unplaced or nothing.
placement() {
    local log=$LOG_DIR/player-$1.log
    if grep -qF -e "placed by the server as player $1 of $TEAM (left)" \
                -e "placed by the server as player $1 of $TEAM (right)" "$log" 2>/dev/null; then
        echo placed
    elif grep -qF "not placed by the server as player $1 of $TEAM after" "$log" 2>/dev/null; then
        echo unplaced
    else
        echo nothing
    fi
}

# Waits up to $1 s while function $2 holds for some recorded player N.
wait_while() {
    local deadline=$((SECONDS + $1)) pending still n
    pending=$(awk '{print $1}' <<< "$record")
    while [ -n "$pending" ] && [ $SECONDS -lt $deadline ]; do
        end_if_interrupted
        still=""
        for n in $pending; do
            ! "$2" "$n" || still="$still $n"
        done
        pending=$still
        [ -z "$pending" ] || sleep 0.1 || :
    done
}
connecting() { ! connected "$(pid_of "$1")" && ! ended "$1"; }
# The server places two teams of up to 11 players, each number once; an
# agent it does not place stays connected with no robot on the field.
awaiting_place() { ! ended "$1" && connected "$(pid_of "$1")" && [ "$(placement "$1")" = nothing ]; }

# Until each player is connected to port 3100 or has ended, then until each
# connected one has said whether the server placed it.
wait_while "$CONNECT_WAIT" connecting
wait_while "$PLACE_WAIT" awaiting_place
end_if_interrupted

up=0
unplaced=0
while read -r n pid log; do
    [ -n "$n" ] || continue
    if ended "$n" || ! kill -0 "$pid" 2>/dev/null; then
        echo "player $n of $TEAM ended (exit status $(cat "$LOG_DIR/player-$n.status" 2>/dev/null || echo '?')): $(tail -n 1 "$log" 2>/dev/null) (log: $log)" >&2
        failed=1
        continue
    fi
    up=$((up + 1))
    if ! connected "$pid"; then
        echo "player $n of $TEAM: not connected to $HOST:3100 after $CONNECT_WAIT s, still trying (pid $pid, log: $log)" >&2
        failed=1
        continue
    fi
    case $(placement "$n") in
        placed) continue ;;
        unplaced)
            echo "player $n of $TEAM is connected but the server did not place it: $(grep -F "not placed by the server as player $n of $TEAM after" "$log" | tail -n 1) (pid $pid, log: $log)" >&2 ;;
        *)
            # The program says when the server sends it nothing at all, or
            # has closed the connection: then that is the cause.
            silent=$(grep -e "^no message from the server for" -e "^connection closed by the server" "$log" 2>/dev/null | tail -n 1 || :)
            if [ -n "$silent" ]; then
                echo "player $n of $TEAM is connected but not placed after $PLACE_WAIT s: $silent (pid $pid, log: $log)" >&2
            else
                echo "player $n of $TEAM is connected but its log says nothing of a place on the field after $PLACE_WAIT s: the server may not have placed it; it places two teams of up to 11, each number once (a third team, or a number already taken) (pid $pid, log: $log)" >&2
            fi ;;
    esac
    unplaced=$((unplaced + 1))
    failed=1
done <<< "$record"
# A record whose players have all ended is no running team.
if [ "$up" -eq 0 ]; then
    rm -f "$PIDS"
fi

if [ "$failed" = 0 ]; then
    word=players; [ "$PLAYERS" = 1 ] && word=player
    echo "started $PLAYERS $word of $TEAM ($PROGRAM) on $HOST:3100; logs in $LOG_DIR; stop with scripts/kill.sh $TEAM"
    exit 0
fi
placed_note=""
[ "$unplaced" = 0 ] || placed_note=", $unplaced not placed by the server"
echo "start.sh: $up of $PLAYERS players of $TEAM are running$placed_note; logs in $LOG_DIR" >&2
exit 1
