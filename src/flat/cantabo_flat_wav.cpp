// Flat functions of Wav: the short variants load memory they are given, and raw samples at
// 44100 Hz in one channel.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_wav.h"

namespace Cantabo
{
namespace
{
// The short raw forms use this rate and the single channel below, so 88200 mono samples last two
// seconds.
constexpr float RAW_SAMPLERATE = 44100.0f;
constexpr unsigned int RAW_CHANNELS = 1;
} // namespace

CANTABO_FLAT_DEFINE_SOURCE(Wav)

int Wav_load(Wav *aWav, const char *aFilename) { return (int)aWav->load(aFilename); }

int Wav_loadMem(Wav *aWav, const unsigned char *aMem, unsigned int aLength)
{
	// The callee takes aMem without copying and frees it whatever the result, so the caller must
	// not free it.
	return (int)aWav->loadMem(aMem, aLength, false, true);
}

int Wav_loadMemEx(Wav *aWav, const unsigned char *aMem, unsigned int aLength, int aCopy, int aTakeOwnership)
{
	// Each flag is true for any nonzero value; 0 and 1 give the same call as Wav_loadMem.
	return (int)aWav->loadMem(aMem, aLength, aCopy != 0, aTakeOwnership != 0);
}

int Wav_loadFile(Wav *aWav, File *aFile) { return (int)aWav->loadFile(aFile); }

int Wav_loadRawWave8(Wav *aWav, unsigned char *aMem, unsigned int aLength)
{
	// The 8-bit and 16-bit loaders take no ownership flags. The 8-bit samples are copied, so aMem
	// stays the caller's.
	return (int)aWav->loadRawWave8(aMem, aLength, RAW_SAMPLERATE, RAW_CHANNELS);
}

int Wav_loadRawWave8Ex(Wav *aWav, unsigned char *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)
{
	return (int)aWav->loadRawWave8(aMem, aLength, aSamplerate, aChannels);
}

int Wav_loadRawWave16(Wav *aWav, short *aMem, unsigned int aLength)
{
	return (int)aWav->loadRawWave16(aMem, aLength, RAW_SAMPLERATE, RAW_CHANNELS);
}

int Wav_loadRawWave16Ex(Wav *aWav, short *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)
{
	return (int)aWav->loadRawWave16(aMem, aLength, aSamplerate, aChannels);
}

int Wav_loadRawWave(Wav *aWav, float *aMem, unsigned int aLength)
{
	// Float samples are handed over like the block in Wav_loadMem: no copy is made and ownership
	// passes to the callee.
	return (int)aWav->loadRawWave(aMem, aLength, RAW_SAMPLERATE, RAW_CHANNELS, false, true);
}

int Wav_loadRawWaveEx(Wav *aWav, float *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels,
	int aCopy, int aTakeOwnership)
{
	// With 44100, 1, 0 and 1 this does the same as Wav_loadRawWave.
	return (int)aWav->loadRawWave(aMem, aLength, aSamplerate, aChannels, aCopy != 0, aTakeOwnership != 0);
}

double Wav_getLength(Wav *aWav) { return aWav->getLength(); }
} // namespace Cantabo
