// Spectral filter framework: each channel is cut into overlapping frames, moved into the frequency
// domain, changed there by a per-frame hook, and put back together by overlap-add.
#pragma once

#include "cantabo_filter.h"

namespace Cantabo
{
class FFTFilter;

constexpr unsigned int FFT_FRAME = 256;        // frames of one channel analysed per transform
constexpr unsigned int FFT_HOP = 128;          // frames between the starts of two transforms
constexpr unsigned int FFT_BINS = 128;         // spectrum bins a hook receives (0 .. FFT_BINS - 1)
constexpr unsigned int FFT_RING = 512;         // per-channel length of the input and overlap-add rings
constexpr unsigned int FFT_PHASE_SLOTS = 256;  // per-channel entries of the phase tables
constexpr unsigned int FFT_LATENCY = 256;      // the output lags the input by this many frames
constexpr unsigned int FFT_INPUT_START = 256;  // input position of a new instance
constexpr unsigned int FFT_OUTPUT_START = 128; // overlap-add position of a new instance

// The live spectral filter. processSpectrum is the hook that derived filters replace.
//
// A hook receives the spectrum of the latest FFT_FRAME real input samples: bin k (k below FFT_BINS)
// is the complex amplitude at k x samplerate / FFT_FRAME Hz, from 0 Hz up to just below half the
// sample rate. The bin at exactly half the sample rate is kept aside by the framework and passes
// through unchanged. What the hook leaves in the bins is turned back into FFT_FRAME real samples.
class FFTFilterInstance : public FilterInstance
{
public:
	float *mSpectrumWork = nullptr; // the frame being transformed (FFT_BINS complex bins)
	float *mInputRing = nullptr;    // per channel, FFT_RING input frames
	float *mOutputRing = nullptr;   // per channel, FFT_RING overlap-add frames
	float *mPrevPhase = nullptr;    // per channel and bin, the analysis phase of the previous frame
	float *mPhaseAccum = nullptr;   // per channel and bin, the accumulated synthesis phase
	unsigned int mInputPos[MAX_CHANNELS];
	unsigned int mOutputPos[MAX_CHANNELS];
	unsigned int mOutputReadPos[MAX_CHANNELS];
	unsigned int mRingChannels = 0; // channels the rings were made for
	bool mRingsRefused = false;     // the rings could not be made; the instance passes sound through

	// One live parameter ("Wet"); derived instances allocate their own parameters after this.
	explicit FFTFilterInstance(FFTFilter *aParent = nullptr);
	~FFTFilterInstance() override;
	// Makes the rings for aChannels channels.
	void prepare_internal(float aSamplerate, unsigned int aChannels) override;
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels) override;
	// Changes one frame's spectrum in place: aSamples complex bins (2 x aSamples floats). The default
	// moves the lowest eighth of the bins up an octave with a phase vocoder and clears the rest.
	virtual void processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time aTime,
		unsigned int aChannel, unsigned int aChannels);

	// Bins 0 .. aCount - 1 in place: (re, im) to (2 |z|, arg z).
	void toMagnitudePhase(float *aFFTBuffer, unsigned int aCount);
	// (magnitude, phase) to (magnitude, true frequency in Hz), from the phase change since the
	// channel's previous frame (updates the channel's previous phases).
	void toMagnitudeFrequency(float *aFFTBuffer, unsigned int aCount, float aSamplerate, unsigned int aChannel);
	// (magnitude, frequency) back to (magnitude, phase), advancing the channel's synthesis phases.
	void fromMagnitudeFrequency(float *aFFTBuffer, unsigned int aCount, float aSamplerate, unsigned int aChannel);
	// (magnitude, phase) to (re, im).
	void fromMagnitudePhase(float *aFFTBuffer, unsigned int aCount);

private:
	bool allocateRings(unsigned int aChannels);
	// The channel's part of a phase table, with aCount cut to its length; null before the rings are made.
	float *phaseTable(float *aTable, unsigned int aChannel, unsigned int &aCount);
	float mWet = 1.0f; // last usable wet value
};

// A filter that moves the lowest part of the spectrum up an octave. Parameter 0 is "Wet".
class FFTFilter : public Filter
{
public:
	FFTFilter() = default;
	~FFTFilter() override { detach_internal(); }
	FilterInstance *makeInstance() override;
};

namespace FFT
{
// The spectrum of 2 x aPoints real samples from the complex transform of those samples taken as
// aPoints complex points (sample 2j real, 2j + 1 imaginary), in place: bins 0 .. aPoints - 1 of the
// real signal's spectrum; the bin at half the sample rate (real) goes to aNyquist.
void realSpectrumFromPacked(float *aBuffer, unsigned int aPoints, float &aNyquist);
// The inverse: turns real-signal bins 0 .. aPoints - 1 plus the half-rate bin back into the complex
// spectrum of the packed samples, so that an inverse transform yields the real samples.
void packedFromRealSpectrum(float *aBuffer, unsigned int aPoints, float aNyquist);
} // namespace FFT
} // namespace Cantabo
