#!/usr/bin/env python3
"""Speaks a line of English text, then spells it with the letter-by-letter synthesizer.
    speak.py [TEXT]"""
import sys
import time

import cantabo


def play_to_end(engine, sound):
    voice = engine.play(sound)
    while engine.isValidVoiceHandle(voice):
        time.sleep(0.02)


def main():
    text = " ".join(sys.argv[1:]) or "Hello from Python."
    engine = cantabo.Cantabo()
    engine.init()
    speech = cantabo.Speech()
    speech.setText(text)
    play_to_end(engine, speech)
    letters = cantabo.Vizsn()
    letters.setText(text)
    play_to_end(engine, letters)
    engine.deinit()


if __name__ == "__main__":
    main()
