// Sfxr::loadParamsMem on arbitrary bytes, then playing what loaded (to its end, a bounded number
// of blocks, or looping).
#include "cantabo_sfxr.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::Sfxr sfxr;
	unsigned char *copy = new unsigned char[aSize ? aSize : 1];
	for (size_t i = 0; i < aSize; i++)
		copy[i] = aData[i];
	// Handed over: the load frees it whatever it returns.
	if (sfxr.loadParamsMem(copy, (unsigned int)aSize, false, true) == Cantabo::NO_ERROR)
	{
		sfxr.setLooping(aSize % 2 == 1);
		CantaboFuzz::play(sfxr, aData, aSize);
	}
	return 0;
}
