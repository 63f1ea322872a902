# An offline engine mixed from Python gives the samples the C interface gives for the same scene, as
# a NumPy array when NumPy is there and as an array.array when it is not.
import os
import subprocess
import sys

import pytest

FRAMES = 6000  # several device blocks, the fade and the filter's ramp included
HERE = os.path.dirname(os.path.abspath(__file__))

SCENE = """
import array, math, sys
import cantabo
engine = cantabo.Cantabo()
engine.initOffline(0, 44100, 1024, 2)
effect = cantabo.Sfxr()
effect.loadPreset(2, 7)
lowpass = cantabo.BiquadResonantFilter()
lowpass.setParams(0, 1200.0, 2.0)
effect.setFilter(0, lowpass)
tone = cantabo.Wav()
sine = array.array("f", (0.5 * math.sin(2 * 3.14159265358979 * 330.0 * i / 22050.0) for i in range(22050)))
tone.loadRawWaveEx(sine, 22050.0, 1, 1, 0)
engine.playEx(effect, 0.8, -0.3, 0, 0)
voice = engine.play(tone)
engine.fadePan(voice, 1.0, 0.5)
mixed = engine.mix(%d)
mixed16 = engine.mixSigned16(%d)
""" % (FRAMES, FRAMES)


def c_reference(tmp_path):
    prefix = os.environ["CANTABO_TEST_PREFIX"]
    pc = next(os.path.join(d, "cantabo.pc") for d, _, files in os.walk(prefix) if "cantabo.pc" in files)
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(pc))
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "cantabo"], env=environment, capture_output=True,
                           text=True, check=True).stdout.split()
    libdir = subprocess.run(["pkg-config", "--variable=libdir", "cantabo"], env=environment, capture_output=True,
                            text=True, check=True).stdout.strip()
    program = tmp_path / "mix_reference"
    subprocess.run(["cc", "-std=c99", "-o", str(program), os.path.join(HERE, "mix_reference.c")] + flags +
                   ["-Wl,-rpath," + libdir, "-lm"], check=True)
    out = subprocess.run([str(program), str(FRAMES)], capture_output=True, check=True).stdout
    assert len(out) == FRAMES * 2 * 6
    return out[:FRAMES * 8], out[FRAMES * 8:]


@pytest.mark.parametrize("numpy", ["there", "missing"])
def test_offline_mix_matches_the_c_interface(tmp_path, numpy):
    floats, shorts = c_reference(tmp_path)
    block = "import sys; sys.modules['numpy'] = None\n" if numpy == "missing" else ""
    check = """
expected = {"there": "ndarray", "missing": "array"}[%r]
assert type(mixed).__name__ == expected and type(mixed16).__name__ == expected, type(mixed)
if expected == "ndarray":
    assert mixed.shape == (%d, 2) and str(mixed.dtype) == "float32" and str(mixed16.dtype) == "int16"
else:
    assert len(mixed) == 2 * %d and mixed.typecode == "f" and mixed16.typecode == "h"
sys.stdout.buffer.write(memoryview(mixed).tobytes() + memoryview(mixed16).tobytes())
""" % (numpy, FRAMES, FRAMES)
    process = subprocess.run([sys.executable, "-c", block + SCENE + check], capture_output=True)
    assert process.returncode == 0, process.stderr.decode()
    assert process.stdout[:FRAMES * 8] == floats
    assert process.stdout[FRAMES * 8:] == shorts
    assert max(abs(b) for b in memoryview(floats).cast("f")) > 0.1  # the scene is not silence
