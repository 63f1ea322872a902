// Flat functions of DCRemovalFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_dcremovalfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(DCRemovalFilter)

int DCRemovalFilter_setParams(DCRemovalFilter *aDCRemovalFilter)
{
	// The Ex variant called with DCREMOVAL_DEFAULT_LENGTH makes the same call, so a short call
	// after an Ex call sends the default length again.
	return (int)aDCRemovalFilter->setParams(DCREMOVAL_DEFAULT_LENGTH);
}

int DCRemovalFilter_setParamsEx(DCRemovalFilter *aDCRemovalFilter, float aLength)
{
	return (int)aDCRemovalFilter->setParams(aLength);
}
} // namespace Cantabo
