# Shared helpers of the Python module's tests (run by run_pytest.sh against an installed tree).
import math
import os
import struct
import subprocess
import sys
import textwrap

import pytest

import cantabo


def sine_floats(frequency, seconds, rate=44100, level=0.5):
    """A mono sine as a list of floats."""
    return [level * math.sin(2 * math.pi * frequency * i / rate) for i in range(int(seconds * rate))]


def wav_bytes(samples, rate=44100):
    """A mono 16-bit WAV file in memory holding samples (floats in -1 .. 1)."""
    frames = struct.pack("<%dh" % len(samples), *(int(round(s * 32767)) for s in samples))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, 1, rate,
                         rate * 2, 2, 16, b"data", len(frames))
    return header + frames


@pytest.fixture
def tone_file(tmp_path):
    """A 0.2 s 440 Hz tone as a WAV file whose name is not plain ASCII."""
    path = tmp_path / "tön 440.wav"
    path.write_bytes(wav_bytes(sine_floats(440, 0.2)))
    return path


@pytest.fixture
def engine():
    """An engine playing into ALSA's null device (run_pytest.sh makes it the default)."""
    made = cantabo.Cantabo()
    made.init()
    yield made
    made.destroy()


def run_script(source, home=None, timeout=60):
    """Runs a Python script in a fresh interpreter (with HOME at home when given) and returns the
    finished process; its output is in stdout and stderr."""
    environment = dict(os.environ)
    if home is not None:
        environment["HOME"] = str(home)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(source)], env=environment,
                          capture_output=True, text=True, timeout=timeout)


def read_wav16(path):
    """(channels, rate, samples as a list of ints, interleaved) of a 16-bit WAV file."""
    with open(path, "rb") as handle:
        data = handle.read()
    # ALSA's file device may leave the sizes open while it streams: read the chunks by hand.
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    position, channels, rate, samples = 12, 0, 0, []
    while position + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8:]
        if chunk == b"fmt ":
            _, channels, rate = struct.unpack_from("<HHI", body)
        elif chunk == b"data":
            count = min(size, len(body)) // 2 if size not in (0, 0xFFFFFFFF) else len(body) // 2
            samples = list(struct.unpack_from("<%dh" % count, body))
            break
        position += 8 + size + (size & 1)
    return channels, rate, samples
