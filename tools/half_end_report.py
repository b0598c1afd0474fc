#!/usr/bin/env python3
"""Figures of half-end trials (tools/half_end_trials.sh) from their relay
logs: robots thrown on their back as the first half ends, the second
half's kick-off given a set time into their beam window, then a throw in
play.

    tools/half_end_report.py --throw 307 OUT/trial-1 [OUT/trial-2 ...] [--json FILE]

Per robot (each connection of the trial's relay.jsonl):
- its head's height (ground truth) when it first saw BeforeKickOff at the
  half's end: lying below 0.30 m;
- when it took the stand pose in that window (a run of agent frames giving
  the arms and then the legs speeds, as the stand pose's interpolation
  does; a stand-up gives the legs first), counted from its first message of
  BeforeKickOff, as the window is, on the server's clock; the settling of
  a robot down when its head was below 0.45 m then;
- whether it was beamed in the window, and when;
- when the kick-off reached it (its first message of the next mode), and
  its head's height then;
- the throw in play, from the first message at or past game time --throw:
  its head's height then, when it lay (head below 0.25 m), whether the
  fall was seen (a stand-up begun after the throw, as
  tools/standup_trace.py finds them), when it stood (head above 0.45 m
  for a whole second) and the time from lying to standing.
Then per trial whether it met the set-up (some robot began settling before
a kick-off 2.0 to 2.6 s into its window, without a beam) and whether every
robot thrown in play was seen fallen and stood up; and the counts.
"""
import argparse
import json
import os
import re
import sys

from relay import GS_T_RE, MYPOS_RE, NOW_RE, PM_RE
from standup_trace import analyse

UNUM_RE = re.compile(r"\(init \(unum (\d+)\)")
# The stand pose's interpolation names the arm joints before the legs.
STAND_POSE_RE = re.compile(r"^\(lae1 -?\d+\.\d+\).*\(lle1 -?\d+\.\d+\)")
NONZERO_RE = re.compile(r"\([lr][al]e\d -?\d*\.\d*[1-9]\d*\)")
LYING_Z = 0.30
STANDING_Z = 0.45
# A kick-off this far into the window came after the settling began (the
# window's last second but its beam lead) and before its last moment.
KICK_OFF_RANGE = (2.0, 2.6)
RUN = 5  # agent frames in a row that make a stand pose or a stand-up


def read_conns(path):
    """Per connection its unum and one dict per server message: server
    time, game time, play mode, the last head height seen and the agent
    frames that answered it."""
    conns = {}
    with open(path) as f:
        for line in f:
            try:
                d = json.loads(line)
            except json.JSONDecodeError:
                break  # the relay stopped while writing its last line
            c = conns.setdefault(d.get("conn", 0), {"unum": None, "frames": [], "z": None, "pm": None, "gt": None})
            m = d["msg"]
            if d["dir"] == "a2s":
                u = UNUM_RE.search(m)
                if u:
                    c["unum"] = int(u.group(1))
                if c["frames"]:
                    c["frames"][-1]["cmds"].append(m)
                continue
            now = NOW_RE.search(m)
            if not now:
                continue
            for key, rx, conv in (("pm", PM_RE, str), ("gt", GS_T_RE, float)):
                v = rx.search(m)
                if v:
                    c[key] = conv(v.group(1))
            z = MYPOS_RE.search(m)
            if z:
                c["z"] = float(z.group(3))
            c["frames"].append({"t": float(now.group(1)), "gt": c["gt"], "pm": c["pm"], "z": c["z"], "cmds": []})
    return conns


def first_run(frames, lo, hi, test):
    """Index of the first of RUN frames in a row in [lo, hi) with an agent
    frame passing test, or None."""
    n = 0
    for i in range(lo, hi):
        n = n + 1 if any(test(c) for c in frames[i]["cmds"]) else 0
        if n == RUN:
            return i - RUN + 1
    return None


def stand_pose(cmd):
    return bool(STAND_POSE_RE.search(cmd)) and bool(NONZERO_RE.search(cmd))


