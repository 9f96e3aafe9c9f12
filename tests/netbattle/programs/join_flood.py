#!/usr/bin/env python3
"""Honest guests beside a flood of quick-match joins that never bind,
through tovra_server, measured side by side.

  join_flood.py SERVER [--seconds S] [--addresses 2,8,32,253] [--flood-threads T]

Each run has its own server: 20 hosts wait in their rooms (each makes its
room again once its match is over), 5 honest guests ask for a quick match,
bind 50 ms after the answer, play a second and ask again (250 ms after a
404 or a refused seat), while the flood asks for quick matches as fast as
it can from the given number of loopback addresses and never binds. The
first run has no flood, the last has it from the one address that all the
honest guests are behind (a carrier's). Every run must have each guest's
bind answered (a start or the room-closed notice), and with the flood the
honest guests must start at least 80 % of the matches they start without
it."""
import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bot_match import free_port, lobby_post, wait_for_line  # noqa: E402

PKT_BIND, PKT_BIND_ACK, PKT_START, PKT_PING, PKT_LEAVE = 1, 2, 3, 4, 8
HOSTS, GUESTS = 20, 5
BIND_AFTER, MATCH, RETRY = 0.05, 1.0, 0.25


def datagram(kind, slot, room, token):
    return b"TVRP" + struct.pack(">BBBBIIIIHH", 1, kind, slot, 0, room, token, 0, 0, 0, 0)


def header(data):
    if len(data) < 28 or data[:4] != b"TVRP":
        return None
    _, kind, slot, _, room, token = struct.unpack(">BBBBII", data[4:16])
    return kind, slot, room, token


def field(body, name):
    key = '"%s":' % name
    at = body.find(key)
    if at < 0:
        return None
    at += len(key)
    end = at
    while end < len(body) and body[end] not in ",}":
        end += 1
    return body[at:end].strip('"')


class Lobby:
    def __init__(self, port):
        self.port = port

    def post(self, source, target):
        return lobby_post(self.port, source, target)


