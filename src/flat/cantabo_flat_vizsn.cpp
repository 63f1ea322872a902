// Flat functions of Vizsn.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_vizsn.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Vizsn)

void Vizsn_setText(Vizsn *aVizsn, char *aText)
{
	aVizsn->setText(aText);
}
} // namespace Cantabo
