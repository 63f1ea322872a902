#!/usr/bin/env python3
"""Plays a sound file (WAV, Ogg Vorbis, FLAC or MP3) on the default sound device until it ends.
    play_file.py FILE"""
import sys
import time

import cantabo


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: play_file.py FILE")
    engine = cantabo.Cantabo()
    sound = cantabo.Wav()
    try:
        engine.init()
        sound.load(sys.argv[1])
    except cantabo.Error as error:
        sys.exit("%s: cannot be played: %s" % (sys.argv[1], error.text))
    voice = engine.play(sound)
    while engine.isValidVoiceHandle(voice):
        time.sleep(0.02)
    engine.deinit()


if __name__ == "__main__":
    main()
