// Flat functions of WaveShaperFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_waveshaperfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(WaveShaperFilter)

int WaveShaperFilter_setParams(WaveShaperFilter *aWaveShaperFilter, float aAmount)
{
	// The result code goes back to the caller as a plain int; the filter pointer is dereferenced
	// unchecked, so it must not be null.
	return (int)aWaveShaperFilter->setParams(aAmount);
}
} // namespace Cantabo