class Run:
    def __init__(self, server, addresses, seconds, flood_threads, behind=False):
        self.server_path, self.addresses, self.seconds = server, addresses, seconds
        self.behind = behind  # the guests and the flood behind one address
        self.flood_threads = flood_threads
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.started = 0
        self.refused = 0
        self.unanswered = 0
        self.not_found = 0
        self.flood_joins = 0
        self.flood_errors = []

    def count(self, what, n=1):
        with self.lock:
            setattr(self, what, getattr(self, what) + n)

    def host(self, lobby, n):
        address = "127.0.1.%d" % (n + 1)
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.bind((address, 0))
        u.settimeout(0.1)
        relay = ("127.0.0.1", lobby.port)
        while not self.stop.is_set():
            status, body = lobby.post(address, "/pvp/create?uid=H%d&name=Host%d&game=qeb" % (n, n))
            if status != 200:
                time.sleep(0.2)
                continue
            room, token = int(field(body, "room_id")), int(field(body, "token"))
            last_bind, last_ping, started = 0.0, 0.0, False
            while not self.stop.is_set():
                now = time.monotonic()
                if not started and now - last_bind >= 0.5:
                    u.sendto(datagram(PKT_BIND, 1, room, token), relay)
                    last_bind = now
                if now - last_ping >= 1.0:
                    u.sendto(datagram(PKT_PING, 1, room, token), relay)
                    last_ping = now
                try:
                    data, _ = u.recvfrom(1500)
                except socket.timeout:
                    continue
                h = header(data)
                if not h or h[2] != room or h[3] != token:
                    continue
                if h[0] == PKT_START:
                    started = True
                elif h[0] == PKT_LEAVE:
                    break  # the guest left: the room is made again
        u.close()

    def guest(self, lobby, n):
        address = "127.0.2.%d" % (1 if self.behind else n + 1)
        relay = ("127.0.0.1", lobby.port)
        while not self.stop.is_set():
            status, body = lobby.post(address, "/pvp/join?uid=G%d&name=Guest%d&game=qeb" % (n, n))
            if status != 200:
                self.count("not_found")
                time.sleep(RETRY)
                continue
            room, token = int(field(body, "room_id")), int(field(body, "token"))
            time.sleep(BIND_AFTER)
            u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            u.bind((address, 0))
            u.settimeout(0.05)
            answer = None
            sent = 0.0
            end = time.monotonic() + 2.0
            while answer is None and time.monotonic() < end and not self.stop.is_set():
                if time.monotonic() - sent >= 0.5:
                    u.sendto(datagram(PKT_BIND, 2, room, token), relay)
                    sent = time.monotonic()
                try:
                    data, _ = u.recvfrom(1500)
                except socket.timeout:
                    continue
                h = header(data)
                if h and h[2] == room and h[3] == token and h[0] in (PKT_BIND_ACK, PKT_START, PKT_LEAVE):
                    answer = h[0]
            if answer in (PKT_BIND_ACK, PKT_START):
                self.count("started")
                time.sleep(MATCH)
                for _ in range(2):
                    u.sendto(datagram(PKT_LEAVE, 2, room, token), relay)
            elif answer == PKT_LEAVE:
                self.count("refused")
                time.sleep(RETRY)
            elif not self.stop.is_set():
                self.count("unanswered")
            u.close()

    def flood(self, lobby, first, step):
        i = first
        while not self.stop.is_set():
            address = "127.0.2.1" if self.behind else "127.0.3.%d" % (i % self.addresses + 1)
            i += step
            try:
                status, body = lobby.post(address, "/pvp/join?uid=FLOOD&name=Flood&game=qeb")
            except OSError as e:
                self.flood_errors.append(str(e))
                continue
            self.count("flood_joins")
            if status not in (200, 404):
                self.flood_errors.append("%d %s" % (status, body))

    def play(self):
        work = tempfile.mkdtemp(prefix="join_flood_")
        port = free_port()
        server = subprocess.Popen([self.server_path, "--port", str(port), "--bind", "127.0.0.1", "--data-dir",
                                   os.path.join(work, "data"), "--quiet", "--ip-conns", "64"],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            if not wait_for_line(server, "listening"):
                raise RuntimeError("the server did not start")
            lobby = Lobby(port)
            threads = [threading.Thread(target=self.host, args=(lobby, n)) for n in range(HOSTS)]
            for t in threads:
                t.start()
            time.sleep(1.0)  # the rooms are made and bound
            if self.addresses:
                flooders = [threading.Thread(target=self.flood, args=(lobby, k, self.flood_threads))
                            for k in range(self.flood_threads)]
                for t in flooders:
                    t.start()
                threads += flooders
                time.sleep(0.5)  # the flood is on before the guests come
            guests = [threading.Thread(target=self.guest, args=(lobby, n)) for n in range(GUESTS)]
            for t in guests:
                t.start()
            threads += guests
            began = time.monotonic()
            time.sleep(self.seconds)
            with self.lock:
                counted = (self.started, self.refused, self.unanswered, self.flood_joins)
            self.stop.set()
            for t in threads:
                t.join()
            self.rate = counted[3] / max(time.monotonic() - began, 0.001)
            return counted
        finally:
            server.kill()
            server.wait()
            shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("server")
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--addresses", default="2,8,32,253")
    ap.add_argument("--flood-threads", type=int, default=8)
    a = ap.parse_args()
    failures = []
    alone = Run(a.server, 0, a.seconds, a.flood_threads)
    base, refused, unanswered, _ = alone.play()
    print("no flood: %d matches started, %d seats refused, %d binds unanswered" % (base, refused, unanswered))
    if unanswered:
        failures.append("no flood: %d binds unanswered" % unanswered)
    if base < GUESTS:
        failures.append("no flood: only %d matches started" % base)
    for n, behind in [(int(x), False) for x in a.addresses.split(",")] + [(1, True)]:
        run = Run(a.server, n, a.seconds, a.flood_threads, behind)
        started, refused, unanswered, joins = run.play()
        share = 100.0 * started / max(base, 1)
        what = "the guests' own flood address" if behind else "%d flood addresses" % n
        print("%s: %d joins (%.0f a second), %d matches started (%.0f %% of %d), %d seats refused, "
              "%d binds unanswered" % (what, joins, run.rate, started, share, base, refused, unanswered))
        if share < 80:
            failures.append("%s: %.0f %% of the matches" % (what, share))
        if unanswered:
            failures.append("%s: %d binds unanswered" % (what, unanswered))
        if run.flood_errors:
            failures.append("%s: the flood's joins were answered %s" % (what, run.flood_errors[:3]))
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("PASS join-flood")
    return 0


if __name__ == "__main__":
    sys.exit(main())
