// Robotize. The envelope position is the stream time in frames reduced modulo the period in double
// precision, so it stays exact over hours of play.
#include "cantabo_robotizefilter.h"
#include "cantabo_filterkernels.h"
#include "cantabo_waveform.h"

#include <cmath>

namespace Cantabo
{
RobotizeFilterInstance::RobotizeFilterInstance(RobotizeFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	// The writes index past WET, so they need the whole set of parameters; filterOneChannel leaves
	// the sound alone when the count is 0.
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[FREQUENCY] = aParent->mFreq;
		mParamValue[WAVEFORM] = (float)aParent->mWaveform;
	}
}

void RobotizeFilterInstance::filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, time aTime,
	unsigned int, unsigned int)
{
	// Runs before the early return, so the parameters move on even for a block that passes
	// unchanged.
	advanceParams(aTime);
	if (mNumParams == 0 || !std::isfinite(aSamplerate) || !(aSamplerate > 0) || !std::isfinite(aTime))
		return;
	const float f = liveParam(*this, ROBOTIZE_TABLE, FREQUENCY);
	const int waveform = (int)liveParam(*this, ROBOTIZE_TABLE, WAVEFORM);
	const float w = liveParam(*this, ROBOTIZE_TABLE, WET);
	const float periodFrames = floorf(aSamplerate / f);
	// The negated test also catches NaN. The upper bound keeps the cast to unsigned in range and i
	// + 1 from wrapping.
	if (!(periodFrames >= 1.0f) || periodFrames > (float)(1u << 30))
		return; // no usable period: the block passes unchanged
	const unsigned int period = (unsigned int)periodFrames;
	double start = floor((double)aSamplerate * (aTime > 0 ? aTime : 0.0));
	// At 44100 Hz and 30 periods a second the period is 1470 frames, so a block at 0.25 s starts
	// at frame 11025, position 735, halfway through.
	unsigned int i = (unsigned int)fmod(start, (double)period);
	const float invPeriod = 1.0f / (float)period;
	for (unsigned int n = 0; n < aSamples; n++)
	{
		float x = aBuffer[n];
		float e = waveformSample(waveform, (float)i * invPeriod);
		// The gain is e + 0.5, blended in by w: x = 0.4, e = -0.5 and w = 0.5 give 0.2.
		aBuffer[n] = x + ((e + 0.5f) * x - x) * w;
		i = i + 1 == period ? 0 : i + 1;
	}
	keepFinite(aBuffer, aSamples);
}

void RobotizeFilter::setParams(float aFreq, int aWaveform)
{
	if (!paramAccepts(ROBOTIZE_TABLE.at(RobotizeFilterInstance::FREQUENCY), aFreq) ||
	    !paramAccepts(ROBOTIZE_TABLE.at(RobotizeFilterInstance::WAVEFORM), (float)aWaveform))
		return;
	mFreq = aFreq;
	mWaveform = aWaveform;
}

FilterInstance *RobotizeFilter::makeInstance()
{
	return new RobotizeFilterInstance(this);
}
} // namespace Cantabo
