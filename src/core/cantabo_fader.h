// Linear fade, sine oscillation and timer record behind every change over time.
#pragma once

#include "cantabo_types.h"

namespace Cantabo
{
class Fader
{
public:
	enum STATE : int
	{
		FINISHED = -1,
		IDLE = 0,
		FADING = 1,
		OSCILLATING = 2
	};

	float mFrom = 0;      // start value (fade) or lower reference (oscillation)
	float mTo = 0;        // end value
	float mDelta = 0;     // mTo - mFrom (fade) or half the range, positive (oscillation)
	time mTime = 0;       // fade duration or oscillation period
	time mStartTime = 0;  // when the fade or oscillation started
	time mEndTime = 0;    // end time (fade) or angular rate 2 pi / period (oscillation)
	float mCurrent = 0;   // last value computed by a fade
	int mActive = IDLE;

	// Linear fade from aFrom to aTo lasting aTime, beginning at aStartTime.
	void startFade(float aFrom, float aTo, time aTime, time aStartTime);
	// Sine oscillation between aFrom and aTo with period aTime, starting at the middle and rising.
	void startOscillation(float aFrom, float aTo, time aTime, time aStartTime);
	// Value at aCurrentTime; marks a fade finished once its end has passed.
	float valueAt(time aCurrentTime);
};
} // namespace Cantabo
