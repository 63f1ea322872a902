// Helpers shared by the synthesizer tests: render a source's instance directly, and measure what
// came out.
#pragma once

#include "cantabo_audiosource.h"

#include <cmath>
#include <memory>
#include <vector>

namespace SynthTest
{
constexpr unsigned int BLOCK = 512;

// An instance of aSource that has entered a voice as the engine would set it up.
inline std::unique_ptr<Cantabo::AudioSourceInstance> instanceOf(Cantabo::AudioSource &aSource)
{
	std::unique_ptr<Cantabo::AudioSourceInstance> voice(aSource.makeInstance());
	if (voice)
		voice->init(aSource, 0);
	return voice;
}

// Channel 0 of an instance, read in blocks of aBlock until it has finished or aLimit samples came.
inline std::vector<float> render(Cantabo::AudioSourceInstance &aVoice, size_t aLimit, unsigned int aBlock = BLOCK)
{
	std::vector<float> out;
	std::vector<float> buffer((size_t)aBlock * Cantabo::MAX_CHANNELS);
	while (out.size() < aLimit && !aVoice.hasFinished())
	{
		unsigned int want = (unsigned int)std::min<size_t>(aBlock, aLimit - out.size());
		unsigned int got = aVoice.getAudio(buffer.data(), want, aBlock);
		out.insert(out.end(), buffer.begin(), buffer.begin() + got);
		if (got < want)
			break;
	}
	return out;
}

// Rising zero crossings of aSignal[aFrom, aTo), found as a sign change from below 0 to 0 or above.
inline std::vector<double> risingCrossings(const std::vector<float> &aSignal, size_t aFrom, size_t aTo)
{
	std::vector<double> at;
	for (size_t i = aFrom + 1; i < aTo && i < aSignal.size(); i++)
		if (aSignal[i - 1] < 0 && aSignal[i] >= 0)
			at.push_back((double)(i - 1) + aSignal[i - 1] / (aSignal[i - 1] - aSignal[i]));
	return at;
}

// Frequency in Hz from the rising crossings of a steady tone between aFrom and aTo; 0 when fewer
// than two crossings.
inline double crossingFrequency(const std::vector<float> &aSignal, size_t aFrom, size_t aTo, double aRate)
{
	std::vector<double> at = risingCrossings(aSignal, aFrom, aTo);
	if (at.size() < 2)
		return 0;
	return (double)(at.size() - 1) / (at.back() - at.front()) * aRate;
}

inline double cents(double aMeasured, double aExpected) { return 1200.0 * std::log2(aMeasured / aExpected); }

// Normalised correlation of aSignal[aFrom, aFrom + aLength) with itself aLag samples later.
inline double lagCorrelation(const std::vector<float> &aSignal, size_t aFrom, size_t aLength, size_t aLag)
{
	double xy = 0, xx = 0, yy = 0;
	for (size_t i = aFrom; i < aFrom + aLength && i + aLag < aSignal.size(); i++)
	{
		xy += (double)aSignal[i] * aSignal[i + aLag];
		xx += (double)aSignal[i] * aSignal[i];
		yy += (double)aSignal[i + aLag] * aSignal[i + aLag];
	}
	return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}
} // namespace SynthTest
