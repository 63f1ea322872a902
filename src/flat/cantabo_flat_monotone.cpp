// Flat functions of Monotone: the short variants play waveform 0 and take the block they are given.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_monotone.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Monotone)

int Monotone_setParams(Monotone *aMonotone, int aHardwareChannels)
{
	return (int)aMonotone->setParams(aHardwareChannels, 0);
}

int Monotone_setParamsEx(Monotone *aMonotone, int aHardwareChannels, int aWaveform)
{
	return (int)aMonotone->setParams(aHardwareChannels, aWaveform);
}

int Monotone_load(Monotone *aMonotone, const char *aFilename) { return (int)aMonotone->load(aFilename); }

int Monotone_loadMem(Monotone *aMonotone, const unsigned char *aMem, unsigned int aLength)
{
	// aCopy is false and aTakeOwnership true, so the block is handed over and the caller should no
	// longer free it. To keep the block, use the Ex variant with aCopy 1 and aTakeOwnership 0.
	return (int)aMonotone->loadMem(aMem, aLength, false, true);
}

int Monotone_loadMemEx(Monotone *aMonotone, const unsigned char *aMem, unsigned int aLength, int aCopy,
	int aTakeOwnership)
{
	// With aCopy 0 and aTakeOwnership 1 this is the same call as Monotone_loadMem; other
	// combinations go to the class untested.
	return (int)aMonotone->loadMem(aMem, aLength, aCopy != 0, aTakeOwnership != 0);
}

int Monotone_loadFile(Monotone *aMonotone, File *aFile) { return (int)aMonotone->loadFile(aFile); }
} // namespace Cantabo
