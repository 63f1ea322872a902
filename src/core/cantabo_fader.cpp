#include "cantabo_fader.h"

#include <cmath>

namespace Cantabo
{
namespace
{
// 2 pi as a single-precision constant; the angular rate is divided in double precision.
constexpr double TWO_PI_SINGLE = 6.2831854820251465;
} // namespace

void Fader::startFade(float aFrom, float aTo, time aTime, time aStartTime)
{
	mCurrent = mFrom;
	mFrom = aFrom;
	mTo = aTo;
	mTime = aTime;
	mStartTime = aStartTime;
	mDelta = aTo - aFrom;
	mEndTime = aStartTime + aTime;
	mActive = FADING;
}

void Fader::startOscillation(float aFrom, float aTo, time aTime, time aStartTime)
{
	// The swing runs between the two values whichever order they come in: mFrom is the lower one.
	float low = aFrom < aTo ? aFrom : aTo;
	float high = aFrom < aTo ? aTo : aFrom;
	mActive = OSCILLATING;
	mCurrent = 0;
	mFrom = low;
	mTo = high;
	mTime = aTime;
	mStartTime = aStartTime;
	mDelta = std::fabs((aTo - aFrom) * 0.5f);
	mEndTime = TWO_PI_SINGLE / aTime;
}

float Fader::valueAt(time aCurrentTime)
{
	if (mActive == OSCILLATING)
	{
		if (mStartTime > aCurrentTime)
			mStartTime = aCurrentTime;
		float middle = mFrom + mDelta;
		return (float)(middle + mDelta * std::sin((aCurrentTime - mStartTime) * mEndTime));
	}

	if (aCurrentTime < mStartTime)
	{
		// Time went backwards: fade on from where the value was, over what is left of the fade.
		// A fade between equal values has nothing left to cover.
		double p = mDelta != 0 ? (mCurrent - mFrom) / (double)mDelta : 0.0;
		mFrom = mCurrent;
		mStartTime = aCurrentTime;
		mTime = (1 - p) * mTime;
		mDelta = mTo - mCurrent;
		mEndTime = aCurrentTime + mTime;
	}

	// A fade with no time left (it was restarted exactly at its end) is over, not 0 / 0.
	if (aCurrentTime > mEndTime || mTime <= 0)
	{
		mActive = FINISHED;
		return mTo;
	}

	mCurrent = (float)(mFrom + (aCurrentTime - mStartTime) / mTime * mDelta);
	return mCurrent;
}
} // namespace Cantabo
