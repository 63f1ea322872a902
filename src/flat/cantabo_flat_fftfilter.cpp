// Flat functions of FFTFilter: the common filter family only.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_fftfilter.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_FILTER(FFTFilter)
} // namespace Cantabo
