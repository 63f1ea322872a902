// TedSid::loadMem on arbitrary bytes (stored and packed dumps), then playing what loaded.
#include "cantabo_tedsid.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::TedSid source;
	if (source.loadMem(aData, (unsigned int)aSize, true, false) == Cantabo::NO_ERROR)
		CantaboFuzz::play(source, aData, aSize);
	return 0;
}
