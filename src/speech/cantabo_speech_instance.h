// A Speech voice: the synthesizer that speaks the source's elements and its sample buffer. The
// synthesizer is the engine's own, so cantabo_speech.h, which programs include, leaves it out.
#pragma once

#include "cantabo_klatt.h"
#include "cantabo_speech.h"

namespace Cantabo
{
class SpeechInstance : public AudioSourceInstance
{
public:
	Speech *mParent;
	KlattSynthesizer mSynth;
	short *mSample = nullptr; // owned
	int mSampleCapacity = 0;
	int mSampleCount = SPEECH_EMPTY_BUFFER; // negative once the elements are spoken
	int mOffsetSamples = SPEECH_EMPTY_BUFFER;
	bool mBaseApplied = false; // the synthesizer holds the source's base values

	explicit SpeechInstance(Speech *aParent);
	~SpeechInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	result restart() override;

private:
	// Hands the source's current base values to the synthesizer, the frame length held to what the
	// buffer can take for the longest element.
	void applyBaseParams();
};
} // namespace Cantabo
