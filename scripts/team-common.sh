# Shared by start.sh and kill.sh (sourced from the source root): where a
# team's record lives, its lock and its format, and how a player is
# recognised.

LOGS=${BREVANE_LOGS:-logs}
case "$LOGS" in /*) ;; *) LOGS=$PWD/$LOGS ;; esac

# check_usage MAX USAGE ARGS...: --help prints the usage and ends the
# script (status 0); more than MAX arguments end it with status 2.
check_usage() {
    local max=$1 usage=$2
    shift 2
    if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
        echo "usage: $usage"
        exit 0
    fi
    if [ $# -gt "$max" ]; then
        echo "usage: $usage" >&2
        exit 2
    fi
}

# Team names become file names and go into the init message, which ends at
# a space or a parenthesis; the programs refuse the same names, and those
# over 64 characters (the server repeats the name in every player's view).
# A name beginning with '-' reads as an option to every command that takes
# it (kill.sh -h prints the usage): such a team could be started, never
# stopped. The one rule of the scripts: match.py asks this function too.
check_team_name() {
    if [[ ! "$1" =~ ^[A-Za-z0-9_.-]+$ ]] || [ "$1" = . ] || [ "$1" = .. ]; then
        echo "bad team name ${1@Q}: use letters, digits, '_', '-' and '.'" >&2
        return 1
    fi
    if [[ "$1" == -* ]]; then
        echo "bad team name ${1@Q}: it may not begin with '-', which reads as an option" >&2
        return 1
    fi
    if [ ${#1} -gt 64 ]; then
        echo "bad team name of ${#1} characters: at most 64" >&2
        return 1
    fi
}

# The network namespace of this shell. Port 3100 of another namespace is
# another server, and players of the same name there another team: a team
# is recorded in TEAM.pids, unless that is the record of a team of the name
# running in another namespace; then in TEAM@net-N.pids, N this
# namespace's number ('@' is in no team name).
OWN_NET=$(readlink /proc/self/ns/net 2>/dev/null || true)

# in_net NS [elsewhere]: true when NS (a process's network namespace) is
# this shell's, or with elsewhere, another, known one.
in_net() {
    if [ "${2:-}" = elsewhere ]; then
        [ -n "$1" ] && [ "$1" != "$OWN_NET" ]
    else
        [ "$1" = "$OWN_NET" ]
    fi
}

# own_pid_file TEAM: this namespace's record of its own.
own_pid_file() {
    local n=${OWN_NET#net:[}
    if [ -n "$OWN_NET" ]; then echo "$LOGS/$1@net-${n%]}.pids"; else echo "$LOGS/$1.pids"; fi
}

# pid_file TEAM: the record of TEAM for this namespace, its own where it
# has one.
pid_file() {
    local own
    own=$(own_pid_file "$1")
    if [ -e "$own" ]; then echo "$own"; else echo "$LOGS/$1.pids"; fi
}

# One start.sh or kill.sh of a team at a time (of every network namespace:
# which record is whose is decided under it): each holds this file locked
# (flock) while it reads or writes the team's record, and writes into it
# who it is, for the one refused or kept waiting to name.
lock_file() { echo "$LOGS/$1.lock"; }

# hold_lock FILE SCRIPT: once SCRIPT holds lock FILE (fd 9), it names itself
# there until it ends.
hold_lock() {
    echo "$2 $$" > "$1" 2>/dev/null || return 0
    trap ": > $(printf %q "$1") 2>/dev/null || :" EXIT
}

# lock_holder FILE: who holds lock FILE, as "being started by start.sh
# (pid N)"; a holder that has not named itself yet is either script.
lock_holder() {
    local who="" pid=""
    read -r who pid < "$1" 2>/dev/null || :
    case "$who" in
        start.sh) echo "being started by start.sh (pid $pid)" ;;
        kill.sh) echo "being stopped by kill.sh (pid $pid)" ;;
        *) echo "being started or stopped by another start.sh or kill.sh" ;;
    esac
}

# lock_held_here FILE: true when the holder of lock FILE has named itself
# and runs in this network namespace.
lock_held_here() {
    local who="" pid=""
    read -r who pid < "$1" 2>/dev/null || :
    [ -n "$pid" ] && in_net "$(readlink "/proc/$pid/ns/net" 2>/dev/null || true)"
}

# make_folder SCRIPT WHAT DIR: makes folder DIR (named by WHAT, the
# variable that set it) or ends SCRIPT with status 1 in one line.
make_folder() {
    local err
    if ! err=$(mkdir -p -- "$3" 2>&1) || [ ! -d "$3" ]; then
        echo "$1: cannot make the folder $3 ($2): ${err#mkdir: }" >&2
        exit 1
    fi
}

# The team record: a line "N PID LOG" for each player started, then
# "# end COUNT CKSUM", COUNT lines and their cksum. It is written whole to a
# new file that then takes the record's name, so that a reader finds the
# old record or the new one; a record cut short or altered shows as damaged.
# write_record FILE LINES (each line ending in a newline). The lines are
# written by a builtin, the end line and the renaming by a background
# command, which the shell starts with SIGINT ignored: a Ctrl-C reaches
# neither. Its end is seen by the new file's renaming, not by `wait`, which
# a trapped signal cuts short.
write_record() {
    local newlines=${2//[!$'\n']/} job _try
    for _try in 1 2 3; do
        # A failed write (a full disk) is the caller's to say, in its words.
        printf '%s' "$2" 2>/dev/null > "$1.new" || { rm -f "$1.new"; return 1; }
        bash -c 'sum=$(cksum < "$1.new") && echo "# end $2 $sum" >> "$1.new" && mv -f "$1.new" "$1"' \
            write-record "$1" "${#newlines}" 2>/dev/null &
        job=$!
        while [ -e "$1.new" ] && kill -0 "$job" 2>/dev/null; do
            sleep 0.005 || :
        done
        [ -e "$1.new" ] || return 0
    done
    rm -f "$1.new"
    return 1
}

# read_record FILE: prints the player lines of a whole record (status 0),
# or what is wrong with it (status 1).
read_record() {
    local sum
    sum=$(sed '$d' "$1" | cksum) || { echo "it cannot be read"; return 1; }
    awk -v sum="$sum" '
        { line[NR] = $0 }
        END {
            if (NR == 0) { print "it is empty"; exit 1 }
            if (line[NR] != "# end " (NR - 1) " " sum) {
                print "its end line is missing or does not match its lines: cut short or altered"
                exit 1
            }
            for (i = 1; i < NR; i++) {
                split(line[i], f, " ")
                log_ = substr(line[i], length(f[1]) + length(f[2]) + 3)
                if (f[1] !~ /^([1-9]|1[01])$/ || f[2] !~ /^[1-9][0-9]*$/ || seen[f[1]]++ ||
                    line[i] != f[1] " " f[2] " " log_ || log_ !~ ("^/.*/player-" f[1] "\\.log$")) {
                    print "line " i " is not a player'"'"'s line"
                    exit 1
                }
            }
            for (i = 1; i < NR; i++) print line[i]
        }' "$1"
}

