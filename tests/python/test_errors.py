# A result code other than NO_ERROR raises cantabo.Error with the code, its name and its text.
import os
import subprocess
import sys

import pytest

import cantabo


def test_result_codes_raise_errors_with_name_and_text(engine, tmp_path):
    wav = cantabo.Wav()
    with pytest.raises(cantabo.Error) as raised:
        wav.load(str(tmp_path / "missing.wav"))
    error = raised.value
    assert (error.code, error.name, error.function) == (2, "FILE_NOT_FOUND", "Wav_load")
    assert error.text == "File not found" and "FILE_NOT_FOUND" in str(error) and "File not found" in str(error)
    with pytest.raises(cantabo.Error) as raised:
        wav.loadMem(b"not a sound file at all")
    assert raised.value.name == "FILE_LOAD_FAILED"
    with pytest.raises(cantabo.Error) as raised:
        engine.setMaxActiveVoiceCount(100000)
    assert raised.value.name == "INVALID_PARAMETER"
    # Success returns None; queries return their value.
    assert engine.setMaxActiveVoiceCount(20) is None and engine.getMaxActiveVoiceCount() == 20


def test_an_unplayable_file_is_reported(tmp_path):
    process = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "python", "play_file.py"), str(tmp_path / "none.wav")],
                             capture_output=True, text=True, timeout=60)
    assert process.returncode == 1 and "File not found" in process.stderr
