// The two-pole resonator and its inverse, the two-zero antiresonator, of the formant synthesizers.
#pragma once

namespace Cantabo
{
// One second-order section y = a*x + b*p1 + c*p2. As a resonator p1, p2 hold the last two outputs;
// as an antiresonator they hold the last two inputs.
class Resonator
{
public:
	float mA = 0;
	float mB = 0;
	float mC = 0;
	float mP1 = 0;
	float mP2 = 0;

	// Pole pair at aFrequency with aBandwidth (Hz) for the sample rate aSampleRate, unity gain at 0 Hz.
	// The memories are kept, so a resonator can be retuned every frame without a click.
	void setResonator(int aFrequency, int aBandwidth, int aSampleRate);
	// Zero pair at aFrequency with aBandwidth: the inverse of the resonator with the same values.
	void setAntiresonator(int aFrequency, int aBandwidth, int aSampleRate);
	// Filters one input sample through the pole pair.
	float resonate(float aInput)
	{
		const float y = mA * aInput + mB * mP1 + mC * mP2;
		mP2 = mP1;
		mP1 = y;
		return y;
	}
	// Filters one input sample through the zero pair.
	float antiresonate(float aInput)
	{
		const float y = mA * aInput + mB * mP1 + mC * mP2;
		mP2 = mP1;
		mP1 = aInput;
		return y;
	}
	// Scales the input coefficient, so the section's gain, by aGain.
	void setGain(float aGain) { mA *= aGain; }
	// Coefficients and memories to 0.
	void clear();
};
} // namespace Cantabo
