# What a Python caller passes is checked before anything reaches the library: wrong counts and types
# raise TypeError naming the function and the parameter, destroyed objects ValueError, values out of
# the C type's range OverflowError; texts and file names may be str, bytes or paths.
import array
import os
import pathlib

import pytest

import cantabo

from conftest import run_script


class Other:
    pass


def destroyed(cls):
    made = cls()
    made.destroy()
    return made


# (what is called, exception, words the message holds)
BAD_CALLS = [
    (lambda e, w: w.load(), TypeError, ["Wav.load()", "aFilename"]),
    (lambda e, w: w.load("a.wav", "b.wav"), TypeError, ["Wav.load()", "takes 1 argument", "2 were given"]),
    (lambda e, w: w.load(aName="a.wav"), TypeError, ["Wav.load()", "aName", "aFilename"]),
    (lambda e, w: w.load(42), TypeError, ["Wav.load()", "aFilename", "int"]),
    (lambda e, w: w.load(None), TypeError, ["Wav.load()", "aFilename", "None"]),
    (lambda e, w: w.load("a\0b.wav"), ValueError, ["Wav.load()", "aFilename", "NUL"]),
    (lambda e, w: e.play(None), TypeError, ["Cantabo.play()", "aSound", "None"]),
    (lambda e, w: e.play(cantabo.EchoFilter()), TypeError, ["Cantabo.play()", "aSound", "EchoFilter"]),
    (lambda e, w: e.play(e), TypeError, ["Cantabo.play()", "aSound", "Cantabo"]),
    (lambda e, w: e.play(Other()), TypeError, ["Cantabo.play()", "aSound", "Other"]),
    (lambda e, w: e.play(destroyed(cantabo.Wav)), ValueError, ["Cantabo.play()", "aSound", "destroyed"]),
    (lambda e, w: e.playEx(w, 1.0, 0.0, 0.5, 0), TypeError, ["Cantabo.playEx()", "aPaused", "float"]),
    (lambda e, w: e.playEx(w, "loud", 0.0, 0, 0), TypeError, ["Cantabo.playEx()", "aVolume", "str"]),
    (lambda e, w: e.setVolume(-1, 1.0), OverflowError, ["Cantabo.setVolume()", "aVoiceHandle"]),
    (lambda e, w: e.setVolume(1 << 32, 1.0), OverflowError, ["Cantabo.setVolume()", "aVoiceHandle"]),
    (lambda e, w: e.setGlobalVolume(1j), TypeError, ["Cantabo.setGlobalVolume()", "aVolume", "complex"]),
    (lambda e, w: cantabo.Vic().setRegister(0, 256), OverflowError, ["Vic.setRegister()", "value"]),
    (lambda e, w: w.setFilter(0, w), TypeError, ["Wav.setFilter()", "aFilter", "Wav"]),
    (lambda e, w: w.loadFile(w), TypeError, ["Wav.loadFile()", "aFile", "only None"]),
    (lambda e, w: w.loadMem("RIFF"), TypeError, ["Wav.loadMem()", "aMem", "str"]),
    (lambda e, w: w.loadRawWave16(b"\0\0\0"), ValueError, ["Wav.loadRawWave16()", "aMem", "3 bytes"]),
    (lambda e, w: cantabo.Wav.load(e, "a.wav"), TypeError, ["Wav.load()", "Wav", "Cantabo"]),
    (lambda e, w: cantabo.Wav.load(None, "a.wav"), TypeError, ["Wav.load()", "None"]),
    (lambda e, w: destroyed(cantabo.Wav).load("a.wav"), ValueError, ["Wav.load()", "destroyed"]),
    (lambda e, w: destroyed(cantabo.Cantabo).getVoiceCount(), ValueError, ["Cantabo.getVoiceCount()", "destroyed"]),
    (lambda e, w: destroyed(cantabo.Cantabo).mix(16), ValueError, ["Cantabo.mix()", "destroyed"]),
]


@pytest.mark.parametrize("call, exception, words", BAD_CALLS)
def test_bad_arguments_raise_before_the_call(engine, call, exception, words):
    wav = cantabo.Wav()
    voices = engine.getVoiceCount()
    with pytest.raises(exception) as raised:
        call(engine, wav)
    for word in words:
        assert word in str(raised.value)
    assert engine.getVoiceCount() == voices


