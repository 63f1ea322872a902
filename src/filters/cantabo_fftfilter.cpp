// Spectral filter framework. Every hop of FFT_HOP samples the latest FFT_FRAME input samples are
// transformed, the hook changes the spectrum, and the inverse transform is added into the output ring
// under a triangular window; the windows of consecutive frames sum to one, so a hook that changes
// nothing gives the input back, FFT_LATENCY samples late.
//
// The FFT_FRAME real samples go through one complex transform of FFT_BINS points (pairs of samples as
// complex numbers); the even/odd split after it gives the true spectrum of the real samples, so that
// what a hook does to one frequency happens to that frequency only.
#include "cantabo_fftfilter.h"
#include "cantabo_fft.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr unsigned int RING_MASK = FFT_RING - 1;
constexpr float WINDOW_SCALE = 1.0f / (float)FFT_HOP;            // triangle: (HOP - |HOP - k|) / HOP
constexpr unsigned int OVERSAMPLE = FFT_FRAME / FFT_HOP;          // frames overlapping each sample
constexpr double PHASE_PER_HOP = 2.0 * PI * FFT_HOP / FFT_FRAME; // phase a bin-centred tone gains per hop

// Reduces a phase difference to [-pi, pi] by removing whole turns.
double wrapPhase(double aPhase)
{
	long turns = (long)(aPhase / PI); // towards zero
	if (turns >= 0)
		turns += turns & 1;
	else
		turns -= turns & 1;
	return aPhase - PI * (double)turns;
}

float *allocateZeroed(unsigned int aFloats)
{
	float *p = new (std::nothrow) float[aFloats];
	if (p)
		memset(p, 0, aFloats * sizeof(float));
	return p;
}
} // namespace

namespace FFT
{
void realSpectrumFromPacked(float *aBuffer, unsigned int aPoints, float &aNyquist)
{
	float a = aBuffer[0], b = aBuffer[1];
	aBuffer[0] = a + b;
	aBuffer[1] = 0;
	aNyquist = a - b;
	double stepRe = cos(PI / aPoints), stepIm = sin(PI / aPoints);
	double cr = stepRe, ci = stepIm; // cos and sin of pi k / aPoints
	for (unsigned int k = 1; k <= aPoints / 2; k++)
	{
		unsigned int m = aPoints - k;
		float zkr = aBuffer[2 * k], zki = aBuffer[2 * k + 1];
		float zmr = aBuffer[2 * m], zmi = aBuffer[2 * m + 1];
		float er = 0.5f * (zkr + zmr), ei = 0.5f * (zki - zmi);
		float orr = 0.5f * (zki + zmi), oi = -0.5f * (zkr - zmr);
		float wr = (float)cr, wi = (float)-ci; // e^(-i pi k / aPoints)
		float tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
		aBuffer[2 * k] = er + tr;
		aBuffer[2 * k + 1] = ei + ti;
		aBuffer[2 * m] = er - tr;
		aBuffer[2 * m + 1] = -(ei - ti);
		double next = cr * stepRe - ci * stepIm;
		ci = cr * stepIm + ci * stepRe;
		cr = next;
	}
}

void packedFromRealSpectrum(float *aBuffer, unsigned int aPoints, float aNyquist)
{
	float x0 = aBuffer[0];
	aBuffer[0] = 0.5f * (x0 + aNyquist);
	aBuffer[1] = 0.5f * (x0 - aNyquist);
	double stepRe = cos(PI / aPoints), stepIm = sin(PI / aPoints);
	double cr = stepRe, ci = stepIm;
	for (unsigned int k = 1; k <= aPoints / 2; k++)
	{
		unsigned int m = aPoints - k;
		float xkr = aBuffer[2 * k], xki = aBuffer[2 * k + 1];
		float xmr = aBuffer[2 * m], xmi = aBuffer[2 * m + 1];
		float er = 0.5f * (xkr + xmr), ei = 0.5f * (xki - xmi);
		float dr = 0.5f * (xkr - xmr), di = 0.5f * (xki + xmi);
		float wr = (float)cr, wi = (float)ci; // e^(+i pi k / aPoints)
		float orr = wr * dr - wi * di, oi = wr * di + wi * dr;
		aBuffer[2 * k] = er - oi;
		aBuffer[2 * k + 1] = ei + orr;
		aBuffer[2 * m] = er + oi;
		aBuffer[2 * m + 1] = -ei + orr;
		double next = cr * stepRe - ci * stepIm;
		ci = cr * stepIm + ci * stepRe;
		cr = next;
	}
}
} // namespace FFT

