"""Relay hook that throws robots over by overriding their leg commands.

Every setting is a list separated by ";", taken by the connection's number
(modulo its length), so that several agents on one server can be thrown
in different ways at once:

THROW_CMDS    commands appended to every agent frame during the throw,
              e.g. "(lle3 -6)(rle3 -6)"; they win over the agent's own
              commands for those joints. At the end of the throw the same
              joints get speed 0 once; from then on only the agent commands
              them.
THROW_START   server frame of the connection at which the throw begins
              (default 150: 3 s after connecting).
THROW_AT      game time (the server's (GS (t T)), seconds) at which the
              throw begins, in place of THROW_START: with the trainer's
              goal at a game time (trainer_goal.py --at), the robot is
              thrown a set time before it, whatever the machine's load.
              A THROW_PRE_POSE is held from PRE_POSE_FRAMES frames of game
              time before it.
THROW_FRAMES  length of the throw in frames (default 15: 0.3 s).
THROW_BEAM    "x y heading" (metres, degrees): the robot is beamed there
              around its 30th frame, before kick-off.
THROW_PRE_POSE  e.g. "laj1=-104,raj1=-104": those joints (perceptor names,
              degrees) are held at the given angles for the second before
              the throw, to see how the pose the robot falls in changes
              its stand-up.
THROW_POST_POSE the same, held from the end of the throw on.

THROW_AT may give several game times, separated by "," (e.g. "299.3,307"):
the robot is thrown once at each, the next one armed when a throw has
ended. Before a kick-off the game clock stands still, so the times fall on
either side of it.
"""
import os
import re

HJ_RE = re.compile(r"\(HJ \(n (\w+)\) \(ax ([-0-9.eE]+)\)\)")
PRE_POSE_FRAMES = 50  # the second before the throw
FRAME_SECONDS = 0.02  # the server's cycle
NEVER = 1 << 60


def setting(name, default, conn):
    items = os.environ.get(name, default).split(";")
    return items[conn % len(items)]


def pose(text):
    return [(name, float(v)) for name, v in (item.split("=") for item in text.split(",") if item)]


def hold_pose(state, joints):
    angles = dict((n, float(v)) for n, v in HJ_RE.findall(state.get("msg", "")))
    out = ""
    for name, target in joints:
        if name in angles:
            out += "(%s %.2f)" % (name.replace("j", "e"), (target - angles[name]) / 4.0)
    return out


def throw_time(state, at):
    """The game time of the connection's current throw out of THROW_AT's
    times; once a throw has ended (its joints given speed 0), its state is
    cleared so that the next time starts another."""
    times = at.split(",")
    n = state.get("throw_n", 0)
    if state.get("throw_zeroed") and n + 1 < len(times):
        n = state["throw_n"] = n + 1
        state.pop("throw_from", None)
        state.pop("pose_from", None)
        state.pop("throw_zeroed")
    return times[n]


def hook(msg, state):
    c = state.get("conn", 0)
    cmds = setting("THROW_CMDS", "(lle3 -6)(rle3 -6)", c)
    start = int(setting("THROW_START", "150", c))
    frames = int(setting("THROW_FRAMES", "15", c))
    beam = setting("THROW_BEAM", "", c)
    f = state["frames"]
    at = setting("THROW_AT", "", c)
    at = throw_time(state, at)
    pose_from = start - PRE_POSE_FRAMES
    if at:
        # The throw starts with the first frame at or past that game time
        # and lasts as many frames as it would from a frame number; the
        # pre-pose, not knowing that frame beforehand, from the first at or
        # past the game time as long before it.
        t = state.get("t") or 0.0
        if "throw_from" not in state and t >= float(at):
            state["throw_from"] = f
        if "pose_from" not in state and t >= float(at) - PRE_POSE_FRAMES * FRAME_SECONDS:
            state["pose_from"] = f
        start = state.get("throw_from", NEVER)
        pose_from = state.get("pose_from", NEVER)
    if beam and 30 <= f < 33:
        msg += "(beam %s)" % beam
    pre = pose(setting("THROW_PRE_POSE", "", c))
    if pre and pose_from <= f < start:
        return msg + hold_pose(state, pre)
    if start <= f < start + frames:
        return msg + cmds
    if f >= start + frames:
        if not state.get("throw_zeroed"):
            state["throw_zeroed"] = True
            msg += "".join("(%s 0)" % name for name in re.findall(r"\((\w+) ", cmds))
        msg += hold_pose(state, pose(setting("THROW_POST_POSE", "", c)))
    return msg
