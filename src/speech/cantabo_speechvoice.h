// The voice a Speech source asks the synthesizer for: its base pitch, speed, fall of pitch and
// voicing waveform, with their defaults.
#pragma once

namespace Cantabo
{
constexpr int KLATT_DEFAULT_FREQUENCY = 1330;   // tenths of Hz
constexpr float KLATT_DEFAULT_SPEED = 10.0f;    // milliseconds per frame
constexpr float KLATT_DEFAULT_DECLINATION = 0.5f; // tenths of Hz the pitch top falls per frame

// Voicing waveforms; any other value is a triangle.
enum KlattWaveform : int
{
	KW_TRIANGLE = 0,
	KW_SAW = 1,
	KW_SIN = 2,
	KW_SQUARE = 3,
	KW_PULSE = 4,
	KW_NOISE = 5,
	KW_WARBLE = 6 // sparse noise
};
} // namespace Cantabo
