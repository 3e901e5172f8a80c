#!/usr/bin/env python3
"""One run of bench/spectrum_cpu.sh: starts a player on the stream, lets it play for SECONDS
and prints one line "NAME cpu=SECONDS steady=SECONDS ..." with the user + system CPU seconds
of all its threads from the start of the process to the end of the period (cpu), and from
STEADY_FROM seconds after the start to the end (steady: the cost of playing, start-up
excluded).

    spectrum_measure.py tembrola|mpv SECONDS URL PLAYER_BINARY WORK_DIR

Runs inside the test fixture (DISPLAY, PULSE_SERVER set by its env.sh).
"""
import collections
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
# Every player has started and settled by then; what follows is the steady state.
STEADY_FROM = 10.0


def cpu_seconds(pid):
    """utime + stime of the whole process (every thread) from /proc/PID/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / TICK


def stop(p):
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)
    return r.stdout.strip()


# The analyser's paint box inside the main window (spectrumViewGroup at 7,124; spectrumBox at 5,15 in it).
PAINT_BOX = "171x80+12+139"


def grab(window):
    r = subprocess.run(["import", "-silent", "-window", window, "-crop", PAINT_BOX, "+repage", "-depth", "8", "rgb:-"],
                       capture_output=True, timeout=20)
    return r.stdout


def playing(pid):
    """The process has an uncorked PulseAudio sink input."""
    r = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True, timeout=10)
    for block in r.stdout.split("Sink Input #")[1:]:
        if f'application.process.id = "{pid}"' in block and "Corked: no" in block:
            return True
    return False


def wait_until(deadline, pred, step=0.1):
    while time.monotonic() < deadline:
        if pred():
            return True
        time.sleep(step)
    return pred()


def run_tembrola(secs, url, binary, work):
    d = tempfile.mkdtemp(prefix="player-", dir=work)
    try:
        # A portable copy: its data folder is the folder it runs from.
        exe = os.path.join(d, "tembrola")
        shutil.copy(binary, exe)
        os.chmod(exe, 0o700)
        os.makedirs(os.path.join(d, "StationsBtn"))
        with open(os.path.join(d, "StationsBtn", "0.ini"), "wb") as f:
            f.write(f"Tone\r\nLocal MP3\r\n{url}\r\n".encode())
        # The restart marker: start station 0 at launch, window shown.
        with open(os.path.join(d, "fixplay.tmp"), "wb") as f:
            f.write(b"0\r\n")
        run = os.path.join(d, "run")
        os.makedirs(run, mode=0o700)
        # No display trace: its file writes are no part of the player's own cost.
        env = dict(os.environ, XDG_RUNTIME_DIR=run)
        log = open(os.path.join(d, "stderr.txt"), "wb")
        start = time.monotonic()
        p = subprocess.Popen([exe], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            ok_play = wait_until(start + 20, lambda: playing(p.pid), step=0.5)
            window = ""
            if ok_play:
                wait_until(start + 25, lambda: bool(
                    xdotool("search", "--onlyvisible", "--name", "^Tembrola [0-9]")))
                window = xdotool("search", "--onlyvisible", "--name", "^Tembrola [0-9]").split("\n")[0]
            # The analyser draws while the stream plays: the tone's bars stand out of the box's
            # background colour (the most common one).
            drawn = 0
            if window:
                time.sleep(max(0.0, start + 8 - time.monotonic()))
                box = grab(window)
                pixels = collections.Counter(box[i:i + 3] for i in range(0, len(box) - 2, 3))
                drawn = sum(pixels.values()) - pixels.most_common(1)[0][1] if pixels else 0
            time.sleep(max(0.0, start + STEADY_FROM - time.monotonic()))
            settled = cpu_seconds(p.pid) if p.poll() is None else 0.0
            time.sleep(max(0.0, start + secs - time.monotonic()))
            if p.poll() is not None:
                sys.exit(f"bench: tembrola ended early (exit {p.returncode})")
            cpu = cpu_seconds(p.pid)
        finally:
            stop(p)
            log.close()
        if not ok_play:
            sys.exit("bench: tembrola did not start playing within 20 s")
        if not window:
            sys.exit("bench: no visible tembrola window")
        if drawn == 0:
            sys.exit("bench: the analyser's box is empty: is it drawing?")
        print(f"tembrola cpu={cpu:.2f} steady={cpu - settled:.2f} playing=yes window={window} "
              f"drawn_pixels={drawn}", flush=True)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def run_mpv(secs, url):
    start = time.monotonic()
    p = subprocess.Popen(["mpv", "--no-video", "--no-config", "--no-terminal", "--ao=pulse", url],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(max(0.0, start + STEADY_FROM - time.monotonic()))
        settled = cpu_seconds(p.pid) if p.poll() is None else 0.0
        time.sleep(max(0.0, start + secs - time.monotonic()))
        if p.poll() is not None:
            sys.exit(f"bench: mpv ended early (exit {p.returncode})")
        cpu = cpu_seconds(p.pid)
    finally:
        stop(p)
    print(f"mpv cpu={cpu:.2f} steady={cpu - settled:.2f}", flush=True)


def main():
    who, secs, url, binary, work = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
    if who == "tembrola":
        run_tembrola(secs, url, binary, work)
    else:
        run_mpv(secs, url)


if __name__ == "__main__":
    main()
