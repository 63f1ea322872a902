// The one flat function outside the declaration table: it returns text, which the console does not
// store.
#include "cantabo_flat.h"

namespace Cantabo
{
const char *Cantabo_resultText(unsigned int aResult) { return resultMessage(aResult); }
} // namespace Cantabo
