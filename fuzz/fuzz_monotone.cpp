// Monotone::loadMem on arbitrary bytes, then playing what loaded with hardware channel counts and
// waveforms the input chooses.
#include "cantabo_monotone.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::Monotone source;
	if (source.loadMem(aData, (unsigned int)aSize, true, false) == Cantabo::NO_ERROR)
	{
		const uint8_t pick = aSize ? aData[aSize - 1] : 0;
		source.setParams(1 + pick % 16, pick / 16);
		CantaboFuzz::play(source, aData, aSize);
	}
	return 0;
}
