// The waveform shapes shared by the tracker player's oscillators and the robotize filter.
#pragma once

namespace Cantabo
{
// Waveform ids: any id outside 1 to 8 plays as a square.
enum Waveform
{
	WAVE_SQUARE = 0,
	WAVE_SAW = 1,
	WAVE_SIN = 2,
	WAVE_TRIANGLE = 3,
	WAVE_BOUNCE = 4,   // rectified sine
	WAVE_JAWS = 5,     // quarter sine
	WAVE_HUMPS = 6,    // half sine
	WAVE_FSQUARE = 7,  // band-limited square
	WAVE_FSAW = 8      // band-limited sawtooth
};

constexpr unsigned int FSQUARE_TERMS = 11; // odd harmonics 1, 3, ..., 21
constexpr unsigned int FSAW_TERMS = 14;    // harmonics 1 to 14

// The value of waveform aWaveform at phase aPhase (0 <= aPhase < 1), nominally within -0.5..0.5
// (the band-limited shapes overshoot a little at their edges).
float waveformSample(int aWaveform, float aPhase);

// aOut[i] = waveformSample(aWaveform, aPhases[i]) for i below aCount, bit for bit; the band-limited
// shapes are worked out two phases at a time.
void waveformSamples(int aWaveform, const float *aPhases, float *aOut, unsigned int aCount);
} // namespace Cantabo
