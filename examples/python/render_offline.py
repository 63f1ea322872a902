#!/usr/bin/env python3
"""Renders a scene without a sound device, as fast as the machine mixes, writes it to a WAV file and
measures it: the level of each channel and, with NumPy, the strongest frequency.
    render_offline.py OUT.wav [SECONDS]"""
import array
import math
import sys
import wave

import cantabo


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: render_offline.py OUT.wav [SECONDS]")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    rate = 44100
    engine = cantabo.Cantabo()
    engine.initOffline(cantabo.FLAG_ROUNDOFF_CLIP, rate, 1024, 2)
    tone = cantabo.Wav()
    tone.loadRawWaveEx(array.array("f", (0.3 * math.sin(2 * math.pi * 523.25 * i / rate) for i in range(rate))),
                       rate, 1, 1, 0)
    tone.setLooping(1)
    voice = engine.playEx(tone, 1.0, -1.0, 0, 0)
    engine.fadePan(voice, 1.0, seconds)  # from left to right
    speech = cantabo.Speech()
    speech.setText("Rendered offline.")
    engine.play(speech)

    frames = int(seconds * rate)
    mixed = engine.mix(frames)  # NumPy array (frames, 2) with NumPy, else a flat array.array
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(array.array("h", (int(max(-1.0, min(1.0, v)) * 32767)
                                          for v in memoryview(mixed).cast("B").cast("f"))).tobytes())
    samples = memoryview(mixed).cast("B").cast("f")
    for channel, name in enumerate(("left", "right")):
        side = samples[channel::2]
        print("%s: peak %.3f, RMS %.3f" % (name, max(map(abs, side)), math.sqrt(sum(v * v for v in side) / frames)))
    try:
        import numpy
    except ImportError:
        return
    spectrum = numpy.abs(numpy.fft.rfft(mixed.mean(axis=1)))
    print("strongest frequency: %.1f Hz" % (numpy.argmax(spectrum) * rate / frames))


if __name__ == "__main__":
    main()
