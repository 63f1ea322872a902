// Flat functions of BiquadResonantFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_biquadresonantfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(BiquadResonantFilter)

int BiquadResonantFilter_setParams(BiquadResonantFilter *aBiquadResonantFilter, int aType, float aFrequency,
	float aResonance)
{
	// All three values go to one setParams call, so changing just the frequency means passing the
	// type and resonance again.
	return (int)aBiquadResonantFilter->setParams(aType, aFrequency, aResonance);
}
} // namespace Cantabo
