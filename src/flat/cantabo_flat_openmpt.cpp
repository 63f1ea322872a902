// Flat functions of Openmpt: the short memory variant loads a block it is given.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_openmpt.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Openmpt)

int Openmpt_load(Openmpt *aOpenmpt, const char *aFilename) { return (int)aOpenmpt->load(aFilename); }

int Openmpt_loadMem(Openmpt *aOpenmpt, const unsigned char *aMem, unsigned int aLength)
{
	return (int)aOpenmpt->loadMem(aMem, aLength, false, true);
}

int Openmpt_loadMemEx(Openmpt *aOpenmpt, const unsigned char *aMem, unsigned int aLength, int aCopy, int aTakeOwnership)
{
	return (int)aOpenmpt->loadMem(aMem, aLength, aCopy != 0, aTakeOwnership != 0);
}

int Openmpt_loadFile(Openmpt *aOpenmpt, File *aFile) { return (int)aOpenmpt->loadFile(aFile); }
} // namespace Cantabo
