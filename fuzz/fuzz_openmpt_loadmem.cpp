// Openmpt::loadMem on arbitrary bytes, then playing what loaded.
#include "cantabo_openmpt.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::Openmpt song;
	if (song.loadMem(aData, (unsigned int)aSize, true, false) == Cantabo::NO_ERROR)
	{
		song.getLength();
		CantaboFuzz::play(song, aData, aSize);
	}
	return 0;
}
