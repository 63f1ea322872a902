/*
 * Loads a register dump for a player: named and memory loads both hand over to loadFile, which
 * empties the source and sets the dump fields only once the derived class has accepted header and
 * dump.
 */
#include "cantabo_chiptunesource.h"
#include "cantabo_chiptune.h"

namespace Cantabo
{
ChiptuneSource::~ChiptuneSource()
{
	stop();
	freeDump_internal();
}

void ChiptuneSource::freeDump_internal()
{
	delete[] mDump;
	mDump = nullptr;
	mDataBytes = 0;
	mLoopPosition = 0;
}

result ChiptuneSource::load(const char *aFilename)
{
	return loadNamedFile(aFilename, [this] { stop(); }, [this](File &aFile) { return loadFile(&aFile); });
}

result ChiptuneSource::loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy, bool aTakeOwnership)
{
	return loadMemoryBlock(aMem, aLength, aCopy, aTakeOwnership, [this] { stop(); },
		[this](File &aFile) { return loadFile(&aFile); });
}

result ChiptuneSource::loadFile(File *aFile)
{
	if (!aFile)
		return INVALID_PARAMETER;
	stop();
	freeDump_internal();
	ChiptuneHeader header;
	result res = readChiptuneHeader(*aFile, header);
	if (res != NO_ERROR)
		return res;
	// Asked before the dump is read, so a refused header costs no unpacking.
	if (!acceptsHeader_internal(header))
		return FILE_LOAD_FAILED;
	ChiptuneDump dump;
	res = readChiptuneDump(*aFile, header, dump);
	if (res != NO_ERROR)
		return res;
	uint32_t loop = 0;
	// The words still belong to the local dump here, so a refusal must free them; on success mDump
	// takes them over.
	if (!takeDump_internal(header, dump, loop))
	{
		delete[] dump.mWords;
		return FILE_LOAD_FAILED;
	}
	mDump = dump.mWords;
	mDataBytes = dump.mDataBytes;
	mLoopPosition = loop;
	return NO_ERROR;
}
} // namespace Cantabo
