#!/usr/bin/env python3
"""A window's recorded mix around the replay theatre: the menu's music before it opened, silence
from the moment it opened until it closed (the game's sound holds), the music again after.
    theatre_sound.py WAV START OPENED CLOSED   (wall-clock times, seconds since the epoch)"""
import array
import math
import struct
import sys


def read_wave(path):
    """Samples of the first channel as floats, and the rate; the writer's float or 16-bit PCM."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("%s: not a wave file" % path)
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size] if cid != b"data" else data[pos + 8:]
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]  # the extensible format's sub-format
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body  # a writer that was stopped may not have filled in the size: take the rest
            break
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit("%s: no format or no samples" % path)
    tag, channels, rate, bits = fmt
    kind = {(3, 32): "f", (1, 16): "h", (1, 32): "i"}.get((tag, bits))
    if kind is None:
        sys.exit("%s: sample format %d/%d bits not read here" % (path, tag, bits))
    a = array.array(kind)
    a.frombytes(samples[:len(samples) - len(samples) % (a.itemsize * channels)])
    scale = {"f": 1.0, "h": 32768.0, "i": 2147483648.0}[kind]
    return [v / scale for v in a[::channels]], rate


def levels(samples, rate, step_s=0.05):
    """RMS of each 50 ms of the recording, dBFS."""
    step, out = int(rate * step_s), []
    for i in range(0, len(samples) - step, step):
        chunk = samples[i:i + step]
        rms = math.sqrt(sum(v * v for v in chunk) / len(chunk))
        out.append(20 * math.log10(rms) if rms > 0 else -200.0)
    return out


SILENT, HEARD, STEP = -80.0, -45.0, 0.05


def main():
    path, start, opened, closed = sys.argv[1], *map(float, sys.argv[2:5])
    samples, rate = read_wave(path)
    db = levels(samples, rate)
    opened, closed = opened - start, closed - start
    # The longest silent stretch is the theatre's. The recording starts when the game opens its
    # sound, a little after the program starts; the music comes back in the game's first frame
    # after the theatre, so where it does tells that offset.
    best, run_start = (0, 0), None
    for i, v in enumerate(db + [0.0]):
        if v < SILENT and run_start is None:
            run_start = i
        elif v >= SILENT and run_start is not None:
            best = max(best, (i - run_start, run_start))
            run_start = None
    length, first = best
    hush, back = first * STEP, (first + length) * STEP
    offset = back - closed
    checks = [
        # Held at once: a game that did not hold its sound would go on until the music's queued
        # buffers ran dry, more than half a second later. Only lateness counts: on a busy machine
        # the game's first frame after the theatre (where the music comes back, which places the
        # recording on the clock) can come late, and that makes the silence look early.
        ("silent from the theatre's opening", hush - (opened + offset) < 0.3,
         "silence from %.2f s, the theatre opened at %.2f s" % (hush, opened + offset)),
        ("silent while it played", back - hush > (closed - opened) - 0.5,
         "%.1f s of silence, the theatre was open %.1f s" % (back - hush, closed - opened)),
        ("music before", max(db[int(1.0 / STEP):max(int(1.0 / STEP) + 1, first - 10)] or [-200]) > HEARD,
         "loudest %.1f dBFS" % max(db[int(1.0 / STEP):max(int(1.0 / STEP) + 1, first - 10)] or [-200])),
        ("music after", max(db[first + length + 5:first + length + 40] or [-200]) > HEARD,
         "loudest %.1f dBFS" % max(db[first + length + 5:first + length + 40] or [-200])),
    ]
    for name, ok, how in checks:
        print("%-34s %-6s %s" % (name, "ok" if ok else "FAILED", how))
    print("recorded %.1f s, from %.2f s after the program started" % (len(samples) / rate, -offset))
    sys.exit(0 if all(ok for _, ok, _ in checks) else 1)


if __name__ == "__main__":
    main()
