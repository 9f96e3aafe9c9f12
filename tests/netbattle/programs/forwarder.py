#!/usr/bin/env python3
"""A network in front of tovra_server for tests: TCP passed through as it
is, UDP datagrams lost, delayed, jittered and reordered. Each client gets
its own upstream UDP socket, so the relay tells the clients apart by port as
it would over a real network. Loopback only, and it ends by itself after
--lifetime seconds so a failed test cannot leave it behind."""
import argparse
import heapq
import ipaddress
import random
import selectors
import signal
import socket
import sys
import time


def loopback(host):
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


class Faults:
    def __init__(self, rng, loss, delay_ms, jitter_ms, reorder):
        self.rng, self.loss, self.delay, self.jitter, self.reorder = rng, loss, delay_ms, jitter_ms, reorder

    def due(self, now):
        """Time to send a datagram taken in at `now`, or None to drop it."""
        if self.rng.random() < self.loss:
            return None
        d = self.delay + self.rng.uniform(-self.jitter, self.jitter)
        # Now and then a datagram is held back well past the next ones.
        if self.rng.random() < self.reorder:
            d += self.delay + self.jitter
        return now + max(d, 0.0) / 1000.0


PKT_BIND, PKT_COMMIT = 1, 11


class CommitWatch:
    """Tells the test when each slot first sends its round commit (the
    custom screen is over on that side) and, with --outage-on-commit, drops
    every datagram both ways for that many seconds from the first one (only
    those slot N sends, with --outage-from-slot N), counting the stranger's
    datagrams sent meanwhile."""

    def __init__(self, outage_s, from_slot):
        self.outage_s, self.from_slot, self.seen, self.outage_end = outage_s, from_slot, set(), None
        self.forged, self.ended = 0, False

    def look(self, data, now):
        if len(data) >= 28 and data[:4] == b"TVRP" and data[5] == PKT_COMMIT and data[6] not in self.seen:
            self.seen.add(data[6])
            print("commit seen slot=%d" % data[6], flush=True)
            if self.outage_s > 0 and self.outage_end is None:
                self.outage_end = now + self.outage_s
                print("outage started", flush=True)

    def active(self, now):
        return self.outage_end is not None and now < self.outage_end

    def blocked(self, now, data, upstream):
        if not self.active(now):
            return False
        return self.from_slot == 0 or (upstream and len(data) >= 7 and data[6] == self.from_slot)

    def tick(self, now):
        if self.outage_end is not None and now >= self.outage_end and not self.ended:
            self.ended = True
            print("outage ended stranger=%d" % self.forged, flush=True)


