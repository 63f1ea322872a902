// Speaks one text with Vizsn into a 16-bit mono WAV file at its own 8000 Hz, straight from a voice's
// getAudio, so that it can be listened to and measured without a sound device.
//   vizsn_say TEXT OUT.wav
// Built by scripts/vizsn_say.sh.
#include "cantabo_vizsn.h"

#include <cstdio>
#include <vector>

namespace
{
void put32(FILE *aFile, unsigned int aValue)
{
	const unsigned char b[4] = {(unsigned char)aValue, (unsigned char)(aValue >> 8), (unsigned char)(aValue >> 16),
		(unsigned char)(aValue >> 24)};
	fwrite(b, 1, 4, aFile);
}
void put16(FILE *aFile, unsigned int aValue)
{
	const unsigned char b[2] = {(unsigned char)aValue, (unsigned char)(aValue >> 8)};
	fwrite(b, 1, 2, aFile);
}
} // namespace

int main(int argc, char **argv)
{
	if (argc != 3)
	{
		fprintf(stderr, "usage: %s TEXT OUT.wav\n", argv[0]);
		return 2;
	}
	Cantabo::Vizsn vizsn;
	vizsn.setText(argv[1]);
	Cantabo::AudioSourceInstance *voice = vizsn.makeInstance();
	voice->init(vizsn, 0);
	std::vector<short> samples;
	float block[512];
	while (!voice->hasFinished() && samples.size() < 8000u * 600)
	{
		const unsigned int n = voice->getAudio(block, 512, 512);
		for (unsigned int i = 0; i < n; i++)
			samples.push_back((short)(block[i] * 32767.0f));
	}
	delete voice;
	FILE *out = fopen(argv[2], "wb");
	if (!out)
		return 1;
	const unsigned int bytes = (unsigned int)samples.size() * 2;
	fwrite("RIFF", 1, 4, out);
	put32(out, 36 + bytes);
	fwrite("WAVEfmt ", 1, 8, out);
	put32(out, 16);
	put16(out, 1);
	put16(out, 1);
	put32(out, 8000);
	put32(out, 16000);
	put16(out, 2);
	put16(out, 16);
	fwrite("data", 1, 4, out);
	put32(out, bytes);
	fwrite(samples.data(), 2, samples.size(), out);
	fclose(out);
	return 0;
}
