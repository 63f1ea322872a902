// Speaks one text with Vizsn into a 16-bit mono WAV file at its own 8000 Hz, straight from a voice's
// getAudio, so that it can be listened to and measured without a sound device.
//   vizsn_say TEXT OUT.wav
// Built by tools/speech/vizsn_say.sh.
#include "cantabo_vizsn.h"
#include "say_wav.h"

#include <cstdio>
#include <vector>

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
	// Ten minutes at most, whatever the text.
	const unsigned int rate = (unsigned int)Cantabo::VIZSN_SAMPLE_RATE;
	return SayTool::writeWav(argv[2], SayTool::drain(voice, 600u * rate), rate);
}
