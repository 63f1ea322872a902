// WavStream::loadMem on arbitrary bytes, then decoding block by block with seeks and restarts.
#include "cantabo_wavstream.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::WavStream stream;
	if (stream.loadMem(aData, (unsigned int)aSize, true, false) == Cantabo::NO_ERROR)
	{
		stream.getLength();
		CantaboFuzz::play(stream, aData, aSize);
	}
	return 0;
}
