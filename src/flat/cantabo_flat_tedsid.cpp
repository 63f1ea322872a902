// Flat functions of TedSid: the short memory variant takes the block it is given.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_tedsid.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(TedSid)

int TedSid_load(TedSid *aTedSid, const char *aFilename) { return (int)aTedSid->load(aFilename); }

int TedSid_loadMem(TedSid *aTedSid, const unsigned char *aMem, unsigned int aLength)
{
	return (int)aTedSid->loadMem(aMem, aLength, false, true);
}

int TedSid_loadMemEx(TedSid *aTedSid, const unsigned char *aMem, unsigned int aLength, int aCopy, int aTakeOwnership)
{
	return (int)aTedSid->loadMem(aMem, aLength, aCopy != 0, aTakeOwnership != 0);
}

int TedSid_loadFile(TedSid *aTedSid, File *aFile) { return (int)aTedSid->loadFile(aFile); }
} // namespace Cantabo