class SlotWatch:
    """Tells the test each slot's room and token, from the first datagram
    the slot sends."""

    def __init__(self):
        self.seen = set()

    def look(self, data):
        if len(data) >= 28 and data[:4] == b"TVRP" and data[6] in (1, 2) and data[6] not in self.seen:
            self.seen.add(data[6])
            print("slot seen slot=%d room=%d token=%d" % (data[6], int.from_bytes(data[8:12], "big"),
                                                          int.from_bytes(data[12:16], "big")), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--listen", type=int, required=True, help="port on 127.0.0.1, TCP and UDP")
    ap.add_argument("--upstream", type=int, required=True, help="the server's port on 127.0.0.1")
    ap.add_argument("--loss", type=float, default=0.0)
    ap.add_argument("--delay-ms", type=float, default=0.0)
    ap.add_argument("--jitter-ms", type=float, default=0.0)
    ap.add_argument("--reorder", type=float, default=0.0, help="share of datagrams held back extra")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lifetime", type=float, default=120.0)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--stranger", type=float, default=0.0,
                    help="share of client datagrams that a third socket also sends, as they are and as leave and match end")
    ap.add_argument("--outage-on-commit", type=float, default=0.0,
                    help="seconds without any datagram from the first round commit on")
    ap.add_argument("--outage-from-slot", type=int, default=0, choices=(0, 1, 2),
                    help="the outage drops only what this slot sends to the server (0: everything)")
    ap.add_argument("--bind-delay-ms", type=float, default=0.0,
                    help="binds on their way to the server are held this much longer")
    ap.add_argument("--hold-guest-binds", action="store_true",
                    help="the guest slot's binds are lost until the forwarder is sent SIGUSR1")
    a = ap.parse_args()
    if not loopback(a.host):
        sys.exit("forwarder: loopback addresses only")
    if not (0.0 <= a.loss <= 1.0) or a.delay_ms < 0 or a.jitter_ms < 0 or not (0.0 <= a.reorder <= 1.0):
        sys.exit("forwarder: bad fault settings")
    faults = Faults(random.Random(a.seed), a.loss, a.delay_ms, a.jitter_ms, a.reorder)
    commits = CommitWatch(a.outage_on_commit, a.outage_from_slot)
    slots = SlotWatch()
    upstream = (a.host, a.upstream)
    end = time.monotonic() + a.lifetime

    sel = selectors.DefaultSelector()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((a.host, a.listen))
    listener.listen(64)
    listener.setblocking(False)
    sel.register(listener, selectors.EVENT_READ, ("accept", None))
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind((a.host, a.listen))
    udp.setblocking(False)
    sel.register(udp, selectors.EVENT_READ, ("client", None))
    stranger = None
    if a.stranger > 0:
        stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        stranger.bind((a.host, 0))
        stranger.setblocking(False)
    stranger_rng = random.Random(a.seed + 1)
    guest_binds_lost = [a.hold_guest_binds]

    def release_guest_binds(signum, frame):
        guest_binds_lost[0] = False

    signal.signal(signal.SIGUSR1, release_guest_binds)

    print("forwarder ready", flush=True)

    peers = {}       # client address -> its upstream socket
    pipes = {}       # tcp socket -> its other end
    held = []        # (due, order, socket, address, data)
    order = 0

    def hold(sock, addr, data):
        nonlocal order
        now = time.monotonic()
        if (guest_binds_lost[0] and addr == upstream and len(data) >= 28 and data[:4] == b"TVRP" and
                data[5] == PKT_BIND and data[6] == 2):
            return
        commits.look(data, now)
        if commits.blocked(now, data, addr == upstream):
            return
        t = faults.due(now)
        if t is not None and addr == upstream and len(data) >= 28 and data[:4] == b"TVRP" and data[5] == PKT_BIND:
            t += a.bind_delay_ms / 1000.0
        if t is not None:
            order += 1
            heapq.heappush(held, (t, order, sock, addr, data))

    def close_pipe(s):
        other = pipes.pop(s, None)
        for x in (s, other):
            if x is None:
                continue
            pipes.pop(x, None)
            try:
                sel.unregister(x)
            except (KeyError, ValueError):
                pass
            x.close()

    while time.monotonic() < end:
        now = time.monotonic()
        commits.tick(now)
        while held and held[0][0] <= now:
            _, _, sock, addr, data = heapq.heappop(held)
            try:
                sock.sendto(data, addr)
            except OSError:
                pass
        timeout = 0.05 if not held else max(0.0, min(0.05, held[0][0] - now))
        for key, _ in sel.select(timeout):
            kind, info = key.data
            s = key.fileobj
            if kind == "accept":
                c, _ = listener.accept()
                u = socket.create_connection(upstream)
                for x in (c, u):
                    x.setblocking(False)
                pipes[c], pipes[u] = u, c
                sel.register(c, selectors.EVENT_READ, ("pipe", None))
                sel.register(u, selectors.EVENT_READ, ("pipe", None))
            elif kind == "pipe":
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    close_pipe(s)
                    continue
                try:
                    pipes[s].setblocking(True)
                    pipes[s].sendall(data)
                    pipes[s].setblocking(False)
                except OSError:
                    close_pipe(s)
            elif kind == "client":
                while True:
                    try:
                        data, addr = udp.recvfrom(65536)
                    except (BlockingIOError, InterruptedError):
                        break
                    except OSError:
                        break
                    up = peers.get(addr)
                    if up is None:
                        up = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                        up.bind((a.host, 0))
                        up.setblocking(False)
                        peers[addr] = up
                        sel.register(up, selectors.EVENT_READ, ("server", addr))
                    slots.look(data)
                    hold(up, upstream, data)
                    if stranger and len(data) >= 28 and stranger_rng.random() < a.stranger:
                        if commits.active(time.monotonic()):
                            commits.forged += 3
                        # The slot's room and token from an address that is not the slot's,
                        # after the slot's own datagram has bound it.
                        for kind in (None, 8, 15):
                            order += 1
                            forged = data if kind is None else data[:5] + bytes([kind]) + data[6:]
                            heapq.heappush(held, (time.monotonic() + 0.05, order, stranger, upstream, forged))
            elif kind == "server":
                while True:
                    try:
                        data, _ = s.recvfrom(65536)
                    except (BlockingIOError, InterruptedError):
                        break
                    except OSError:
                        break
                    hold(udp, info, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