FFTFilterInstance::FFTFilterInstance(FFTFilter *aParent) : mParent(aParent)
{
	for (unsigned int c = 0; c < MAX_CHANNELS; c++)
	{
		mInputPos[c] = FFT_INPUT_START;
		mOutputPos[c] = FFT_OUTPUT_START;
		mOutputReadPos[c] = 0;
	}
	allocateParams(1);
}

FFTFilterInstance::~FFTFilterInstance()
{
	delete[] mSpectrumWork;
	delete[] mInputRing;
	delete[] mOutputRing;
	delete[] mPrevPhase;
	delete[] mPhaseAccum;
}

bool FFTFilterInstance::allocateRings(unsigned int aChannels)
{
	mSpectrumWork = new (std::nothrow) float[2 * FFT_BINS];
	mInputRing = allocateZeroed(aChannels * FFT_RING);
	mOutputRing = allocateZeroed(aChannels * FFT_RING);
	mPrevPhase = allocateZeroed(aChannels * FFT_PHASE_SLOTS);
	mPhaseAccum = allocateZeroed(aChannels * FFT_PHASE_SLOTS);
	if (mSpectrumWork && mInputRing && mOutputRing && mPrevPhase && mPhaseAccum)
	{
		mRingChannels = aChannels;
		return true;
	}
	delete[] mSpectrumWork;
	delete[] mInputRing;
	delete[] mOutputRing;
	delete[] mPrevPhase;
	delete[] mPhaseAccum;
	mSpectrumWork = mInputRing = mOutputRing = mPrevPhase = mPhaseAccum = nullptr;
	return false;
}

void FFTFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
	unsigned int aChannel, unsigned int aChannels)
{
	if (aChannel == 0)
		advanceParams(aTime);
	if (!mInputRing)
	{
		unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
		if (channels == 0 || !allocateRings(channels))
			return;
	}
	// Channels without ring space pass through unchanged.
	if (aChannel >= mRingChannels)
		return;
	if (mNumParams > 0 && std::isfinite(mParamValue[0]))
		mWet = mParamValue[0] < 0.0f ? 0.0f : (mParamValue[0] > 1.0f ? 1.0f : mParamValue[0]);
	float wet = mWet;

	float *inputRing = mInputRing + aChannel * FFT_RING;
	float *outputRing = mOutputRing + aChannel * FFT_RING;
	unsigned int in = mInputPos[aChannel];
	unsigned int mix = mOutputPos[aChannel];
	unsigned int read = mOutputReadPos[aChannel];

	for (unsigned int ofs = 0; ofs < aSamples;)
	{
		unsigned int chunk = FFT_HOP - (in % FFT_HOP);
		if (chunk > aSamples - ofs)
			chunk = aSamples - ofs;
		for (unsigned int i = 0; i < chunk; i++)
		{
			unsigned int p = (in + FFT_HOP + i) & RING_MASK;
			inputRing[p] = aBuffer[ofs + i];
			outputRing[p] = 0;
		}
		in += chunk;
		if (in % FFT_HOP == 0)
		{
			for (unsigned int k = 0; k < FFT_FRAME; k++)
				mSpectrumWork[k] = inputRing[(in + FFT_RING - FFT_HOP + k) & RING_MASK];
			FFT::fft(mSpectrumWork, 2 * FFT_BINS);
			float nyquist;
			FFT::realSpectrumFromPacked(mSpectrumWork, FFT_BINS, nyquist);
			processSpectrum(mSpectrumWork, FFT_BINS, aSamplerate, aTime, aChannel, aChannels);
			FFT::packedFromRealSpectrum(mSpectrumWork, FFT_BINS, nyquist);
			FFT::ifft(mSpectrumWork, 2 * FFT_BINS);
			for (unsigned int k = 0; k < FFT_FRAME; k++)
			{
				float window = (float)(FFT_HOP - (k > FFT_HOP ? k - FFT_HOP : FFT_HOP - k)) * WINDOW_SCALE;
				outputRing[(mix + k) & RING_MASK] += mSpectrumWork[k] * window;
			}
			mix += FFT_HOP;
		}
		for (unsigned int i = 0; i < chunk; i++)
		{
			float x = aBuffer[ofs + i];
			aBuffer[ofs + i] = x + (outputRing[(read + i) & RING_MASK] - x) * wet;
		}
		read += chunk;
		ofs += chunk;
	}

	mInputPos[aChannel] = in;
	mOutputPos[aChannel] = mix;
	mOutputReadPos[aChannel] = read;
}

