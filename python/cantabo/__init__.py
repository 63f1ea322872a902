"""Cantabo, the real-time sound engine, from Python.

One class per engine object (Cantabo, Wav, WavStream, Bus, Queue, Sfxr, Speech, the filters, ...),
with one method per function of the C interface, named as the function without the class:
Cantabo_play(engine, sound) is engine.play(sound), Wav_load(wav, name) is wav.load(name). An object
is created by calling its class and destroyed when Python frees it; an engine keeps the sources it
plays alive while they play. A result code other than NO_ERROR raises cantabo.Error.

    import cantabo, time
    engine = cantabo.Cantabo()
    engine.init()
    speech = cantabo.Speech()
    speech.setText("Hello from Python")
    voice = engine.play(speech)
    while engine.isValidVoiceHandle(voice):
        time.sleep(0.05)
"""

from ._binding import AudioSource, Error, Filter, classes as _classes

globals().update(_classes)

__all__ = ["AudioSource", "Error", "Filter"] + list(_classes)
