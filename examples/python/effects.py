#!/usr/bin/env python3
"""Plays each of the effect synthesizer's presets in turn, each from its own random seed.
    effects.py [SEED]"""
import sys
import time

import cantabo


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    engine = cantabo.Cantabo()
    engine.init()
    for preset in cantabo.SfxrPresets:
        effect = cantabo.Sfxr()
        effect.loadPreset(preset, seed + preset)
        engine.play(effect)  # the engine keeps the effect alive while it plays
        time.sleep(0.6)
    while engine.getActiveVoiceCount():
        time.sleep(0.02)
    engine.deinit()


if __name__ == "__main__":
    main()
