# Objects live as long as Python or the engine needs them: a sound dropped while it plays goes on
# playing, an engine freed with voices stops them, filters in slots stay, and no order of freeing
# reaches freed memory, at the end of a script either.
import copy
import gc
import pickle
import weakref

import pytest

import cantabo

from conftest import run_script, sine_floats


def looping_sfxr():
    sound = cantabo.Sfxr()
    sound.loadPreset(0, 3)
    sound.setLooping(1)
    return sound


@pytest.mark.parametrize("play", [
    lambda engine, sound: engine.play(sound),
    lambda engine, sound: engine.playEx(sound, 0.5, 0.0, 0, 0),
    lambda engine, sound: engine.play3d(sound, 1.0, 0.0, 0.0),
    lambda engine, sound: engine.playBackground(sound),
])
def test_a_dropped_sound_plays_on_until_it_is_stopped(engine, play):
    sound = looping_sfxr()
    alive = weakref.ref(sound)
    voice = play(engine, sound)
    del sound
    gc.collect()
    assert alive() is not None and engine.isValidVoiceHandle(voice)
    engine.stop(voice)
    engine.play(looping_sfxr())  # a later play lets go of what no longer plays
    gc.collect()
    assert alive() is None


def test_a_sound_dropped_on_a_bus_or_in_a_queue_is_kept(engine):
    bus = cantabo.Bus()
    queue = cantabo.Queue()
    bus_voice = engine.play(bus)
    engine.play(queue)
    sound = looping_sfxr()
    queued = cantabo.Wav()
    queued.loadRawWave(memoryview(bytes(4 * 44100)))
    alive = weakref.ref(sound), weakref.ref(queued)
    voice = bus.play(sound)
    queue.play(queued)
    del sound, queued, bus, queue
    gc.collect()
    assert all(ref() is not None for ref in alive)
    assert engine.isValidVoiceHandle(voice) and engine.isValidVoiceHandle(bus_voice)


def test_filters_stay_in_their_slots_until_cleared(engine):
    sound = cantabo.Wav()
    echo = cantabo.EchoFilter()
    reverb = cantabo.FreeverbFilter()
    alive = weakref.ref(echo), weakref.ref(reverb)
    sound.setFilter(1, echo)
    engine.setGlobalFilter(2, reverb)
    del echo, reverb
    gc.collect()
    assert all(ref() is not None for ref in alive)
    sound.setFilter(1, None)
    engine.setGlobalFilter(2, None)
    gc.collect()
    assert all(ref() is None for ref in alive)


def test_freeing_an_engine_with_voices_leaves_its_sounds_usable():
    engine = cantabo.Cantabo()
    engine.init()
    sounds = [looping_sfxr() for _ in range(3)]
    voices = [engine.play(sound) for sound in sounds]
    bus = cantabo.Bus()
    engine.play(bus)
    voices.append(bus.play(sounds[0]))
    assert engine.getActiveVoiceCount() == 5
    del engine
    gc.collect()
    again = cantabo.Cantabo()
    again.init()
    for sound in sounds:
        sound.loadPreset(1, 4)
        assert again.isValidVoiceHandle(again.play(sound))
    again.destroy()
    sounds[0].stop()


def offline_mix(sound, frames):
    engine = cantabo.Cantabo()
    engine.initOffline(0, 44100, 512, 1)
    engine.play(sound)
    return memoryview(engine.mix(frames)).cast("B").cast("f").tolist()


@pytest.mark.parametrize("copy, take", [(0, 0), (1, 0), (0, 1), (1, 1)])
def test_a_block_reaches_the_reader_whatever_the_flags(copy, take):
    # The caller's block is cleared after the load: what plays is the module's copy, which lives as
    # long as the stream reads it.
    from conftest import wav_bytes
    data = bytearray(wav_bytes(sine_floats(441, 0.5)))
    decoded = cantabo.Wav()
    decoded.loadMem(bytes(data))
    expected = offline_mix(decoded, 4410)
    assert max(map(abs, expected)) > 0.2
    stream = cantabo.WavStream()
    stream.loadMemEx(data, copy, take)
    data[:] = bytes(len(data))
    gc.collect()
    assert offline_mix(stream, 4410) == expected


@pytest.mark.parametrize("ending", [
    "",  # the interpreter frees everything at exit, in its own order
    "engine.destroy()",
    "del engine",
    "for s in sounds: s.destroy()",
    "sounds.clear(); import gc; gc.collect()",
])
def test_no_order_of_freeing_crashes(ending):
    process = run_script("""
        import cantabo
        engine = cantabo.Cantabo()
        engine.init()
        echo = cantabo.EchoFilter()
        sounds = []
        for preset in range(4):
            s = cantabo.Sfxr()
            s.loadPreset(preset, 1)
            s.setLooping(1)
            s.setFilter(0, echo)
            sounds.append(s)
            engine.play(s)
        engine.setGlobalFilter(0, echo)
        bus = cantabo.Bus()
        engine.play(bus)
        bus.play(sounds[0])
        %s
        print("done")
        """ % ending)
    assert process.returncode == 0 and process.stdout == "done\n", process.stderr


@pytest.mark.parametrize("duplicate", [copy.copy, copy.deepcopy, pickle.dumps])
def test_an_object_has_one_owner(duplicate):
    # A duplicate would destroy the engine object a second time.
    wav = cantabo.Wav()
    with pytest.raises(TypeError, match="Wav"):
        duplicate(wav)


def test_a_subclass_that_never_made_its_object_is_refused(engine):
    class Lazy(cantabo.Wav):
        def __init__(self):
            pass
    with pytest.raises(ValueError, match="destroyed"):
        engine.play(Lazy())
    with pytest.raises(ValueError, match="destroyed"):
        Lazy().load("x.wav")
    Lazy().destroy()
