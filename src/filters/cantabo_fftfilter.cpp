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
#include "cantabo_simd.h"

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

namespace
{
using Simd::Vec4;

// The factors of the even/odd split at the frame size, filled once: cos and sin of pi k / FFT_BINS
// for k = 1 .. FFT_BINS / 2, four neighbouring k per vector.
struct SplitFactors
{
	static constexpr unsigned int COUNT = FFT_BINS / 2;
	float mCos[COUNT];
	float mSin[COUNT];
	SplitFactors()
	{
		for (unsigned int k = 1; k <= COUNT; k++)
		{
			mCos[k - 1] = (float)cos(PI * k / FFT_BINS);
			mSin[k - 1] = (float)sin(PI * k / FFT_BINS);
		}
	}
};

const SplitFactors &splitFactors()
{
	static const SplitFactors FACTORS;
	return FACTORS;
}

// Four bins: real parts, imaginary parts.
struct Bins
{
	Vec4 re, im;
};

// Runs aQuad(Z, M, cos, sin) for Z the bins k .. k + 3 and M the bins N - k .. N - k - 3 (in that
// order), k = 1, 5, .. FFT_BINS / 2 - 3; aQuad changes Z and M, which go back in place (the middle
// bin, in both of the last group, keeps M's value).
template <class Quad> inline void forSplitQuads(float *aBuffer, Quad aQuad)
{
	const SplitFactors &f = splitFactors();
	for (unsigned int k = 1; k < FFT_BINS / 2; k += 4)
	{
		float *pk = aBuffer + 2 * k;
		float *pm = aBuffer + 2 * (FFT_BINS - k - 3);
		Bins z, m;
		Simd::unzip(Simd::load(pk, Vec4{}), Simd::load(pk + 4, Vec4{}), z.re, z.im);
		Simd::unzip(Simd::load(pm, Vec4{}), Simd::load(pm + 4, Vec4{}), m.re, m.im);
		m.re = Simd::reverse(m.re);
		m.im = Simd::reverse(m.im);
		aQuad(z, m, Simd::load(f.mCos + k - 1, Vec4{}), Simd::load(f.mSin + k - 1, Vec4{}));
		Vec4 low, high;
		Simd::zip(z.re, z.im, low, high);
		Simd::store(pk, low);
		Simd::store(pk + 4, high);
		Simd::zip(Simd::reverse(m.re), Simd::reverse(m.im), low, high);
		Simd::store(pm, low);
		Simd::store(pm + 4, high);
	}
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
	if (aPoints == FFT_BINS)
	{
		// The loop below, four bins at a time.
		forSplitQuads(aBuffer, [](Bins &z, Bins &m, Vec4 c, Vec4 s) {
			Vec4 er = 0.5f * (z.re + m.re), ei = 0.5f * (z.im - m.im);
			Vec4 orr = 0.5f * (z.im + m.im), oi = 0.5f * (m.re - z.re);
			Vec4 tr = orr * c + oi * s, ti = oi * c - orr * s; // o e^(-i pi k / N)
			z = {er + tr, ei + ti};
			m = {er - tr, ti - ei};
		});
		return;
	}
	double stepRe = cos(PI / aPoints), stepIm = sin(PI / aPoints);
	double cr = stepRe, ci = stepIm; // cos and sin of pi k / aPoints
	for (unsigned int k = 1; k <= aPoints / 2; k++)
	{
		unsigned int m = aPoints - k;
		float zkr = aBuffer[2 * k], zki = aBuffer[2 * k + 1];
		float zmr = aBuffer[2 * m], zmi = aBuffer[2 * m + 1];
		float er = 0.5f * (zkr + zmr), ei = 0.5f * (zki - zmi);
		float orr = 0.5f * (zki + zmi), oi = 0.5f * -(zkr - zmr);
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
	if (aPoints == FFT_BINS)
	{
		forSplitQuads(aBuffer, [](Bins &x, Bins &m, Vec4 c, Vec4 s) {
			Vec4 er = 0.5f * (x.re + m.re), ei = 0.5f * (x.im - m.im);
			Vec4 dr = 0.5f * (x.re - m.re), di = 0.5f * (x.im + m.im);
			Vec4 orr = dr * c - di * s, oi = di * c + dr * s; // d e^(+i pi k / N)
			x = {er - oi, ei + orr};
			m = {er + oi, orr - ei};
		});
		return;
	}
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

FFTFilterInstance::FFTFilterInstance(FFTFilter *)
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
	// Refused once, never asked again: the next try would be on the audio thread, every block.
	mRingsRefused = true;
	return false;
}

void FFTFilterInstance::prepare_internal(float, unsigned int aChannels)
{
	const unsigned int channels = aChannels < MAX_CHANNELS ? aChannels : MAX_CHANNELS;
	if (!mInputRing && !mRingsRefused && channels > 0)
		allocateRings(channels);
}

void FFTFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
	unsigned int aChannel, unsigned int aChannels)
{
	if (aChannel == 0)
		advanceParams(aTime);
	if (!mInputRing)
		prepare_internal(aSamplerate, aChannels); // run without the engine, which prepares it
	if (!mInputRing)
		return;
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

namespace
{
// (magnitude, phase) of one bin to (re, im).
inline void fromPolar(float *aBin)
{
	float magnitude = aBin[0], phase = aBin[1];
	aBin[0] = magnitude * cosf(phase);
	aBin[1] = magnitude * sinf(phase);
}

// The synthesis phase of bin aBin for a true frequency aFrequency: the channel's accumulated phase
// aAccum advanced by one hop, kept within one turn so that hours of play lose no precision.
inline float advancePhase(float aFrequency, unsigned int aBin, double aFreqPerBin, float &aAccum)
{
	double deviation = (aFrequency - aFreqPerBin * aBin) / aFreqPerBin;
	double d = deviation * 2.0 * PI / OVERSAMPLE + PHASE_PER_HOP * aBin;
	double phase = remainder((double)aAccum + d, 2.0 * PI);
	aAccum = (float)phase;
	return (float)phase;
}
} // namespace

void FFTFilterInstance::fromMagnitudePhase(float *aFFTBuffer, unsigned int aCount)
{
	for (unsigned int i = 0; i < aCount; i++)
		fromPolar(aFFTBuffer + 2 * i);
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
		aFFTBuffer[2 * i + 1] = advancePhase(aFFTBuffer[2 * i + 1], i, freqPerBin, phaseAccum[i]);
}

void FFTFilterInstance::processSpectrum(float *aFFTBuffer, unsigned int aSamples, float aSamplerate, time,
	unsigned int aChannel, unsigned int)
{
	// Bin i goes to bin 2i with twice its frequency, for the bins that stay within the lowest quarter:
	// only those are analysed, and only their targets synthesised; every other bin is silent.
	unsigned int used = aSamples / 8;
	if (used > FFT_BINS / 8)
		used = FFT_BINS / 8;
	toMagnitudePhase(aFFTBuffer, used);
	toMagnitudeFrequency(aFFTBuffer, used, aSamplerate, aChannel);
	float low[2 * FFT_BINS / 8];
	memcpy(low, aFFTBuffer, 2 * used * sizeof(float));
	memset(aFFTBuffer, 0, 2 * aSamples * sizeof(float));
	unsigned int targets = 2 * used;
	float *phaseAccum = phaseTable(mPhaseAccum, aChannel, targets);
	double freqPerBin = (double)aSamplerate / FFT_FRAME;
	for (unsigned int i = 0; 2 * i < targets; i++)
	{
		float *bin = aFFTBuffer + 4 * i;
		bin[0] = low[2 * i];
		bin[1] = 2.0f * low[2 * i + 1];
		if (phaseAccum)
			bin[1] = advancePhase(bin[1], 2 * i, freqPerBin, phaseAccum[2 * i]);
		fromPolar(bin);
	}
}

FilterInstance *FFTFilter::makeInstance()
{
	return new FFTFilterInstance(this);
}
} // namespace Cantabo
