#!/usr/bin/env python3
"""Listens to the fixture's null-sink monitor and prints every stretch of silence.

    soak_monitor.py SINK START_EPOCH OUT_FILE

Reads 16-bit stereo at 44100 Hz from `parec` on SINK.monitor in blocks of 50 ms; a block
whose RMS is below a tenth of a percent of full scale is silent. Each silent stretch becomes
one line "FROM_S TO_S" (seconds since START_EPOCH, the soak's start) in OUT_FILE, written as
soon as it ends, so the file is complete up to the moment the monitor is stopped (SIGTERM).
"""
import math
import signal
import struct
import subprocess
import sys
import time

sink, start, out_path = sys.argv[1], float(sys.argv[2]), sys.argv[3]
RATE, BLOCK = 44100, 2205  # 50 ms
THRESHOLD = 32768 * 0.001

rec = subprocess.Popen(
    ["parec", f"--device={sink}.monitor", "--format=s16le", f"--rate={RATE}", "--channels=2",
     "--raw", "--latency-msec=50"],
    stdout=subprocess.PIPE)
out = open(out_path, "a", buffering=1)
running = True


def stop(*_):
    global running
    running = False


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGINT, stop)

silent_from = None
frames_read = 0
first = None
while running:
    data = rec.stdout.read(BLOCK * 4)
    if not data or len(data) < BLOCK * 4:
        break
    if first is None:
        first = time.time() - start - BLOCK / RATE
    # Time of the block from the samples counted, not the wall clock: parec delivers in bursts.
    t = first + frames_read / RATE
    frames_read += BLOCK
    samples = struct.unpack(f"<{BLOCK * 2}h", data)
    rms = math.sqrt(sum(s * s for s in samples) / len(samples))
    if rms < THRESHOLD:
        if silent_from is None:
            silent_from = t
    elif silent_from is not None:
        out.write(f"{silent_from:.2f} {t:.2f}\n")
        silent_from = None
if silent_from is not None:
    out.write(f"{silent_from:.2f} {first + frames_read / RATE:.2f}\n")
rec.terminate()
