// The one place stb_vorbis is compiled. Its stdio calls are redirected to the File adapters, so the
// decoder's FILE is a Cantabo::File and every byte it reads comes through File.
#include "cantabo_stb_vorbis.h"

// Everything the decoder includes comes first, so that the redirections below touch only its code.
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <alloca.h>
#include <malloc.h>

#define FILE ::Cantabo::File
#define fgetc(aFile) ::Cantabo::fileGetByte(aFile)
#define fread(aBuffer, aSize, aCount, aFile) ::Cantabo::fileReadItems(aBuffer, aSize, aCount, aFile)
#define fseek(aFile, aOffset, aOrigin) ::Cantabo::fileSeek(aFile, aOffset, aOrigin)
#define ftell(aFile) ::Cantabo::fileTell(aFile)
// The decoder is always opened with closing turned off, and never by name.
#define fclose(aFile) ((void)(aFile), 0)
#define fopen(aName, aMode) ((void)(aName), (void)(aMode), (::Cantabo::File *)nullptr)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

#undef FILE
#undef fgetc
#undef fread
#undef fseek
#undef ftell
#undef fclose
#undef fopen

namespace Cantabo
{
stb_vorbis *vorbisOpenFile(File *aFile)
{
	if (!aFile)
		return nullptr;
	int error = 0;
	return stb_vorbis_open_file(aFile, 0, &error, nullptr);
}

stb_vorbis *vorbisOpenMemory(const unsigned char *aData, unsigned int aLength)
{
	if (!aData || aLength == 0 || aLength > INT_MAX)
		return nullptr;
	int error = 0;
	return stb_vorbis_open_memory(aData, (int)aLength, &error, nullptr);
}

void vorbisClose(stb_vorbis *aDecoder)
{
	if (aDecoder)
		stb_vorbis_close(aDecoder);
}

VorbisInfo vorbisInfo(stb_vorbis *aDecoder)
{
	stb_vorbis_info info = stb_vorbis_get_info(aDecoder);
	VorbisInfo res;
	res.mChannels = info.channels > 0 ? (unsigned int)info.channels : 0;
	res.mSamplerate = info.sample_rate;
	return res;
}

unsigned int vorbisLength(stb_vorbis *aDecoder) { return stb_vorbis_stream_length_in_samples(aDecoder); }

int vorbisDecodeFrame(stb_vorbis *aDecoder, float **&aChannelData)
{
	int channels = 0;
	float **data = nullptr;
	int n = stb_vorbis_get_frame_float(aDecoder, &channels, &data);
	if (n <= 0 || !data)
	{
		aChannelData = nullptr;
		return 0;
	}
	aChannelData = data;
	return n;
}

bool vorbisSeek(stb_vorbis *aDecoder, unsigned int aSample, float **&aChannelData, int &aBufferedSamples)
{
	aChannelData = nullptr;
	aBufferedSamples = 0;
	if (!stb_vorbis_seek(aDecoder, aSample))
		return false;
	// The seek decoded the frame that holds the target and moved its start past the samples before
	// the target; the frame interface would drop the rest of that frame, so hand it out here.
	int left = aDecoder->channel_buffer_end - aDecoder->channel_buffer_start;
	if (aDecoder->current_loc_valid && aDecoder->current_loc != aSample && left > 0)
	{
		for (int c = 0; c < aDecoder->channels; c++)
			aDecoder->outputs[c] = aDecoder->channel_buffers[c] + aDecoder->channel_buffer_start;
		aChannelData = aDecoder->outputs;
		aBufferedSamples = left;
	}
	return true;
}

bool vorbisRestart(stb_vorbis *aDecoder) { return stb_vorbis_seek_start(aDecoder) != 0; }
} // namespace Cantabo
