// Writing what a speech voice says as a 16-bit mono WAV file, for the say tools in this folder.
#pragma once

#include "cantabo_audiosource.h"

#include <cstdio>
#include <vector>

namespace SayTool
{
inline void put32(FILE *aFile, unsigned int aValue)
{
	const unsigned char b[4] = {(unsigned char)aValue, (unsigned char)(aValue >> 8), (unsigned char)(aValue >> 16),
		(unsigned char)(aValue >> 24)};
	fwrite(b, 1, 4, aFile);
}

inline void put16(FILE *aFile, unsigned int aValue)
{
	const unsigned char b[2] = {(unsigned char)aValue, (unsigned char)(aValue >> 8)};
	fwrite(b, 1, 2, aFile);
}

// Every sample of aVoice until it finishes or aMaxSamples are taken, held to the 16-bit range; the
// voice is deleted.
inline std::vector<short> drain(Cantabo::AudioSourceInstance *aVoice, size_t aMaxSamples)
{
	std::vector<short> samples;
	float block[512];
	while (!aVoice->hasFinished() && samples.size() < aMaxSamples)
	{
		const unsigned int n = aVoice->getAudio(block, 512, 512);
		for (unsigned int k = 0; k < n; k++)
		{
			const float v = block[k] * 32768.0f;
			samples.push_back((short)(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
		}
	}
	delete aVoice;
	return samples;
}

// Writes aSamples at aRate Hz to aPath; 0 on success, 1 (with the reason on standard error) if not.
inline int writeWav(const char *aPath, const std::vector<short> &aSamples, unsigned int aRate)
{
	FILE *out = fopen(aPath, "wb");
	if (!out)
	{
		perror(aPath);
		return 1;
	}
	const unsigned int bytes = (unsigned int)aSamples.size() * 2;
	fwrite("RIFF", 1, 4, out);
	put32(out, 36 + bytes);
	fwrite("WAVEfmt ", 1, 8, out);
	put32(out, 16);
	put16(out, 1);
	put16(out, 1);
	put32(out, aRate);
	put32(out, aRate * 2);
	put16(out, 2);
	put16(out, 16);
	fwrite("data", 1, 4, out);
	put32(out, bytes);
	for (short s : aSamples)
		put16(out, (unsigned short)s);
	fclose(out);
	return 0;
}
} // namespace SayTool
