// Flat functions of WavStream: the short memory variant hands its block over to the stream.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_wavstream.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(WavStream)

int WavStream_load(WavStream *aWavStream, const char *aFilename) { return (int)aWavStream->load(aFilename); }

// The block must come from array new, since the loader owns it from this call on, even when
// loading fails, and frees it with array delete. The caller must not free it afterwards.
int WavStream_loadMem(WavStream *aWavStream, const unsigned char *aData, unsigned int aDataLen)
{
	return (int)aWavStream->loadMem(aData, aDataLen, false, true);
}

int WavStream_loadMemEx(WavStream *aWavStream, const unsigned char *aData, unsigned int aDataLen, int aCopy,
	int aTakeOwnership)
{
	// Any non-zero flag counts as true. A copy leaves the caller's block with the caller whatever
	// aTakeOwnership says, so ownership passes only for aCopy 0 with aTakeOwnership non-zero.
	return (int)aWavStream->loadMem(aData, aDataLen, aCopy != 0, aTakeOwnership != 0);
}

int WavStream_loadToMem(WavStream *aWavStream, const char *aFilename) { return (int)aWavStream->loadToMem(aFilename); }

int WavStream_loadFile(WavStream *aWavStream, File *aFile) { return (int)aWavStream->loadFile(aFile); }

int WavStream_loadFileToMem(WavStream *aWavStream, File *aFile) { return (int)aWavStream->loadFileToMem(aFile); }

double WavStream_getLength(WavStream *aWavStream) { return aWavStream->getLength(); }
} // namespace Cantabo
