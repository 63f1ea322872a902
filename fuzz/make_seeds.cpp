// Writes a small seed set for the loader fuzz targets: a short chirp in each format the loaders
// read, mono and stereo.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int aArgc, char **aArgv)
{
	if (aArgc != 2)
	{
		fprintf(stderr, "usage: %s DIR\n", aArgv[0]);
		return 2;
	}
	struct Seed
	{
		const char *mName;
		int mFormat;
		int mChannels;
		int mRate;
	};
	const Seed seeds[] = {
		{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000},
		{"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 11025},
		{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000},
		{"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000},
		{"sound.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000},
		{"sound.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000},
		{"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 11025},
		{"sound.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 8000},
	};
	for (const Seed &s : seeds)
	{
		SF_INFO info = {};
		info.channels = s.mChannels;
		info.samplerate = s.mRate;
		info.format = s.mFormat;
		std::string path = std::string(aArgv[1]) + "/" + s.mName;
		SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
		if (!out)
		{
			fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
			continue;
		}
		const int frames = s.mRate / 10;
		std::vector<float> data((size_t)frames * s.mChannels);
		for (int i = 0; i < frames; i++)
			for (int c = 0; c < s.mChannels; c++)
				data[(size_t)i * s.mChannels + c] = 0.5f * (float)std::sin(0.02 * i * (1 + c) + 0.00005 * i * i);
		sf_writef_float(out, data.data(), frames);
		sf_close(out);
	}
	return 0;
}
