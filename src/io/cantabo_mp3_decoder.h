// MP3 (MPEG audio layers I to III) decoding with libmpg123, reading through a File.
#pragma once

#include "cantabo_file_cursor.h"
#include "cantabo_frame_decoder.h"

struct mpg123_handle_struct;

namespace Cantabo
{
// Bytes of junk or damage the decoder searches through for the next frame before it gives up.
constexpr long MP3_RESYNC_LIMIT_BYTES = 1024;
// Layer III frames borrow up to 511 bytes from the frames before them, and a frame's samples
// overlap the previous frame's. After a jump the decoder decodes this many frames before the
// target (the borrowed bytes reach back at most this far at the lowest bit rate), so that the
// samples from the target on are those a straight play gives.
constexpr long MP3_SEEK_PREFRAMES = 16;

class Mp3Decoder : public FrameDecoder
{
public:
	Mp3Decoder() = default;
	~Mp3Decoder() override;
	// Opens a decoder over aFile from its start. aFile is not owned and must outlive the decoder.
	// With aCountFrames the whole stream is read once (without decoding) so that mFrames is exact;
	// where that count would not be what the decoder delivers (a cut file whose encoder's Info
	// frame claims more), and without aCountFrames, mFramesKnown is false. FILE_LOAD_FAILED when
	// no MPEG audio frame can be found; OUT_OF_MEMORY when the library cannot be started.
	result open(File *aFile, bool aCountFrames);
	void close();
	// Frames as interleaved floats; after a damaged frame the decoder searches for the next one.
	unsigned int readFrames(float *aDst, unsigned int aFrames) override;
	// Exact: the next frame read is aFrame itself, decoded as a straight play would.
	bool seekFrame(uint64_t aFrame) override;

private:
	// A quiet handle over mCursor from the start, past the first frame header; null when there is none.
	mpg123_handle_struct *openHandle_internal(long &aRate, int &aChannels);

	mpg123_handle_struct *mHandle = nullptr;
	FileCursor mCursor;
};
} // namespace Cantabo
