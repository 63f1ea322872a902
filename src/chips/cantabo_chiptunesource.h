// ChiptuneSource: what the players of "CHIPTUNE" register dumps share: the dump itself and the
// loaders that read it through the container (cantabo_chiptune.h). Each player says which headers
// it takes and what it keeps of them.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

namespace Cantabo
{
// The container's header and dump (cantabo_chiptune.h), which only the loaders read.
struct ChiptuneHeader;
struct ChiptuneDump;

class ChiptuneSource : public AudioSource
{
public:
	uint32_t mLoopPosition = 0; // bytes
	uint32_t mDataBytes = 0;   // bytes, even; 0 while nothing is loaded
	uint16_t *mDump = nullptr;  // owned

	ChiptuneSource() = default;
	// Stops the voices, then frees the dump.
	~ChiptuneSource() override;

	// Every load stops this source's voices and drops the old dump first; a failed load leaves no
	// dump.
	// INVALID_PARAMETER for a null name; the open error when the file cannot be opened.
	result load(const char *aFilename);
	// INVALID_PARAMETER for null memory or a zero length. With aCopy the block is copied; otherwise
	// a block handed over with aTakeOwnership is freed before the call returns, whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// FILE_LOAD_FAILED for anything but a well-formed dump (see cantabo_chiptune.h) that this
	// player takes. The file stays the caller's.
	result loadFile(File *aFile);

	ChiptuneSource(const ChiptuneSource &) = delete;
	ChiptuneSource &operator=(const ChiptuneSource &) = delete;

protected:
	// True when the header is one this player plays; nothing is taken yet.
	virtual bool acceptsHeader_internal(const ChiptuneHeader &aHeader) const = 0;
	// A dump read whole: false to refuse it; otherwise the player takes the header's settings, puts
	// the loop position it keeps in aLoopPosition and returns true.
	virtual bool takeDump_internal(const ChiptuneHeader &aHeader, const ChiptuneDump &aDump, uint32_t &aLoopPosition) = 0;

private:
	void freeDump_internal();
};
} // namespace Cantabo