# player_args /proc/PID: true when the process runs brevane or brevane-b;
# sets the caller's team and num from its --team= and --num= arguments.
# Read without a pipe: an `echo | grep -q` ends its writer by SIGPIPE when
# grep has matched before the last line is written, and under pipefail a
# running player then passed for an ended one (kill.sh left it running).
player_args() {
    local argv=() arg
    team="" num=""
    mapfile -d "" -t argv 2>/dev/null < "$1/cmdline" || return 1
    case "${argv[0]:-}" in */brevane|*/brevane-b) ;; *) return 1 ;; esac
    for arg in "${argv[@]:1}"; do
        case "$arg" in
            --num=*) num=${arg#--num=} ;;
            --team=*) team=${arg#--team=} ;;
        esac
    done
}

# True when process $1 is player $2 of team $3 as start.sh started it (any
# number when $2 is empty), in this network namespace: a recorded id may
# belong to another program by now, and one of another namespace plays
# against a server of its own. With $4 = elsewhere: the same player, in
# another namespace.
is_player() {
    local team num net
    player_args "/proc/$1" || return 1
    [ "$team" = "$3" ] && { [ -z "$2" ] || [ "$num" = "$2" ]; } || return 1
    net=$(readlink "/proc/$1/ns/net" 2>/dev/null || true)
    in_net "$net" "${4:-}"
}

# The recorded players of team $1 (record lines $2) still running, as " N"
# each: in this network namespace, or with $3 = elsewhere in another one.
live_players() {
    local n pid log out=""
    while read -r n pid log; do
        [ -z "$n" ] || ! is_player "$pid" "$n" "$1" "${3:-}" || out="$out $n"
    done <<< "$2"
    echo "$out"
}

# Every process running as a player of team $1, whoever started it and
# whatever record names it: "PID N" lines, from the command lines. Only
# those of this network namespace (with $2 = elsewhere, only those of
# another one): a match in a namespace of its own plays against a server of
# its own, where the same names are a team of their own.
team_processes() {
    local dir num team net
    # The command line first: reading it forks nothing, and few pass.
    for dir in /proc/[0-9]*; do
        player_args "$dir" && [ "$team" = "$1" ] || continue
        net=$(readlink "$dir/ns/net" 2>/dev/null || true)
        in_net "$net" "${2:-}" && echo "${dir#/proc/} $num"
    done
    return 0
}

# True when process $1 has an established TCP connection to port 3100.
connected() {
    local inodes
    inodes=$(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\].*/\1/p' | tr '\n' ' ')
    [ -n "$inodes" ] || return 1
    awk -v list=" $inodes" '
        FNR > 1 && $4 == "01" && substr($3, index($3, ":") + 1) == "0C1C" &&
            index(list, " " $10 " ") { found = 1 }
        END { exit !found }' "/proc/$1/net/tcp" "/proc/$1/net/tcp6" 2>/dev/null
}
