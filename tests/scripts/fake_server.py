"""A stand-in soccer server for the team scripts' tests: it listens on port
3100 of a free loopback address other than 127.0.0.1, accepts any number
of agents and sends each, every 20 ms, a recorded perception message. It
places agents as the real server does: the first two teams to send their
init message, left and right, each number once per team; a placed agent's
next message names its number and side, once.

Run as a program (install_sim), it stands in for the soccer server that
match.sh starts: agents on 127.0.0.1:3100 as above, and a monitor port
with the game state, the placed agents' robots and a clock that runs from
the kick-off, for a match in a network namespace of its own."""
import os
import random
import re
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import simmonitor as sm  # noqa: E402

INIT_RE = re.compile(r"^\(init \(unum (-?\d+)\)\(teamname ([^()\s]+)\)\)$")
MESSAGES = os.path.join(ROOT, "tests", "data", "server_before_kickoff.txt")


def free_loopback(port=3100, tries=50):
    """A bound listening socket on 127.0.x.y:port (x from 100 to 199)."""
    last = None
    for _ in range(tries):
        host = "127.0.%d.%d" % (random.randint(100, 199), random.randint(1, 254))
        s = socket.socket()
        try:
            s.bind((host, port))
            s.listen(16)
            return s
        except OSError as e:
            last = e
            s.close()
    raise OSError("no free loopback address for port %d: %s" % (port, last))


def unused_loopback(port=3100):
    """An address 127.0.x.y where nothing listens on port: bound and closed."""
    s = free_loopback(port)
    host = s.getsockname()[0]
    s.close()
    return host


class Listener:
    """Accepts connections on port 3100 of a free loopback address (or on
    the listening socket given) in a thread of its own and hands each to
    serve(conn)."""

    def __init__(self, sock=None):
        self.lsock = sock or free_loopback()
        self.host = self.lsock.getsockname()[0]
        self.lock = threading.Lock()
        self.socks = []
        self.stopping = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self.stopping:
            try:
                conn, _ = self.lsock.accept()
            except OSError:
                return
            with self.lock:
                self.socks.append(conn)
            self.serve(conn)

    def serve(self, conn):
        """By default a reader and a sender of its own for each connection."""
        threading.Thread(target=self._read, args=(conn,), daemon=True).start()
        threading.Thread(target=self._send, args=(conn,), daemon=True).start()

    def close(self):
        self.stopping = True
        self.lsock.close()
        with self.lock:
            for s in self.socks:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()


class FakeServer(Listener):
    def __init__(self, sock=None):
        with open(MESSAGES) as f:
            self.messages = [line for line in f.read().split("\n") if line]
        # The recorded messages come from a placed agent; who is placed
        # here is this server's choice.
        self.messages = [m.replace("(GS (unum 1) (team left) ", "(GS ") for m in self.messages]
        self.inits = []      # the init messages received, in order
        self.connections = 0
        self.sides = {}      # team -> side, in the order the teams came
        self.placed = []     # (team, number, side, connection) of each agent placed
        self.tell = {}       # connection -> the game state text still to send it
        super().__init__(sock)

    def serve(self, conn):
        with self.lock:
            self.connections += 1
        super().serve(conn)

    def _read(self, conn):
        try:
            for m in sm.messages(conn):
                if m.startswith("(init"):
                    with self.lock:
                        self.inits.append(m)
                        self._place(conn, m)
        except OSError:
            pass
        # A number is free again once its agent has gone.
        with self.lock:
            self.placed = [p for p in self.placed if p[3] is not conn]

    def _place(self, conn, init):
        m = INIT_RE.match(init)
        if not m:
            return
        num, team = int(m.group(1)), m.group(2)
        if team not in self.sides and len(self.sides) < 2:
            self.sides[team] = ("left", "right")[len(self.sides)]
        side = self.sides.get(team)
        if side and 1 <= num <= 11 and not any(p[:2] == (team, num) for p in self.placed):
            self.placed.append((team, num, side, conn))
            self.tell[conn] = "(GS (unum %d) (team %s) " % (num, side)

    def _send(self, conn):
        i = 0
        try:
            while not self.stopping:
                m = self.messages[i % len(self.messages)]
                with self.lock:
                    tell = self.tell.pop(conn, None)
                if tell:
                    m = m.replace("(GS ", tell, 1)
                conn.sendall(sm.frame(m))
                i += 1
                time.sleep(0.02)
        except OSError:
            return


