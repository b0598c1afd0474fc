#!/usr/bin/env python3
"""Ends the first half in a running server as the trainer and gives the
second half's kick-off a set time into its before-kick-off:

    tools/trainer_half_end.py --port 3212 [--half 300] [--lead 10] \
        [--kick-off-in 2.3] [--play-on 1.0]

It sets the game clock to HALF - LEAD (the trainer's (time T)); the server
then ends the half itself at HALF (300 s in the installed rules, which keep
the sides): its play mode goes to BeforeKickOff and the game clock stands
still there. KICK_OFF_IN seconds (wall clock; the server runs in real time)
after the monitor first shows BeforeKickOff, the trainer gives KickOff_Left;
PLAY_ON seconds after that it sets play on unless the server already has (a
kick-off taker lying does not touch the ball; 0 leaves it to the game), so
that whatever follows happens in play.

Prints one JSON line: the game time the half ended at, the wall-clock
seconds from BeforeKickOff to the kick-off as sent, and the play mode and
game time at the end. Exit status 0 when the kick-off was given, 1 when the
half did not end within LEAD + 5 s, 2 when the monitor port failed. How
far into each robot's beam window the kick-off came is in the relay log
(the server time of the messages that first show each play mode;
tools/half_end_trials.sh reports it).
"""
import argparse
import json
import sys
import time

from trainer_goal import play_on, run


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=3200, help="the server's monitor port")
    ap.add_argument("--half", type=float, default=300.0, help="game time at which the server ends the first half")
    ap.add_argument("--lead", type=float, default=10.0, help="game seconds of play left in the half after the clock is set")
    ap.add_argument("--kick-off-in", type=float, default=2.3,
                    help="seconds from the half's end (BeforeKickOff) to the kick-off")
    ap.add_argument("--play-on", type=float, default=1.0,
                    help="seconds from the kick-off to play on (0: leave it to the game)")
    args = ap.parse_args(argv)

    def half_end(mon):
        out = {"clock_set": args.half - args.lead}
        mon.send("(time %.2f)" % out["clock_set"])
        deadline = time.monotonic() + args.lead + 5.0
        # A half-time pause is seen as the mode changing to BeforeKickOff
        # from a mode of play, at the half's game time.
        while mon.state.play_mode != "BeforeKickOff" or mon.state.time < args.half - 0.5:
            if time.monotonic() > deadline:
                out.update(error="the half did not end", play_mode=mon.state.play_mode, time=mon.state.time)
                print(json.dumps(out))
                return 1
            mon.poll(0.02)
        seen = time.monotonic()
        out.update(half_end=mon.state.time, half=mon.state.half)
        while time.monotonic() < seen + args.kick_off_in:
            mon.poll(min(0.02, max(0.0, seen + args.kick_off_in - time.monotonic())))
        mon.send("(kickOff Left)")
        sent = time.monotonic()
        out["kick_off_after"] = round(sent - seen, 3)
        mon.poll(0.2)
        out["kick_off_mode"] = mon.state.play_mode
        if args.play_on > 0:
            mon.poll(max(0.0, sent + args.play_on - time.monotonic()))
            out["play_on_by"] = "server" if mon.state.play_mode == "PlayOn" else "trainer"
            play_on(mon)
        out.update(play_mode=mon.state.play_mode, time=mon.state.time)
        print(json.dumps(out))
        return 0

    return run(args.port, half_end, "trainer_half_end.py")


if __name__ == "__main__":
    sys.exit(main())
