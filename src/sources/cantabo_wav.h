// Wav: a sound decoded completely into memory at load time (WAV, Ogg Vorbis, FLAC, MP3 or raw
// samples); every voice plays the shared samples from its own position.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"

namespace Cantabo
{
class Wav;

// Frames decoded per call while loading; the work buffer holds this many frames of 8 channels.
constexpr unsigned int WAV_DECODE_FRAMES = 512;
// First four bytes of each format, read as a little-endian number.
constexpr uint32_t WAV_TAG_OGG = 0x5367674F;  // "OggS"
constexpr uint32_t WAV_TAG_RIFF = 0x46464952; // "RIFF"
constexpr uint32_t WAV_TAG_FLAC = 0x43614C66; // "fLaC"
// Sample rates a sound may have, in Hz. Below 1 kHz nothing audible is left to carry and above
// 768 kHz no converter records, so a rate outside is a damaged or hostile header (which would
// otherwise make every block of a voice decode a whole file's worth of samples). Every loader
// refuses it alike, the raw ones as well.
constexpr float WAV_MIN_SAMPLERATE = 1000.0f;
constexpr float WAV_MAX_SAMPLERATE = 768000.0f;

// Whether a sound may have aRate; false for a rate that is not a number.
inline bool samplerateAccepted(double aRate) { return aRate >= WAV_MIN_SAMPLERATE && aRate <= WAV_MAX_SAMPLERATE; }

// Scale of raw unsigned 8-bit samples (128 is silence) and of signed 16-bit ones.
constexpr float WAV_SCALE_8BIT = 0.0078125f;
constexpr float WAV_SCALE_16BIT = 0.000030517578125f;

// aSamples at aRate in seconds, computed in single precision; 0 when the rate is 0.
inline double lengthInSeconds(uint32_t aSamples, float aRate)
{
	return aRate == 0 ? 0.0 : (double)((float)aSamples / aRate);
}

class WavInstance : public AudioSourceInstance
{
public:
	Wav *mParent;
	unsigned int mOffset = 0; // next sample to play

	explicit WavInstance(Wav *aParent);
	~WavInstance() override;
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	result restart() override;
};

class Wav : public AudioSource
{
public:
	// Samples, non-interleaved: sample i of channel c is mData[c * mSampleCount + i]. Owned.
	float *mData = nullptr;
	uint32_t mSampleCount = 0; // samples per channel

	Wav();
	// Stops the voices, then frees the samples.
	~Wav() override;
	AudioSourceInstance *makeInstance() override;

	// Every load that replaces the samples stops this sound's voices first.
	// Loads a named file. INVALID_PARAMETER for a null name, FILE_NOT_FOUND when it cannot be
	// opened (the samples are then unchanged), FILE_LOAD_FAILED when no decoder accepts it or its
	// sample rate is outside WAV_MIN_SAMPLERATE..WAV_MAX_SAMPLERATE.
	result load(const char *aFilename);
	// Decodes a memory block. With aCopy the block is copied; otherwise it is freed with array
	// delete before the call returns when aTakeOwnership is set, and left alone when not. The
	// samples never refer to the block afterwards. A block handed over is freed whatever the result.
	result loadMem(const unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// Decodes the rest of aFile from its current position; the file stays the caller's.
	result loadFile(File *aFile);
	// Raw samples laid out channel after channel (all of channel 0, then channel 1, ...). aLength
	// counts values of all channels together. INVALID_PARAMETER (nothing changed) for null memory,
	// a zero length, a rate outside WAV_MIN_SAMPLERATE..WAV_MAX_SAMPLERATE, or a channel count
	// outside 1..8.
	// Unsigned 8-bit, 128 is silence; copied.
	result loadRawWave8(unsigned char *aMem, unsigned int aLength, float aSamplerate = 44100.0f,
		unsigned int aChannels = 1);
	// Signed 16-bit; copied.
	result loadRawWave16(short *aMem, unsigned int aLength, float aSamplerate = 44100.0f, unsigned int aChannels = 1);
	// Floats: copied when aCopy is set or aTakeOwnership is not; otherwise the array itself is kept
	// and later freed with array delete (at once when the load is refused).
	result loadRawWave(float *aMem, unsigned int aLength, float aSamplerate = 44100.0f, unsigned int aChannels = 1,
		bool aCopy = false, bool aTakeOwnership = true);
	// Length in seconds; 0 when the rate is 0.
	double getLength();

	// Decodes a whole memory file by its first four bytes.
	result decodeFile_internal(MemoryFile &aReader);

private:
	void freeData_internal();
	// Stops the voices and puts aData (owned from now on) in place of the samples.
	void replaceData_internal(float *aData, uint32_t aSampleCount, float aSamplerate, unsigned int aChannels);
	// The raw loaders: aLength interleaved samples, each turned into a float by aConvert.
	template <class Sample, class Convert>
	result loadConverted(const Sample *aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels,
		Convert aConvert);
	result decodeOgg_internal(MemoryFile &aReader);
	result decodeSoundFile_internal(MemoryFile &aReader, unsigned int aKind);
};
} // namespace Cantabo
