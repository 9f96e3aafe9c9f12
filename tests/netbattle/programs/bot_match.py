#!/usr/bin/env python3
"""Two unattended programs of one game build fight a best-of-three through
tovra_server and the test forwarder.

  bot_match.py lossy PROGRAM SERVER CARTRIDGE    5 % loss, 80 +- 40 ms, reordering
  bot_match.py calm-vs-lossy PROGRAM SERVER CARTRIDGE   the same room seed twice
  bot_match.py kill PROGRAM SERVER CARTRIDGE     one peer killed mid-match
  bot_match.py one-sided-assists PROGRAM SERVER CARTRIDGE   --buster-mult 100 --damage-pct 0 on one side
  bot_match.py desync PROGRAM SERVER CARTRIDGE   a hidden random draw on one side
  bot_match.py stranger PROGRAM SERVER CARTRIDGE   a third address sends datagrams with the players' tokens
  bot_match.py silent-stranger PROGRAM SERVER CARTRIDGE   the guest unheard for 8 s while a third address sends its datagrams
  bot_match.py outage PROGRAM SERVER CARTRIDGE   30 s without any datagram from the first round commit on
  bot_match.py upstream-outage PROGRAM SERVER CARTRIDGE   the same, but only what the guest sends is lost
  bot_match.py suspend PROGRAM SERVER CARTRIDGE  the guest stopped for 20 s as it commits its first round
  bot_match.py heavy-loss PROGRAM SERVER CARTRIDGE   30 % loss, 250 +- 200 ms: most digests still compared
  bot_match.py http-stranger PROGRAM SERVER CARTRIDGE   mid-match lobby leaves and creates with the players'
                                                        tokens from a third address, and the host's uid alone
  bot_match.py http-leave PROGRAM SERVER CARTRIDGE   mid-match, the guest's leave from the guest's own address
  bot_match.py join-flood PROGRAM SERVER CARTRIDGE [SEED]   a third address asks for a quick match 20 times a
                                                        second, never binding, from before the guest joins
  bot_match.py join-flood-slow PROGRAM SERVER CARTRIDGE [SEED]   the same 5 times a second, at 200 ms delay

  bot_match.py seat-taken PROGRAM SERVER CARTRIDGE   two quick-match guests given one room, their binds held
                                                        back a second: the second to bind asks again and plays
                                                        in a room that opens later
  bot_match.py token-put-out PROGRAM SERVER CARTRIDGE   a quick-match guest stopped as it joins while joins
                                                        from its address put its token out: resumed, it asks
                                                        again and plays
  bot_match.py token-expired PROGRAM SERVER CARTRIDGE   the same, stopped past the time its token is kept

SEED, where taken, is the room seed and the forwarder's (default 1234567 and 7).

Each run has its own server, forwarder and copies of the cartridge, so runs
of several builds can go on side by side."""
import asyncio
import hashlib
import http.client
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOSSY = ["--loss", "0.05", "--delay-ms", "80", "--jitter-ms", "40", "--reorder", "0.05"]
CALM = []
HEAVY = ["--loss", "0.3", "--delay-ms", "250", "--jitter-ms", "200"]
# A wait for a silent peer ends after 192 frames of 62 ms; then the result
# screen and the exit, with room for a loaded machine.
WAIT_BOUND = 192 * 0.062
END_SLACK = 10
ROOM_SEED = "1234567"
RUN_LIMIT = 150  # seconds a whole match may take under the sanitizers


