// Flat functions of Ay: only those every source has (its loaders belong to the class alone).
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_ay.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Ay)
} // namespace Cantabo
