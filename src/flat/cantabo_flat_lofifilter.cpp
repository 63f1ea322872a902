// Flat functions of LofiFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_lofifilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(LofiFilter)

int LofiFilter_setParams(LofiFilter *aLofiFilter, float aSampleRate, float aBitdepth)
{
	// Both values are floats, even the bit depth, and are passed on without rounding or a range
	// check.
	return (int)aLofiFilter->setParams(aSampleRate, aBitdepth);
}
} // namespace Cantabo
