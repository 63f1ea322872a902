#!/usr/bin/env python3
"""A sound circling the listener in 3D: a tone made in memory goes round once in four seconds, with
distance attenuation and doppler.
    orbit3d.py [SECONDS]"""
import array
import math
import sys
import time

import cantabo


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 8.0
    rate = 44100
    tone = array.array("f", (0.4 * math.sin(2 * math.pi * 440 * i / rate) for i in range(rate // 2)))
    engine = cantabo.Cantabo()
    engine.init()
    sound = cantabo.Wav()
    sound.loadRawWaveEx(tone, rate, 1, 1, 0)  # copied: the array stays ours
    sound.setLooping(1)
    sound.set3dAttenuation(cantabo.ATTEN_INVERSE, 1.0)
    voice = engine.play3d(sound, 3.0, 0.0, 0.0)
    radius, period, step = 3.0, 4.0, 0.02
    speed = 2 * math.pi * radius / period
    t = 0.0
    while t < seconds:
        angle = 2 * math.pi * t / period
        engine.set3dSourceParametersEx(voice, radius * math.cos(angle), 0.0, radius * math.sin(angle),
                                       -speed * math.sin(angle), 0.0, speed * math.cos(angle))
        engine.update3dAudio()
        time.sleep(step)
        t += step
    engine.deinit()


if __name__ == "__main__":
    main()
