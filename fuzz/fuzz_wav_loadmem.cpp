// Wav::loadMem on arbitrary bytes, then playing what loaded.
#include "cantabo_wav.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::Wav wav;
	if (wav.loadMem(aData, (unsigned int)aSize, true, false) == Cantabo::NO_ERROR)
	{
		wav.getLength();
		CantaboFuzz::play(wav, aData, aSize);
	}
	return 0;
}
