# A tone played from Python through ALSA's file device arrives: at its level, its pitch and its length.
import pytest

from conftest import read_wav16, run_script


@pytest.mark.parametrize("load", [
    # Raw floats handed over from an array.
    "sound = cantabo.Wav(); sound.loadRawWave(array.array('f', tone))",
    # A WAV file written by the script, loaded by name.
    "import wave\n"
    "with wave.open('tone.wav', 'wb') as f:\n"
    "    f.setnchannels(1); f.setsampwidth(2); f.setframerate(44100)\n"
    "    f.writeframes(array.array('h', [int(v * 32767) for v in tone]).tobytes())\n"
    "sound = cantabo.WavStream(); sound.load('tone.wav')",
])
def test_a_tone_is_heard(tmp_path, load):
    out = tmp_path / "heard.wav"
    (tmp_path / ".asoundrc").write_text(
        'pcm.!default { type file  slave.pcm "null"  file "%s"  format "wav" }\n' % out)
    script = """
import array, math, os, time
import cantabo
os.chdir(%r)
tone = [0.5 * math.sin(2 * math.pi * 440 * i / 44100) for i in range(int(0.3 * 44100))]
%s
engine = cantabo.Cantabo()
engine.init()
voice = engine.play(sound)
deadline = time.monotonic() + 30
while engine.isValidVoiceHandle(voice) and time.monotonic() < deadline:
    time.sleep(0.01)
engine.deinit()
print("played")
""" % (str(tmp_path), load)
    process = run_script(script, home=tmp_path)
    assert process.returncode == 0 and process.stdout == "played\n", process.stderr
    channels, rate, samples = read_wav16(out)
    assert (channels, rate) == (2, 44100)
    left = samples[0::2]
    loud = [i for i, v in enumerate(left) if abs(v) > 1000]
    assert loud, "nothing was heard"
    heard = left[loud[0]:loud[-1] + 1]
    assert abs(len(heard) / rate - 0.3) < 0.01
    # Centred, the tone of level 0.5 reaches each side at about 0.707 of it, a little lowered by the
    # soft clipping that init turns on.
    peak = max(abs(v) for v in heard) / 32768
    assert 0.25 < peak < 0.36
    crossings = sum(1 for a, b in zip(heard, heard[1:]) if a < 0 <= b)
    assert abs(crossings / (len(heard) / rate) - 440) < 10
    assert samples[0::2] == samples[1::2]