def test_destroy_twice_and_destroy_while_played_are_harmless(engine):
    sound = cantabo.Sfxr()
    sound.loadPreset(0, 1)
    sound.setLooping(1)  # the null device plays far faster than real time
    voice = engine.play(sound)
    assert engine.isValidVoiceHandle(voice)
    sound.destroy()
    sound.destroy()
    assert not engine.isValidVoiceHandle(voice)


@pytest.mark.parametrize("spell", [str, lambda p: str(p).encode(), pathlib.Path])
def test_file_names_as_str_bytes_or_path(tone_file, spell):
    for cls in (cantabo.Wav, cantabo.WavStream):
        sound = cls()
        sound.load(spell(tone_file))
        assert abs(sound.getLength() - 0.2) < 1e-6


@pytest.mark.parametrize("text", ["hello", b"hello", "h\u00e9llo"])
def test_texts_as_str_or_bytes(engine, text):
    speech = cantabo.Speech()
    speech.setText(text)
    vizsn = cantabo.Vizsn()
    vizsn.setText(text)
    # A handle is the sign of a voice made: on the unpaced null device a short word may already
    # have been heard by the time a check of its voice runs.
    for sound in (speech, vizsn):
        assert engine.play(sound) != 0


@pytest.mark.parametrize("block", [bytes(64), bytearray(64), memoryview(bytes(64)), array.array("h", [0] * 32)])
def test_blocks_accept_every_bytes_like_object(block):
    wav = cantabo.Wav()
    wav.loadRawWave8(block)
    assert abs(wav.getLength() - 64 / 44100) < 1e-9
    wav.loadRawWave16(block)
    assert abs(wav.getLength() - 32 / 44100) < 1e-9
    wav.loadRawWave(block)
    assert abs(wav.getLength() - 16 / 44100) < 1e-9


def test_extreme_values_never_crash_the_interpreter():
    # Every parameter of every function in turn gets the edge values of its type (the others
    # ordinary ones), in a fresh interpreter whose last line names the call if it dies.
    process = run_script("""
        import inspect, sys
        sys.path.insert(0, %r)
        import cantabo, cantabo._table as table, cantabo._binding as binding
        from test_table import ordinary_value
        EDGES = {
            "int": [0, -1, 2**31 - 1, -2**31, 1023, 4096],
            "unsigned int": [0, 2**32 - 1, 2**31, 0xFFFFF000, 1024, 4096],
            "unsigned char": [0, 255],
            "float": [-1.0, float("nan"), float("inf"), float("-inf"), 1e30, -1e30, 1e-30],
            "const char *": ["", "x" * 10000, "\\u00ff\\u0100"],
            "const unsigned char *": [b"", b"\\xff" * 3, b"RIFF" + bytes(40)],
        }
        EDGES["double"] = EDGES["float"]
        EDGES["char *"] = EDGES["const char *"]
        EDGES["unsigned char *"] = EDGES["short *"] = EDGES["float *"] = EDGES["const unsigned char *"]
        engine = cantabo.Cantabo()
        engine.init()
        for object_name, name, _, _, parameters, _ in table.FUNCTIONS:
            if name in ("create", "destroy"):
                continue
            cls = getattr(cantabo, object_name)
            types = dict((n, t) for t, n in parameters)
            for varied in list(inspect.signature(getattr(cls, name)).parameters)[1:]:
                for value in EDGES.get(types[varied], []):
                    if name.startswith("mix") and value > 1 << 20:
                        continue  # a buffer of gigabytes
                    target = engine if object_name == "Cantabo" else cls()
                    method = getattr(target, name)
                    arguments = [value if p == varied else ordinary_value(types[p])
                                 for p in inspect.signature(method).parameters]
                    print(object_name, name, varied, repr(value)[:24], flush=True)
                    try:
                        method(*arguments)
                    except (cantabo.Error, ValueError, OverflowError):
                        pass
        print("done")
        """ % os.path.dirname(os.path.abspath(__file__)))
    last = process.stdout.strip().splitlines()[-1:]
    assert process.returncode == 0 and last == ["done"], (last, process.stderr[-2000:])
