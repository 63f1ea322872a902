// Speaks one text into a 16-bit mono WAV file at the synthesizer's own 11025 Hz, straight from a
// Speech voice's getAudio, so that the speech can be listened to and measured without a sound device.
//   speech_say [-f FREQUENCY] [-s SPEED] [-d DECLINATION] [-w WAVEFORM] TEXT OUT.wav
// Built by scripts/speech_say.sh.
#include "cantabo_speech.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
	unsigned int frequency = Cantabo::KLATT_DEFAULT_FREQUENCY;
	float speed = Cantabo::KLATT_DEFAULT_SPEED;
	float declination = Cantabo::KLATT_DEFAULT_DECLINATION;
	int waveform = Cantabo::KW_SQUARE;
	int i = 1;
	for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] != 0 && argv[i][2] == 0; i += 2)
	{
		switch (argv[i][1])
		{
		case 'f': frequency = (unsigned int)strtoul(argv[i + 1], nullptr, 10); break;
		case 's': speed = strtof(argv[i + 1], nullptr); break;
		case 'd': declination = strtof(argv[i + 1], nullptr); break;
		case 'w': waveform = atoi(argv[i + 1]); break;
		default: fprintf(stderr, "unknown option %s\n", argv[i]); return 2;
		}
	}
	if (argc - i != 2)
	{
		fprintf(stderr, "usage: %s [-f FREQUENCY] [-s SPEED] [-d DECLINATION] [-w WAVEFORM] TEXT OUT.wav\n", argv[0]);
		return 2;
	}
	Cantabo::Speech speech;
	if (speech.setParams(frequency, speed, declination, waveform) != Cantabo::NO_ERROR)
	{
		fprintf(stderr, "parameters refused\n");
		return 2;
	}
	speech.setText(argv[i]);
	Cantabo::AudioSourceInstance *voice = speech.makeInstance();
	std::vector<short> samples;
	float block[512];
	while (!voice->hasFinished())
	{
		const unsigned int n = voice->getAudio(block, 512, 512);
		for (unsigned int k = 0; k < n; k++)
		{
			const float v = block[k] * 32768.0f;
			samples.push_back((short)(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
		}
	}
	delete voice;

	FILE *out = fopen(argv[i + 1], "wb");
	if (!out)
	{
		perror(argv[i + 1]);
		return 1;
	}
	const unsigned int bytes = (unsigned int)samples.size() * 2;
	fwrite("RIFF", 1, 4, out);
	put32(out, 36 + bytes);
	fwrite("WAVEfmt ", 1, 8, out);
	put32(out, 16);
	put16(out, 1);
	put16(out, 1);
	put32(out, Cantabo::KLATT_SAMPLE_RATE);
	put32(out, Cantabo::KLATT_SAMPLE_RATE * 2);
	put16(out, 2);
	put16(out, 16);
	fwrite("data", 1, 4, out);
	put32(out, bytes);
	for (short s : samples)
		put16(out, (unsigned short)s);
	fclose(out);
	return 0;
}
