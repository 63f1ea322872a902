// WAV and FLAC decoding with libsndfile, reading through a File.
#pragma once

#include "cantabo_file_cursor.h"
#include "cantabo_frame_decoder.h"

struct sf_private_tag;

namespace Cantabo
{
// WAV format tags of MPEG audio. libsndfile would hand such data to its own MP3 decoder, which
// prints its complaints about damaged frames; a WAV file holds PCM, float or ADPCM samples here.
constexpr uint16_t WAV_FORMAT_MPEG = 0x0050;
constexpr uint16_t WAV_FORMAT_MPEGLAYER3 = 0x0055;
constexpr uint16_t WAV_FORMAT_EXTENSIBLE = 0xFFFE;

class SoundFileReader : public FrameDecoder
{
public:
	SoundFileReader() = default;
	~SoundFileReader() override;
	// Opens a decoder over aFile from its start; aKind is SOUND_FILE_WAV or SOUND_FILE_FLAC. aFile
	// is not owned and must outlive the decoder. FILE_LOAD_FAILED when the data is not of aKind or
	// cannot be decoded.
	result open(File *aFile, unsigned int aKind);
	void close();
	bool isOpen() const { return mHandle != nullptr; }
	unsigned int readFrames(float *aDst, unsigned int aFrames) override;
	bool seekFrame(uint64_t aFrame) override;

private:
	sf_private_tag *mHandle = nullptr;
	FileCursor mCursor;
};

// True when aFile (read from its start) is a RIFF WAVE file whose samples are MPEG audio. The
// file's position is left at its start.
bool wavHoldsMpeg(File *aFile);
} // namespace Cantabo
