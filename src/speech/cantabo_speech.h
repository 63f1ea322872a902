// Speech: English text spoken by the formant synthesizer. setText turns the text into phonemes and
// the phonemes into speech elements, times them in context and marks the tune of each phrase; every
// voice runs its own synthesizer over those elements.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_growablebytearray.h"
#include "cantabo_speechvoice.h"

#include <atomic>

namespace Cantabo
{
class Speech;

constexpr float SPEECH_MIN_SPEED = 1.0f;    // milliseconds per frame
constexpr float SPEECH_MAX_SPEED = 1000.0f;
constexpr int SPEECH_BUFFER_FRAMES = 100;   // frames the sample buffer holds at the creation speed
constexpr int SPEECH_EMPTY_BUFFER = 10;     // sample count and offset of a buffer with nothing in it
constexpr float SPEECH_SAMPLE_SCALE = 1.0f / 32768.0f;
constexpr int SPEECH_FLAT_WAVEFORM = KW_SAW; // the waveform the short flat setParams chooses

class Speech : public AudioSource
{
public:
	// Read by playing voices at every block, so they can change while the voices play.
	std::atomic<unsigned int> mBaseFrequency{KLATT_DEFAULT_FREQUENCY}; // tenths of Hz
	std::atomic<float> mBaseSpeed{KLATT_DEFAULT_SPEED};                // milliseconds per frame
	std::atomic<float> mBaseDeclination{KLATT_DEFAULT_DECLINATION};    // tenths of Hz per frame
	std::atomic<int> mBaseWaveform{KW_SQUARE};
	GrowableByteArray mElements; // element triples: index, frames, stress and tone

	Speech();
	// Stops the voices, then frees the elements.
	~Speech() override;
	AudioSourceInstance *makeInstance() override;

	// Stops every voice of this source and speaks aText from then on. INVALID_PARAMETER for null
	// (the old text stays).
	result setText(const char *aText);
	// aBaseFrequency in tenths of Hz, aBaseSpeed in milliseconds per frame (1 to 1000), aBaseDeclination
	// in tenths of Hz per frame, aBaseWaveform 0 triangle, 1 saw, 2 sine, 3 square, 4 pulse, 5 noise,
	// 6 sparse noise. Playing voices take the values at their next block. INVALID_PARAMETER (nothing
	// changed) for a speed outside its range or values that are not finite.
	result setParams(unsigned int aBaseFrequency, float aBaseSpeed, float aBaseDeclination, int aBaseWaveform);
};
} // namespace Cantabo