void FFTFilterInstance::toMagnitudePhase(float *aFFTBuffer, unsigned int aCount)
{
	for (unsigned int i = 0; i < aCount; i++)
	{
		float re = aFFTBuffer[2 * i], im = aFFTBuffer[2 * i + 1];
		aFFTBuffer[2 * i] = 2.0f * sqrtf(re * re + im * im);
		aFFTBuffer[2 * i + 1] = atan2f(im, re);
	}
}

void FFTFilterInstance::fromMagnitudePhase(float *aFFTBuffer, unsigned int aCount)
{
	for (unsigned int i = 0; i < aCount; i++)
	{
		float magnitude = aFFTBuffer[2 * i], phase = aFFTBuffer[2 * i + 1];
		aFFTBuffer[2 * i] = magnitude * cosf(phase);
		aFFTBuffer[2 * i + 1] = magnitude * sinf(phase);
	}
}

float *FFTFilterInstance::phaseTable(float *aTable, unsigned int aChannel, unsigned int &aCount)
{
	if (!aTable || aChannel >= mRingChannels)
		return nullptr;
	if (aCount > FFT_PHASE_SLOTS)
		aCount = FFT_PHASE_SLOTS;
	return aTable + aChannel * FFT_PHASE_SLOTS;
}

void FFTFilterInstance::toMagnitudeFrequency(float *aFFTBuffer, unsigned int aCount, float aSamplerate,
	unsigned int aChannel)
{
	float *prevPhase = phaseTable(mPrevPhase, aChannel, aCount);
	if (!prevPhase)
		return;
	double freqPerBin = (double)aSamplerate / FFT_FRAME;
	for (unsigned int i = 0; i < aCount; i++)
	{
		float phase = aFFTBuffer[2 * i + 1];
		double d = (double)phase - prevPhase[i];
		prevPhase[i] = phase;
		d = wrapPhase(d - PHASE_PER_HOP * i);
		double deviation = d * OVERSAMPLE / (2.0 * PI); // in bins
		aFFTBuffer[2 * i + 1] = (float)((i + deviation) * freqPerBin);
	}
}

void FFTFilterInstance::fromMagnitudeFrequency(float *aFFTBuffer, unsigned int aCount, float aSamplerate,
	unsigned int aChannel)
{
	float *phaseAccum = phaseTable(mPhaseAccum, aChannel, aCount);
	if (!phaseAccum)
		return;
	double freqPerBin = (double)aSamplerate / FFT_FRAME;
	for (unsigned int i = 0; i < aCount; i++)
	{
		double deviation = (aFFTBuffer[2 * i + 1] - freqPerBin * i) / freqPerBin;
		double d = deviation * 2.0 * PI / OVERSAMPLE + PHASE_PER_HOP * i;
		// Kept within one turn so that hours of play lose no precision.
		double phase = remainder((double)phaseAccum[i] + d, 2.0 * PI);
		phaseAccum[i] = (float)phase;
		aFFTBuffer[2 * i + 1] = (float)phase;
	}
}

void FFTFilterInstance::processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time,
	unsigned int aChannel, unsigned int)
{
	toMagnitudePhase(aFFTBuffer, aSamples);
	toMagnitudeFrequency(aFFTBuffer, aSamples, aSamplerate, aChannel);
	float low[2 * FFT_BINS];
	unsigned int keep = aSamples < 2 * FFT_BINS ? aSamples : 2 * FFT_BINS; // floats: bins 0 .. aSamples / 2 - 1
	memcpy(low, aFFTBuffer, keep * sizeof(float));
	memset(aFFTBuffer, 0, 2 * aSamples * sizeof(float));
	// Bin i goes to bin 2i with twice its frequency, for the bins that stay within the lowest quarter.
	for (unsigned int i = 0; i < aSamples / 8; i++)
	{
		aFFTBuffer[4 * i] = low[2 * i];
		aFFTBuffer[4 * i + 1] = 2.0f * low[2 * i + 1];
	}
	fromMagnitudeFrequency(aFFTBuffer, aSamples, aSamplerate, aChannel);
	fromMagnitudePhase(aFFTBuffer, aSamples);
}

FilterInstance *FFTFilter::makeInstance()
{
	return new FFTFilterInstance(this);
}
} // namespace Cantabo
