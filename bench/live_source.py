#!/usr/bin/env python3
"""A radio source that sends in real time from the first byte (no burst): listens on
127.0.0.1:PORT, and for the one listener that connects encodes a 440 Hz sine as MP3 128 kbit/s
with ffmpeg at real-time pace and sends it over plain HTTP/1.0."""
import socket
import subprocess
import sys

port = int(sys.argv[1])
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", port))
srv.listen(1)
conn, _ = srv.accept()
conn.settimeout(5)
request = b""
while b"\r\n\r\n" not in request and len(request) < 65536:
    chunk = conn.recv(4096)
    if not chunk:
        sys.exit(0)
    request += chunk
enc = subprocess.Popen(
    ["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi",
     "-i", "sine=frequency=440:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
     "-b:a", "128k", "-f", "mp3", "pipe:1"],
    stdout=subprocess.PIPE, bufsize=0)
try:
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-br: 128\r\n\r\n")
    while True:
        data = enc.stdout.read(4096)
        if not data:
            break
        conn.sendall(data)
except OSError:
    pass
finally:
    enc.kill()
    enc.wait()
