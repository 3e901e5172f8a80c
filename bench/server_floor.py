#!/usr/bin/env python3
"""What the server itself allows: connects to an Icecast mount the way a player does (without
asking for metadata) and prints, in milliseconds from the connection,

    first_ms=...   the first byte of audio after the response headers
    half_ms=...    40,000 bytes of audio: 50 % of 5 s at 128 kbit/s, the player's default
                   pre-buffer threshold

No player can make a sound before first_ms, nor start at the 50 % threshold before half_ms.

    server_floor.py PORT MOUNT
"""
import socket
import sys
import time


def main():
    port, mount = int(sys.argv[1]), sys.argv[2]
    t0 = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.sendall(f"GET {mount} HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: tembrola-bench\r\n\r\n".encode())
    head = b""
    audio = 0
    first = half = None
    while half is None:
        block = s.recv(65536)
        if not block:
            break
        now = time.monotonic()
        if b"\r\n\r\n" not in head:
            head += block
            if b"\r\n\r\n" not in head:
                continue
            block = head.split(b"\r\n\r\n", 1)[1]
        if block and first is None:
            first = now
        audio += len(block)
        if audio >= 40000:
            half = now
    s.close()
    ms = lambda t: -1 if t is None else round(1000 * (t - t0))
    print(f"first_ms={ms(first)} half_ms={ms(half)}")


if __name__ == "__main__":
    main()
