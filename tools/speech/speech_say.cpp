// Speaks one text into a 16-bit mono WAV file at the synthesizer's own 11025 Hz, straight from a
// Speech voice's getAudio, so that the speech can be listened to and measured without a sound device.
//   speech_say [-f FREQUENCY] [-s SPEED] [-d DECLINATION] [-w WAVEFORM] TEXT OUT.wav
// Built by tools/speech/speech_say.sh.
#include "cantabo_speech_instance.h"
#include "say_wav.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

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
	// Ten minutes at most, whatever the text.
	const std::vector<short> samples = SayTool::drain(speech.makeInstance(), 600u * Cantabo::KLATT_SAMPLE_RATE);
	return SayTool::writeWav(argv[i + 1], samples, Cantabo::KLATT_SAMPLE_RATE);
}
