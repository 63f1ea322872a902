// Flat functions of Sfxr: the short memory variant loads a block it is given.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_sfxr.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Sfxr)

void Sfxr_resetParams(Sfxr *aSfxr) { aSfxr->resetParams(); }

int Sfxr_loadParams(Sfxr *aSfxr, const char *aFilename) { return (int)aSfxr->loadParams(aFilename); }

int Sfxr_loadParamsMem(Sfxr *aSfxr, unsigned char *aMem, unsigned int aLength)
{
	// No copy, ownership taken: the callee frees aMem even when loading fails, so the caller must
	// not free it.
	return (int)aSfxr->loadParamsMem(aMem, aLength, false, true);
}

int Sfxr_loadParamsMemEx(Sfxr *aSfxr, unsigned char *aMem, unsigned int aLength, int aCopy, int aTakeOwnership)
{
	// Any nonzero flag counts as true, so aCopy 2 works like 1. The flags 0 and 1 give the same
	// call as Sfxr_loadParamsMem.
	return (int)aSfxr->loadParamsMem(aMem, aLength, aCopy != 0, aTakeOwnership != 0);
}

int Sfxr_loadParamsFile(Sfxr *aSfxr, File *aFile) { return (int)aSfxr->loadParamsFile(aFile); }

int Sfxr_loadPreset(Sfxr *aSfxr, int aPresetNo, int aRandSeed) { return (int)aSfxr->loadPreset(aPresetNo, aRandSeed); }
} // namespace Cantabo
