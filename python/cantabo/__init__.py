"""Cantabo, the real-time sound engine, from Python.

One class per engine object (Cantabo, Wav, WavStream, Bus, Queue, Sfxr, Speech, the filters, ...),
with one method per function of the C interface, named as the function without the class:
Cantabo_play(engine, sound) is engine.play(sound), Wav_load(wav, name) is wav.load(name). An object
is created by calling its class and destroyed when Python frees it; an engine keeps the sources it
plays alive while they play. A result code other than NO_ERROR raises cantabo.Error. The named
constants of the C header are here without their CANTABO_ prefix (cantabo.ATTEN_INVERSE), as members
of an enum per group (cantabo.AttenuationModels.ATTEN_INVERSE).

    import cantabo, time
    engine = cantabo.Cantabo()
    engine.init()
    speech = cantabo.Speech()
    speech.setText("Hello from Python")
    voice = engine.play(speech)
    while engine.isValidVoiceHandle(voice):
        time.sleep(0.05)
"""

from ._binding import AudioSource, Error, Filter, classes as _classes, constants as _constants, enums as _enums

globals().update(_classes)
globals().update(_enums)
globals().update(_constants)

__all__ = ["AudioSource", "Error", "Filter"] + list(_classes) + list(_enums) + list(_constants)
