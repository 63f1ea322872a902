// Flat functions of EchoFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_echofilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(EchoFilter)

int EchoFilter_setParams(EchoFilter *aEchoFilter, float aDelay)
{
	// Only the delay is the caller's: decay and filter are sent as their defaults each time, even
	// if the Ex variant set others before.
	return (int)aEchoFilter->setParams(aDelay, ECHO_DEFAULT_DECAY, ECHO_DEFAULT_FILTER);
}

int EchoFilter_setParamsEx(EchoFilter *aEchoFilter, float aDelay, float aDecay, float aFilter)
{
	return (int)aEchoFilter->setParams(aDelay, aDecay, aFilter);
}
} // namespace Cantabo