class SilentServer(Listener):
    """Accepts agents and never sends them a word."""

    def serve(self, conn):
        pass


def slt(x, y, z):
    """An upright transform at (x, y, z), as the monitor's SLT."""
    return "(SLT 1 0 0 0 0 1 0 0 0 0 1 0 %g %g %g 1)" % (x, y, z)


def robot_node(side, unum, x):
    """A standing robot as the real server nests it: group, torso, mesh
    offset, the body's mesh with its side and number."""
    return ("(nd TRF %s(nd TRF %s(nd TRF %s(nd StaticMesh (load models/naobody0.obj) (sSc 0.1 0.1 0.1)"
            "(resetMaterials matNum%d mat%s matType0 naowhite)))))"
            % (slt(0, 0, 0), slt(x, 0, 0.38), slt(0, 0, 0), unum, side.capitalize()))


class MonitorPort(Listener):
    """The monitor port of a stand-in soccer server (FakeSim): every 20 ms
    the game state and a robot for each agent the agent port placed;
    (kickOff ...) starts the clock, which runs `step` s of game time per
    message from `start` s."""

    def __init__(self, agents, sock, start=0.0, step=0.1):
        self.agents = agents
        self.time = start
        self.step = step
        self.play_mode = 3 if start > 0 else 0   # PlayOn, BeforeKickOff
        super().__init__(sock)
        threading.Thread(target=self._tick, daemon=True).start()

    def _read(self, conn):
        try:
            for m in sm.messages(conn):
                if m.startswith("(kickOff"):
                    with self.lock:
                        self.play_mode = 3
        except OSError:
            pass

    def _tick(self):
        while not self.stopping:
            time.sleep(0.02)
            with self.lock:
                if self.play_mode == 3:
                    self.time += self.step

    def message(self):
        with self.agents.lock:
            sides = dict(self.agents.sides)
            placed = [(team, num, side) for team, num, side, _ in self.agents.placed]
        with self.lock:
            env = "(time %.2f)(half 1)(score_left 0)(score_right 0)(play_mode %d)" % (self.time, self.play_mode)
        for team, side in sides.items():
            env += "(team_%s %s)" % (side, team)
        robots = "".join(robot_node(side, num, (-1 if side == "left" else 1) * (1 + num))
                         for _, num, side in placed)
        return "(%s)(RSG 0 1)(%s)" % (env, robots)

    def _send(self, conn):
        try:
            while not self.stopping:
                conn.sendall(sm.frame(self.message()))
                time.sleep(0.02)
        except OSError:
            return


# Known by its command line as this file, as the players are by theirs.
SIM = """#!/usr/bin/env bash
exec -a "$0" python3 %s "$@"
"""


def install_sim(folder):
    """A stand-in for the soccer server as bin/rcssserver3d of the install
    folder `folder` (RCSSSERVER3D): FakeServer on its agent port of
    127.0.0.1, MonitorPort on its monitor port. FAKE_SIM_TIME=S: its game
    has kicked off and stands at S s."""
    path = os.path.join(folder, "bin", "rcssserver3d")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(SIM % os.path.abspath(__file__))
    os.chmod(path, 0o755)
    return folder


def main(argv):
    """As the soccer server: --agent-port P --server-port Q; SIGINT ends it."""
    import argparse
    import signal
    ap = argparse.ArgumentParser()
    ap.add_argument("--agent-port", type=int, default=3100)
    ap.add_argument("--server-port", type=int, default=3200)
    args = ap.parse_args(argv)
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))
    socks = []
    for port in (args.agent_port, args.server_port):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen(16)
        socks.append(s)
    agents = FakeServer(socks[0])
    MonitorPort(agents, socks[1], start=float(os.environ.get("FAKE_SIM_TIME", "0")))
    print("stand-in server on 127.0.0.1:%d and %d" % (args.agent_port, args.server_port), flush=True)
    while True:
        signal.pause()


if __name__ == "__main__":
    main(sys.argv[1:])
