# The example scripts run to their end on ALSA's null device.
import os
import subprocess
import sys

import pytest

from conftest import sine_floats, wav_bytes

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "python")


@pytest.mark.parametrize("script, arguments", [
    ("play_file.py", ["{tone}"]),
    ("orbit3d.py", ["0.2"]),
    ("speak.py", ["Hi", "there."]),
    ("filter_sweep.py", ["0.2"]),
    ("effects.py", ["3"]),
    ("render_offline.py", ["{out}", "0.5"]),
])
def test_example_runs(tmp_path, script, arguments):
    tone = tmp_path / "tone.wav"
    tone.write_bytes(wav_bytes(sine_floats(440, 0.1)))
    command = [sys.executable, os.path.join(EXAMPLES, script)] + [
        a.format(tone=tone, out=tmp_path / "out.wav") for a in arguments]
    process = subprocess.run(command, capture_output=True, text=True, timeout=120)
    assert process.returncode == 0, process.stderr
    if script == "render_offline.py":
        # Speech and a 523 Hz tone panned from left to right: both sides heard, the tone strongest.
        lines = process.stdout.splitlines()
        assert lines[0].startswith("left: peak") and lines[1].startswith("right: peak")
        assert all(float(line.split()[2].rstrip(",")) > 0.1 for line in lines[:2])
        assert abs(float(lines[2].split()[2]) - 523.25) < 3
        assert (tmp_path / "out.wav").stat().st_size == 44 + 4 * int(0.5 * 44100)