def free_port():
    # TCP and UDP on one number, drawn below the system's ephemeral range: a
    # port the system handed out once goes next to any client socket of a
    # test running beside this one, before the server here binds it.
    low = 32768
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = max(2049, int(f.read().split()[0]))
    except (OSError, ValueError, IndexError):
        pass
    draw = random.SystemRandom()
    for _ in range(200):
        port = draw.randrange(max(1024, low // 2), low)
        t = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            t.bind(("127.0.0.1", port))
            u.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
        finally:
            t.close()
            u.close()
    raise RuntimeError("no free port")


def wait_for_line(proc, text, limit=20):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        line = proc.stdout.readline()
        if text in line:
            return True
        if not line and proc.poll() is not None:
            return False
    return False


class Net:
    """A server and a forwarder in front of it."""

    def __init__(self, server, faults, work, seed=None):
        self.port = free_port()
        self.front = free_port()
        data = os.path.join(work, "server_data")
        os.makedirs(data)
        self.server = subprocess.Popen([server, "--port", str(self.port), "--bind", "127.0.0.1", "--data-dir", data,
                                        "--quiet", "--room-seed", str(seed) if seed else ROOM_SEED],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if not wait_for_line(self.server, "listening"):
            raise RuntimeError("server did not start")
        self.forwarder = subprocess.Popen([sys.executable, os.path.join(HERE, "forwarder.py"), "--listen",
                                           str(self.front), "--upstream", str(self.port),
                                           "--seed", str(seed) if seed else "7",
                                           "--lifetime", str(RUN_LIMIT + 30)] + faults,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if not wait_for_line(self.forwarder, "forwarder ready"):
            raise RuntimeError("forwarder did not start")
        # The forwarder's later lines ("commit seen slot=N", "outage
        # started"), each with the time it was read.
        self.events = {}
        self.event = threading.Condition()
        threading.Thread(target=self._read_events, daemon=True).start()

    def _read_events(self):
        for line in self.forwarder.stdout:
            with self.event:
                self.events.setdefault(line.strip(), time.monotonic())
                self.event.notify_all()

    def wait_event(self, text, limit):
        with self.event:
            self.event.wait_for(lambda: text in self.events, timeout=limit)
            return self.events.get(text)

    def wait_line(self, start, limit):
        """The first event line that starts with `start`, or None."""
        def found():
            return next((e for e in self.events if e.startswith(start)), None)
        with self.event:
            self.event.wait_for(lambda: found() is not None, timeout=limit)
            return found()

    def slots(self, tag):
        """Each slot's room and token, as the forwarder saw them."""
        out = {}
        for slot in (1, 2):
            line = self.wait_line("slot seen slot=%d " % slot, RUN_LIMIT)
            check(line is not None, "%s: slot %d never sent a datagram" % (tag, slot))
            out[slot] = dict(kv.split("=") for kv in line.split()[2:])
        return out

    def lobby(self, source, target):
        """A POST to the server's lobby from `source`, a loopback address,
        straight to the server (what the forwarder passes on comes from
        127.0.0.1): its status and body."""
        return lobby_post(self.port, source, target)

    def close(self):
        for p in (self.forwarder, self.server):
            p.kill()
            p.wait()


def sav_files(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for f in files:
            if f.endswith(".sav") or f == "controls.cfg":
                path = os.path.join(root, f)
                with open(path, "rb") as fh:
                    out[os.path.relpath(path, folder)] = hashlib.sha256(fh.read()).hexdigest()
    return out


def game_files(program):
    """The build's jar and .sp inside the cartridge, by the program's name."""
    name = os.path.basename(program)
    game = "VyR" if "_vyr_" in name else "QeB"
    folder = "assets/" + game + ("" if name.endswith("_en") else "_jp")
    return ["--jar", "%s/bin/%s.jar" % (folder, game), "--sp", "%s/sp/%s.sp" % (folder, game)]


def start_bot(program, folder, port, role, extra=(), env=None):
    args = [program] + game_files(program) + ["--headless", "--fast-forward",
            "--pvp-auto-bot", "--server", "127.0.0.1:%d" % port]
    args += ["--pvp-create", "--pvp-bo3"] if role == "host" else ["--pvp-join", "0"]
    args += list(extra)
    return subprocess.Popen(args, cwd=folder, stdout=open(os.path.join(folder, "out.txt"), "w"),
                            stderr=open(os.path.join(folder, "err.txt"), "w"),
                            env=dict(os.environ, **(env or {})))


def prepare(program, cartridge, work, name, port):
    folder = os.path.join(work, name)
    shutil.copytree(cartridge, folder)
    # A first run of single play leaves the player's save and settings. The
    # second game writes the server's address into its save as it starts and
    # saves again once its title has run a while, so its run names the
    # server the match will use and lasts past that: what the save holds
    # before the match is then what the bot's own start leaves.
    frames = "2400" if "_vyr_" in os.path.basename(program) else "600"
    subprocess.run([program] + game_files(program) + ["--headless", "--fast-forward", "--max-frames", frames,
                                                      "--server", "127.0.0.1:%d" % port], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    return folder


def read(folder, name):
    with open(os.path.join(folder, name)) as f:
        return f.read()


def result_fields(text):
    m = re.search(r"^\[PvP BOT RESULT\] (.*)$", text, re.M)
    if not m:
        return None
    return dict(kv.split("=") for kv in m.group(1).split())


def digests(text):
    return re.findall(r"^\[PvP BOT DIGEST\] .*$", text, re.M)


def ticks_played(text, last_game_turns):
    """The match's ticks, at least: the result line's turn count is the last
    game's (each game counts from 0); an earlier game lasted at least up to
    its last digest line."""
    last = {}
    for game, turn in re.findall(r"^\[PvP BOT DIGEST\] game=(\d+) round=\d+ turn=(\d+) ", text, re.M):
        last[int(game)] = max(last.get(int(game), 0), int(turn))
    final = max(last) if last else 0
    return sum(t for g, t in last.items() if g != final) + last_game_turns


def end_line(text):
    m = re.search(r"^\[PvP BOT END\] end=(\w+) compared=(\d+)$", text, re.M)
    return (m.group(1), int(m.group(2))) if m else (None, 0)


def lobby_post(port, source, target):
    """A POST of `target` to the lobby on `port` from the loopback address
    `source`: its status and body."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=5, source_address=(source, 0))
    try:
        c.request("POST", target, body=b"")
        r = c.getresponse()
        return r.status, r.read().decode("utf-8", "replace")
    finally:
        c.close()


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


def play(program, server, cartridge, work, tag, faults, host_extra=(), host_env=None, during=None, seed=None,
         before_guest=None):
    net = Net(server, faults, os.path.join(work, tag), seed)
    try:
        a = prepare(program, cartridge, work, tag + "_host", net.front)
        b = prepare(program, cartridge, work, tag + "_guest", net.front)
        before = (sav_files(a), sav_files(b))
        pa = start_bot(program, a, net.front, "host", host_extra, host_env)
        time.sleep(0.3)
        if before_guest:
            before_guest(net, pa)
        pb = start_bot(program, b, net.front, "guest")
        if during:
            try:
                during(net, pa, pb)
            except Failure:
                for p in (pa, pb):
                    p.send_signal(signal.SIGCONT)
                    p.kill()
                raise
        codes, ended = [], []
        for p in (pa, pb):
            try:
                codes.append(p.wait(timeout=RUN_LIMIT))
                ended.append(time.monotonic())
            except subprocess.TimeoutExpired:
                pa.kill()
                pb.kill()
                raise Failure("%s: a bot run did not end within %d s" % (tag, RUN_LIMIT))
        after = (sav_files(a), sav_files(b))
        return {"codes": codes, "ended": ended, "events": dict(net.events),
                "out": (read(a, "out.txt"), read(b, "out.txt")),
                "err": (read(a, "err.txt"), read(b, "err.txt")), "before": before, "after": after}
    finally:
        net.close()


def check_agreed(run, tag):
    out = run["out"]
    check(run["codes"] == [0, 0], "%s: exit codes %s\n%s\n%s" % (tag, run["codes"], run["err"][0][-2000:],
                                                                 run["err"][1][-2000:]))
    r = [result_fields(o) for o in out]
    check(r[0] and r[1], "%s: a result line is missing" % tag)
    for k in ("winner", "bo3", "games", "w0", "w1", "turns", "rounds", "hp0", "hp1"):
        check(r[0][k] == r[1][k], "%s: the sides disagree on %s: %s / %s" % (tag, k, r[0][k], r[1][k]))
    check(r[0]["desyncs"] == "0" and r[1]["desyncs"] == "0", "%s: desyncs %s" % (tag, r))
    check(r[0]["bo3"] == "1" and 2 <= int(r[0]["games"]) <= 3, "%s: not a best-of-three: %s" % (tag, r[0]))
    check(digests(out[0]) == digests(out[1]) and digests(out[0]), "%s: the digest streams differ" % tag)
    for o in out:
        end, compared = end_line(o)
        check(end == "finished", "%s: end line %s" % (tag, end))
        # A digest known only after its turn's packet went out follows in
        # that packet sent again, so a slow link too compares most turns.
        ticks = ticks_played(o, int(r[0]["turns"]))
        check(compared * 2 >= ticks, "%s: only %d digests compared of %d ticks" % (tag, compared, ticks))
        print("%s: %d digests compared of %d ticks" % (tag, compared, ticks))
    check(run["before"] == run["after"], "%s: a save or settings file changed during the match" % tag)
    return r[0]


def stranger_match(program, server, cartridge, work):
    """Datagrams with a slot's room and token from a third address, copied
    as they are and turned into leave and match end, change nothing: the
    match plays to its end on both sides."""
    check_agreed(play(program, server, cartridge, work, "stranger", CALM + ["--stranger", "0.2"]), "stranger")


def silent_stranger_match(program, server, cartridge, work):
    """The guest's datagrams are lost for 8 s from the first round commit on
    while a third address sends copies of the room's datagrams, the guest's
    among them, and leave and match end made of them: the relay keeps the
    guest's slot where it bound, and the match plays to an agreeing end."""
    run = play(program, server, cartridge, work, "silent-stranger",
               CALM + ["--stranger", "0.5", "--outage-on-commit", "8", "--outage-from-slot", "2"])
    events = run["events"]
    check("outage started" in events, "silent-stranger: the match never reached a round commit")
    ended = [e for e in events if e.startswith("outage ended stranger=")]
    check(ended, "silent-stranger: the silence never ended")
    forged = int(ended[0].split("=")[1])
    check(forged > 0, "silent-stranger: the stranger sent nothing while the guest was silent")
    print("silent-stranger: %d datagrams from the stranger while the guest was silent" % forged)
    check_agreed(run, "silent-stranger")


# How a match that could not go on ends, by exit code: the end line's word
# and the notices the side may be shown. Either way the side is judged the
# winner.
EARLY_ENDS = {
    4: ("timeout", ("对手连接超时，判定获胜!", "对战同步超时，判定获胜!")),
    5: ("disconnect", ("对手连接已断开，判定获胜!",)),
}


def check_won_early(code, out, err, tag):
    """A side that ended with the time-out or the leave code: its result line
    names it the winner, its end line says how, and it was told why."""
    check(code in EARLY_ENDS, "%s: exit code %d, wanted the time-out (4) or disconnect (5) code\n%s"
          % (tag, code, err[-1500:]))
    word, notices = EARLY_ENDS[code]
    r = result_fields(out)
    check(r is not None, "%s: no result line" % tag)
    check(r["winner"] == r["local_idx"], "%s: winner=%s, wanted this side (%s)" % (tag, r["winner"], r["local_idx"]))
    check(end_line(out)[0] == word, "%s: end line %s, wanted %s" % (tag, end_line(out)[0], word))
    told = re.findall(r"^\[PvP NOTICE\] (.*)$", err, re.M)
    check(told and told[-1] in notices, "%s: notices %s, wanted one of %s" % (tag, told, notices))


def check_timed_out(run, tag, since, bound, codes=(4,), since_what="the fault began", timed=(0, 1)):
    """Each side ended with one of `codes`, judged the winner; those in
    `timed` within `bound` seconds of `since`."""
    for side, o in enumerate(run["out"]):
        check(run["codes"][side] in codes, "%s: exit codes %s, wanted %s on both\n%s\n%s"
              % (tag, run["codes"], codes, run["err"][0][-1500:], run["err"][1][-1500:]))
        check_won_early(run["codes"][side], o, run["err"][side], "%s: side %d" % (tag, side))
        if side not in timed:
            print("%s: side %d exit %d, judged the winner" % (tag, side, run["codes"][side]))
            continue
        took = run["ended"][side] - since
        check(took <= bound, "%s: side %d took %.1f s to end" % (tag, side, took))
        print("%s: side %d ended %.1f s after %s, exit %d, judged the winner"
              % (tag, side, took, since_what, run["codes"][side]))


def outage_run(program, server, cartridge, work, one_way):
    """30 s of silence from the first round commit on, both ways or of the
    guest's upstream only. Both ways, each side waits the other out: both
    are judged the winner. One way, the guest may instead hear the host
    leave."""
    tag = "upstream-outage" if one_way else "outage"
    faults = CALM + ["--outage-on-commit", "30"] + (["--outage-from-slot", "2"] if one_way else [])
    run = play(program, server, cartridge, work, tag, faults)
    since = run["events"].get("outage started")
    check(since is not None, "%s: the match never reached a round commit" % tag)
    check_timed_out(run, tag, since, WAIT_BOUND + END_SLACK, (4, 5) if one_way else (4,))


def suspend_run(program, server, cartridge, work):
    stopped = {}

    def suspend_guest(net, pa, pb):
        t = net.wait_event("commit seen slot=2", RUN_LIMIT)
        check(t is not None, "suspend: the guest never committed a round")
        pb.send_signal(signal.SIGSTOP)
        stopped["at"] = time.monotonic()
        # The host's wait must end on its own while the guest stands still.
        while time.monotonic() - stopped["at"] < 20:
            if "host" not in stopped and pa.poll() is not None:
                stopped["host"] = time.monotonic()
            time.sleep(0.05)
        stopped["resumed"] = time.monotonic()
        pb.send_signal(signal.SIGCONT)

    run = play(program, server, cartridge, work, "suspend", ["--delay-ms", "40"], during=suspend_guest)
    took = stopped.get("host", run["ended"][0]) - stopped["at"]
    check(took <= WAIT_BOUND + END_SLACK, "suspend: the host took %.1f s to end" % took)
    print("suspend: the host ended %.1f s after the guest stopped" % took)
    # The guest, resumed, finds its peer silent for longer than the bound.
    # The host's end was timed above: the run only reads its exit once the
    # guest is resumed.
    check_timed_out(run, "suspend", stopped["resumed"], END_SLACK, since_what="the guest resumed", timed=(1,))


def mid_match(net, tag):
    """Waits until both sides have committed a round; each slot's room and token."""
    for slot in (1, 2):
        check(net.wait_event("commit seen slot=%d" % slot, RUN_LIMIT) is not None,
              "%s: slot %d never committed a round" % (tag, slot))
    return net.slots(tag)


def http_stranger_match(program, server, cartridge, work):
    """Mid-match, a third address leaves with each slot's token and makes
    a room with the host's uid and token, and the host's own address makes
    one with the host's uid alone: the match plays on to an agreeing end."""
    tag = "http-stranger"
    uid = "HTTPHOST"
    said = {}

    def attack(net, pa, pb):
        slots = mid_match(net, tag)
        room = slots[1]["room"]
        for slot in (1, 2):
            said["leave %d" % slot] = net.lobby("127.0.0.2", "/pvp/leave?room=%s&token=%s"
                                                % (room, slots[slot]["token"]))
        said["create"] = net.lobby("127.0.0.2", "/pvp/create?uid=%s&game=x&token=%s" % (uid, slots[1]["token"]))
        said["uid alone"] = net.lobby("127.0.0.1", "/pvp/create?uid=%s&game=x" % uid)
        said["alive"] = pa.poll() is None and pb.poll() is None

    run = play(program, server, cartridge, work, tag, CALM, host_extra=["--uid", uid], during=attack)
    check(said.get("alive"), "%s: a side had ended before the requests" % tag)
    # Refused, and answered so: the slot's token from another address than the slot's.
    for slot in (1, 2):
        check(said["leave %d" % slot] == (403, '{"ok":false,"error":"wrong_address"}'),
              "%s: leave %d: %s" % (tag, slot, said["leave %d" % slot]))
    # Refused: the uid's slot token from another address than the slot's.
    check(said["create"][0] == 409, "%s: the stranger's create: %s" % (tag, said["create"]))
    check(said["uid alone"][0] == 200, "%s: the create by uid alone: %s" % (tag, said["uid alone"]))
    check_agreed(run, tag)


def http_leave_run(program, server, cartridge, work):
    """Mid-match, the guest's leave from the guest's own address ends the
    room: the host hears it and ends at once, the guest waits out its
    peer's silence; both are judged the winner."""
    tag = "http-leave"
    said = {}

    def leave(net, pa, pb):
        slots = mid_match(net, tag)
        said["at"] = time.monotonic()
        said["leave"] = net.lobby("127.0.0.1", "/pvp/leave?room=%s&token=%s" % (slots[2]["room"], slots[2]["token"]))

    run = play(program, server, cartridge, work, tag, CALM, during=leave)
    check(said.get("leave") == (200, '{"ok":true}'), "%s: the leave: %s" % (tag, said.get("leave")))
    check(run["codes"] == [5, 4], "%s: exit codes %s, wanted 5 (host) and 4 (guest)\n%s\n%s"
          % (tag, run["codes"], run["err"][0][-1500:], run["err"][1][-1500:]))
    check_timed_out(run, tag, said["at"], WAIT_BOUND + END_SLACK, (4, 5), "the leave")
    host_took = run["ended"][0] - said["at"]
    check(host_took <= END_SLACK, "%s: the host took %.1f s to hear the leave" % (tag, host_took))


def join_flood_run(program, server, cartridge, work, seed, per_second, faults):
    """A third address asks for a quick match `per_second` times a second
    and never binds, from before the guest joins to the match's end: its
    joins hold no seat, the guest's bind takes the host's room, and the
    match plays to an agreeing end."""
    tag = "join-flood"
    game = "vyr" if "_vyr_" in os.path.basename(program) else "qeb"
    stop = threading.Event()
    said = {"joins": 0, "given": 0, "other": []}

    def flood(net):
        while not stop.is_set():
            status, body = net.lobby("127.0.0.2", "/pvp/join?uid=STRANGER&name=Stranger&game=" + game)
            said["joins"] += 1
            if status == 200:
                said["given"] += 1
            elif status != 404:
                said["other"].append((status, body))
            stop.wait(1.0 / per_second)

    def start_flood(net, pa):
        threading.Thread(target=flood, args=(net,), daemon=True).start()
        # The guest starts once the stranger has been given the host's room.
        end = time.monotonic() + RUN_LIMIT
        while said["given"] == 0:
            check(time.monotonic() < end and pa.poll() is None, "%s: the host's room never opened" % tag)
            time.sleep(0.02)

    try:
        run = play(program, server, cartridge, work, tag, faults, seed=seed, before_guest=start_flood)
    finally:
        stop.set()
    check(not said["other"], "%s: the stranger's joins were answered %s" % (tag, said["other"][:3]))
    print("%s: seed %s, %d joins of the stranger (%d given the room), %s" % (tag, seed, said["joins"], said["given"],
                                                                          " ".join(faults) or "no delay"))
    check_agreed(run, tag)


SEAT_TAKEN = "房间已被其他玩家加入，正在寻找其他房间..."


def seat_taken_run(program, server, cartridge, work):
    """One room open and two quick-match guests started together, whose
    binds the network holds back a second: both are given the room, the
    first bind takes it, and the other guest is told at once, asks for a
    quick match again and plays in a second host's room, which opens a few
    seconds later. Both matches play to agreeing ends, and every file is as
    it was."""
    tag = "seat-taken"
    game = "vyr" if "_vyr_" in os.path.basename(program) else "qeb"
    net = Net(server, CALM + ["--bind-delay-ms", "1000"], os.path.join(work, tag))
    names = ("host1", "guest1", "guest2", "host2")
    procs = {}
    try:
        folders = {n: prepare(program, cartridge, work, tag + "_" + n, net.front) for n in names}
        before = {n: sav_files(folders[n]) for n in names}
        procs["host1"] = start_bot(program, folders["host1"], net.front, "host")
        end = time.monotonic() + RUN_LIMIT
        while True:
            c = http.client.HTTPConnection("127.0.0.1", net.port, timeout=5)
            try:
                c.request("GET", "/pvp/rooms?game=" + game)
                listed = '"room_id"' in c.getresponse().read().decode("utf-8", "replace")
            finally:
                c.close()
            if listed:
                break
            check(time.monotonic() < end and procs["host1"].poll() is None, "%s: the first room never opened" % tag)
            time.sleep(0.05)
        for n in ("guest1", "guest2"):
            procs[n] = start_bot(program, folders[n], net.front, "guest")
        time.sleep(3)
        procs["host2"] = start_bot(program, folders["host2"], net.front, "host")
        codes = {}
        for n in names:
            try:
                codes[n] = procs[n].wait(timeout=max(1, end - time.monotonic()))
            except subprocess.TimeoutExpired:
                raise Failure("%s: %s did not end within %d s" % (tag, n, RUN_LIMIT))
        out = {n: read(folders[n], "out.txt") for n in names}
        err = {n: read(folders[n], "err.txt") for n in names}
        check(all(c == 0 for c in codes.values()), "%s: exit codes %s\n%s" % (
            tag, codes, "\n".join("%s: %s" % (n, err[n][-1500:]) for n in names if codes[n] != 0)))
        told = [n for n in ("guest1", "guest2") if "[PvP NOTICE] " + SEAT_TAKEN in err[n]]
        check(len(told) == 1, "%s: the guests told their seat was taken: %s" % (tag, told))
        # Each guest's match is one of the hosts', to the digest; each host
        # had one guest, so all four ending means the two rooms each played.
        for g in ("guest1", "guest2"):
            rg = result_fields(out[g])
            check(rg and rg["desyncs"] == "0", "%s: %s: %s" % (tag, g, rg))
            keys = ("winner", "bo3", "games", "w0", "w1", "turns", "rounds", "hp0", "hp1")
            check(any(result_fields(out[h]) and all(result_fields(out[h])[k] == rg[k] for k in keys) and
                      digests(out[h]) == digests(out[g]) and digests(out[g]) for h in ("host1", "host2")),
                  "%s: %s's match agrees with no host's" % (tag, g))
        for n in names:
            check(end_line(out[n])[0] == "finished", "%s: %s: end line %s" % (tag, n, end_line(out[n])[0]))
            check(sav_files(folders[n]) == before[n], "%s: %s's save or settings changed" % (tag, n))
        print("%s: %s was told its seat was taken, asked again and played" % (tag, told[0]))
    finally:
        for p in procs.values():
            if p.poll() is None:
                p.kill()
                p.wait()
        net.close()


# Quick-match tokens the lobby keeps at once, and how long it keeps one
# after its join (s).
SEAT_TOKENS = 32768
SEAT_TOKEN_S = 24


def lobby_joins(port, source, target, count, at_once=16):
    """`count` lobby POSTs of `target` from `source`, `at_once` of them at a
    time: how many of them were answered 200."""
    request = ("POST %s HTTP/1.1\r\nHost: tovra\r\nContent-Length: 0\r\n\r\n" % target).encode()

    async def one(gate, said):
        async with gate:
            r, w = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
            try:
                w.write(request)
                answer = await asyncio.wait_for(r.read(), 10)
            finally:
                w.close()
            said.append(answer.startswith(b"HTTP/1.1 200 "))

    async def all_of_them():
        gate, said = asyncio.Semaphore(at_once), []
        await asyncio.gather(*(one(gate, said) for _ in range(count)))
        return sum(said)

    return asyncio.run(all_of_them())


def token_gone_run(program, server, cartridge, work, put_out):
    """One room open and a quick-match guest whose binds are lost from its
    join on; it is stopped there, as a suspended program, while its token
    goes: put out by as many joins from its own address as the lobby keeps
    tokens (`put_out`), or past the time the lobby keeps it. Resumed, its
    bind is answered at once: it is shown that its seat went, asks for a
    quick match again and plays the host's room to an agreeing end, and
    every file is as it was."""
    tag = "token-put-out" if put_out else "token-expired"
    game = "vyr" if "_vyr_" in os.path.basename(program) else "qeb"
    said = {}

    def stop_guest(net, pa, pb):
        line = net.wait_line("slot seen slot=2 ", RUN_LIMIT)
        check(line is not None, "%s: the guest never bound" % tag)
        pb.send_signal(signal.SIGSTOP)
        joined = net.events[line]
        if put_out:
            # What the forwarder passes on comes from 127.0.0.1, the guest's
            # join too: its token is that address's oldest.
            said["joins"] = lobby_joins(net.port, "127.0.0.1", "/pvp/join?uid=CARRIER&name=Neighbour&game=" + game,
                                        SEAT_TOKENS)
            said["took"] = time.monotonic() - joined
        else:
            time.sleep(max(0.0, joined + SEAT_TOKEN_S + 2 - time.monotonic()))
        said["alive"] = pa.poll() is None and pb.poll() is None
        net.forwarder.send_signal(signal.SIGUSR1)
        pb.send_signal(signal.SIGCONT)

    run = play(program, server, cartridge, work, tag, CALM + ["--hold-guest-binds"], during=stop_guest)
    check(said.get("alive"), "%s: a side ended while the guest was stopped" % tag)
    if put_out:
        check(said["joins"] == SEAT_TOKENS, "%s: %d of the %d joins were answered 200" % (tag, said["joins"],
                                                                                          SEAT_TOKENS))
    check("[PvP NOTICE] " + SEAT_TAKEN in run["err"][1], "%s: the guest was not told its seat went\n%s"
          % (tag, run["err"][1][-1500:]))
    check_agreed(run, tag)
    if put_out:
        # Slower joins than that leave the token past its time instead: the
        # guest hears the same.
        print("%s: %d joins from the guest's address in %.1f s after its join%s" % (
            tag, said["joins"], said["took"], "" if said["took"] < SEAT_TOKEN_S else ", past the time its token is kept"))
    print("%s: the guest was told its seat went, asked again and played" % tag)


def heavy_loss_run(program, server, cartridge, work):
    run = play(program, server, cartridge, work, "heavy", HEAVY)
    check(run["codes"] == [0, 0], "heavy: exit codes %s\n%s\n%s" % (run["codes"], run["err"][0][-1500:],
                                                                   run["err"][1][-1500:]))
    r = [result_fields(o) for o in run["out"]]
    check(r[0] and r[1] and r[0]["winner"] == r[1]["winner"], "heavy: the results differ: %s" % r)
    check(digests(run["out"][0]) == digests(run["out"][1]), "heavy: the digest streams differ")
    for o in run["out"]:
        _, compared = end_line(o)
        ticks = ticks_played(o, int(r[0]["turns"]))
        check(compared * 10 >= ticks * 9, "heavy: only %d digests compared of %d ticks" % (compared, ticks))
        print("heavy: %d digests compared of %d ticks" % (compared, ticks))


def main():
    mode, program, server, cartridge = sys.argv[1:5]
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else None
    work = tempfile.mkdtemp(prefix="bot_match_")
    try:
        if mode == "lossy":
            check_agreed(play(program, server, cartridge, work, "lossy", LOSSY), "lossy")
        elif mode == "calm-vs-lossy":
            # The two runs have their own server and forwarder: side by side.
            runs = {}

            def run(tag, faults):
                try:
                    runs[tag] = play(program, server, cartridge, work, tag, faults)
                except Failure as e:
                    runs[tag] = e

            threads = [threading.Thread(target=run, args=a) for a in (("calm", CALM), ("lossy", LOSSY))]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            for tag in ("calm", "lossy"):
                if isinstance(runs.get(tag), Failure):
                    raise runs[tag]
                check(tag in runs, "%s: the run did not end" % tag)
            calm, lossy = runs["calm"], runs["lossy"]
            check_agreed(calm, "calm")
            check_agreed(lossy, "lossy")
            for side in (0, 1):
                check(result_fields(calm["out"][side]) == result_fields(lossy["out"][side]),
                      "the same room played calm and lossy ended differently")
                check(digests(calm["out"][side]) == digests(lossy["out"][side]),
                      "the same room played calm and lossy went differently")
        elif mode == "one-sided-assists":
            run = play(program, server, cartridge, work, "assists", LOSSY,
                       host_extra=["--buster-mult", "100", "--damage-pct", "0"])
            check_agreed(run, "assists")
        elif mode == "desync":
            # One side draws a random number the other does not.
            run = play(program, server, cartridge, work, "desync", CALM, host_env={"TOVRA_PVP_TEST_HIDDEN_DRAW": "40"})
            check(run["codes"] == [8, 8], "desync: exit codes %s, wanted the desync code 8 on both" % run["codes"])
            for err in run["err"]:
                check("[PvP DESYNC] " in err, "desync: no [PvP DESYNC] line")
        elif mode == "stranger":
            stranger_match(program, server, cartridge, work)
        elif mode in ("outage", "upstream-outage"):
            outage_run(program, server, cartridge, work, mode == "upstream-outage")
        elif mode == "silent-stranger":
            silent_stranger_match(program, server, cartridge, work)
        elif mode == "suspend":
            suspend_run(program, server, cartridge, work)
        elif mode == "heavy-loss":
            heavy_loss_run(program, server, cartridge, work)
        elif mode == "http-stranger":
            http_stranger_match(program, server, cartridge, work)
        elif mode == "http-leave":
            http_leave_run(program, server, cartridge, work)
        elif mode == "seat-taken":
            seat_taken_run(program, server, cartridge, work)
        elif mode in ("token-put-out", "token-expired"):
            token_gone_run(program, server, cartridge, work, mode == "token-put-out")
        elif mode == "join-flood":
            join_flood_run(program, server, cartridge, work, seed, 20, CALM)
        elif mode == "join-flood-slow":
            join_flood_run(program, server, cartridge, work, seed, 5, ["--delay-ms", "200"])
        elif mode == "kill":
            net = Net(server, LOSSY, os.path.join(work, "kill"))
            try:
                a = prepare(program, cartridge, work, "kill_host", net.front)
                b = prepare(program, cartridge, work, "kill_guest", net.front)
                pa = start_bot(program, a, net.front, "host")
                time.sleep(0.3)
                pb = start_bot(program, b, net.front, "guest")
                end = time.monotonic() + RUN_LIMIT
                while "[PvP BOT DIGEST]" not in read(b, "out.txt"):
                    check(time.monotonic() < end and pb.poll() is None, "kill: the match never got going")
                    time.sleep(0.05)
                pb.send_signal(signal.SIGKILL)
                pb.wait()
                killed = time.monotonic()
                try:
                    code = pa.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    pa.kill()
                    raise Failure("kill: the other side did not end")
                took = time.monotonic() - killed
                # A killed program cannot erase its loss: the side left is judged the winner.
                check_won_early(code, read(a, "out.txt"), read(a, "err.txt"), "kill")
                check(took <= WAIT_BOUND + END_SLACK, "kill: the other side took %.1f s to end" % took)
                print("kill: the other side ended %.1f s after the kill, exit %d, judged the winner" % (took, code))
            finally:
                net.close()
        else:
            raise Failure("unknown mode " + mode)
    except Failure as e:
        print("FAIL:", e)
        print("work folder kept:", work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("PASS", mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
