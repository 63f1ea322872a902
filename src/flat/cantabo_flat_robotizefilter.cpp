// Flat functions of RobotizeFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_robotizefilter.h"

namespace Cantabo
{
// Supplies create, destroy and the four parameter queries, so only setParams has to be written out
// below.
CANTABO_FLAT_DEFINE_FILTER(RobotizeFilter)

void RobotizeFilter_setParams(RobotizeFilter *aRobotizeFilter, float aFreq, int aWaveform)
{
	aRobotizeFilter->setParams(aFreq, aWaveform);
}
} // namespace Cantabo
