#!/usr/bin/env python3
"""Noise through a resonant low-pass filter whose cutoff sweeps up and down, with an echo on the
whole mix.
    filter_sweep.py [SECONDS]"""
import sys
import time

import cantabo


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 6.0
    engine = cantabo.Cantabo()
    engine.init()
    noise = cantabo.Noise()
    noise.setType(cantabo.NOISE_PINKISH)
    lowpass = cantabo.BiquadResonantFilter()
    lowpass.setParams(cantabo.BIQUAD_LOWPASS, 500.0, 4.0)  # resonance 4
    noise.setFilter(0, lowpass)
    echo = cantabo.EchoFilter()
    echo.setParamsEx(0.25, 0.5, 0.0)
    engine.setGlobalFilter(0, echo)
    voice = engine.playEx(noise, 0.5, 0.0, 0, 0)
    # The cutoff swings between 200 Hz and 4 kHz every 3 s.
    engine.oscillateFilterParameter(voice, 0, cantabo.BIQUADRESONANTFILTER_FREQUENCY, 200.0, 4000.0, 3.0)
    time.sleep(seconds)
    engine.fadeVolume(voice, 0.0, 0.5)
    engine.scheduleStop(voice, 0.5)
    while engine.isValidVoiceHandle(voice):
        time.sleep(0.02)
    engine.deinit()


if __name__ == "__main__":
    main()