def robot(frames, throw):
    """The figures of one robot; None without a half's end in its log."""
    half = next((i for i in range(1, len(frames))
                 if frames[i]["pm"] == "BeforeKickOff" and frames[i - 1]["pm"] not in (None, "BeforeKickOff")), None)
    if half is None:
        return None
    start = frames[half]["t"]
    ko = next((i for i in range(half, len(frames)) if frames[i]["pm"] != "BeforeKickOff"), len(frames))
    r = {"half_end_gt": frames[half]["gt"], "head_at_half_end": frames[half]["z"]}
    r["lying_at_half_end"] = r["head_at_half_end"] is not None and r["head_at_half_end"] < LYING_Z
    beam = next((i for i in range(half, ko) if any("(beam " in c for c in frames[i]["cmds"])), None)
    r["beamed_in_window"] = None if beam is None else round(frames[beam]["t"] - start, 2)
    pose = first_run(frames, half, ko if beam is None else beam, stand_pose)
    r["stand_pose_in_window"] = None if pose is None else round(frames[pose]["t"] - start, 2)
    r["settled_down"] = pose is not None and frames[pose]["z"] is not None and frames[pose]["z"] < STANDING_Z
    r["kick_off_in_window"] = round(frames[ko]["t"] - start, 2) if ko < len(frames) else None
    r["head_at_kick_off"] = frames[ko]["z"] if ko < len(frames) else None
    k = next((i for i in range(ko, len(frames)) if (frames[i]["gt"] or 0.0) >= throw), None)
    r["throw"] = None
    if k is not None:
        a = analyse(frames[k:], frames[k]["t"])
        t0 = frames[k]["t"]

        def rel(v):
            return None if v is None else round(v - t0, 2)
        r["throw"] = {"gt": frames[k]["gt"], "pm": frames[k]["pm"], "head": frames[k]["z"], "lie": rel(a["lie"]),
                      "seen": rel(a["first"]), "up": rel(a["up"]),
                      "lie_to_up": None if a["lie_to_up"] is None else round(a["lie_to_up"], 2)}
    r["setup"] = (r["settled_down"] and r["beamed_in_window"] is None and r["kick_off_in_window"] is not None
                  and KICK_OFF_RANGE[0] <= r["kick_off_in_window"] <= KICK_OFF_RANGE[1])
    return r


def trial(folder, throw):
    """The robots of one trial folder by unum, and the trainer's line."""
    out = {"folder": folder, "robots": {}, "trainer": None}
    p = os.path.join(folder, "half_end.json")
    if os.path.exists(p):
        try:
            with open(p) as f:
                out["trainer"] = json.loads(f.read().strip().splitlines()[-1])
        except (ValueError, IndexError):
            pass
    log = os.path.join(folder, "relay.jsonl")
    if os.path.exists(log):
        for n, c in sorted(read_conns(log).items()):
            r = robot(c["frames"], throw)
            if r is not None:
                out["robots"][c["unum"] if c["unum"] is not None else "conn %d" % n] = r
    robots = out["robots"].values()
    thrown = [r for r in robots if r["throw"]]
    out["setup"] = any(r["setup"] for r in robots)
    out["all_seen_and_up"] = bool(thrown) and all(r["throw"]["seen"] is not None and r["throw"]["up"] is not None
                                                 for r in thrown)
    return out


def fmt(v, unit=""):
    return "-" if v is None else ("%.2f%s" % (v, unit) if isinstance(v, float) else "%s%s" % (v, unit))


def describe(n, t):
    lines = []
    tr = t["trainer"] or {}
    lines.append("trial %d (%s): half ended at game time %s; kick-off sent %s s after the monitor showed "
                 "BeforeKickOff; play on by %s" % (n, t["folder"], fmt(tr.get("half_end")),
                                                   fmt(tr.get("kick_off_after")), tr.get("play_on_by", "-")))
    if not t["robots"]:
        lines.append("  no half's end in the relay log")
    lines.append("  unum | head at half end | stand pose | beamed | kick-off | head at KO || throw at | head | "
                 "lying | stand-up begun | standing | lie->up")
    for u, r in t["robots"].items():
        th = r["throw"] or {}
        lines.append("  %4s | %s m %-7s | %s | %s | %s | %s m || %s %s | %s m | %s | %s | %s | %s" % (
            u, fmt(r["head_at_half_end"]), "(lying)" if r["lying_at_half_end"] else "",
            fmt(r["stand_pose_in_window"], " s") + (" (down)" if r["settled_down"] else ""),
            fmt(r["beamed_in_window"], " s"), fmt(r["kick_off_in_window"], " s"), fmt(r["head_at_kick_off"]),
            fmt(th.get("gt")), th.get("pm", "-"), fmt(th.get("head")), fmt(th.get("lie"), " s"),
            fmt(th.get("seen"), " s") if th else "-", fmt(th.get("up"), " s"), fmt(th.get("lie_to_up"), " s")))
    lines.append("  set-up met (a robot settling down before a kick-off %.1f-%.1f s into its window, unbeamed): %s; "
                 "every robot thrown in play seen fallen and standing up: %s"
                 % (KICK_OFF_RANGE[0], KICK_OFF_RANGE[1], "yes" if t["setup"] else "no",
                    "yes" if t["all_seen_and_up"] else "no"))
    return lines


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folders", nargs="+")
    ap.add_argument("--throw", type=float, required=True, help="game time of the throw in play")
    ap.add_argument("--json", help="write the figures as JSON to this file")
    args = ap.parse_args(argv)
    trials = [trial(f, args.throw) for f in args.folders]
    for n, t in enumerate(trials, 1):
        print("\n".join(describe(n, t)))
    setups = [t for t in trials if t["setup"]]
    settled = [r for t in trials for r in t["robots"].values() if r["setup"]]
    ok = [r for r in settled if r["throw"] and r["throw"]["seen"] is not None and r["throw"]["up"] is not None]
    print("summary over %d trials: %d met the set-up, %d of them with every robot seen fallen and standing up in "
          "play; robots settling down before such a kick-off: %d, seen fallen and standing up after the throw "
          "in play: %d" % (len(trials), len(setups), sum(t["all_seen_and_up"] for t in setups), len(settled), len(ok)))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(trials, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
