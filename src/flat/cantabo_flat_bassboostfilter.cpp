// Flat functions of BassboostFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_bassboostfilter.h"

namespace Cantabo
{
// Supplies create, destroy, the Filter pointer conversion and the four parameter queries; only
// setParams is written by hand.
CANTABO_FLAT_DEFINE_FILTER(BassboostFilter)

int BassboostFilter_setParams(BassboostFilter *aBassboostFilter, float aBoost)
{
	return (int)aBassboostFilter->setParams(aBoost);
}
} // namespace Cantabo
