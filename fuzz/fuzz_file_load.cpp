// The loads that read through a File (the decoders' read and seek adapters rather than a memory
// block): Wav::loadFile, and WavStream::loadFile with voices decoding from the caller's file.
#include "cantabo_file.h"
#include "cantabo_wav.h"
#include "cantabo_wavstream.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::MemoryFile file;
	if (file.useMemory(aData, (unsigned int)aSize, false, false) != Cantabo::NO_ERROR)
		return 0;
	{
		Cantabo::Wav wav;
		if (wav.loadFile(&file) == Cantabo::NO_ERROR)
			CantaboFuzz::play(wav, aData, aSize);
	}
	Cantabo::WavStream stream;
	if (stream.loadFile(&file) == Cantabo::NO_ERROR)
		CantaboFuzz::play(stream, aData, aSize);
	return 0;
}
