// Flat functions of FlangerFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_flangerfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(FlangerFilter)

int FlangerFilter_setParams(FlangerFilter *aFlangerFilter, float aDelay, float aFreq)
{
	// Delay goes first and frequency second; both are floats, so the compiler would accept them
	// swapped.
	return (int)aFlangerFilter->setParams(aDelay, aFreq);
}
} // namespace Cantabo
