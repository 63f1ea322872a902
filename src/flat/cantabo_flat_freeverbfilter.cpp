// Flat functions of FreeverbFilter.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_freeverbfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(FreeverbFilter)

int FreeverbFilter_setParams(FreeverbFilter *aFreeverbFilter, float aMode, float aRoomSize, float aDamp, float aWidth)
{
	// aMode is a float like the other three, so the compiler cannot catch a wrong order; mode
	// comes first.
	return (int)aFreeverbFilter->setParams(aMode, aRoomSize, aDamp, aWidth);
}
} // namespace Cantabo
