/* The offline mix of a fixed scene through the C interface, written to standard output as raw
 * native floats and then 16-bit samples, for the Python module's test to compare with its own.
 *   mix_reference FRAMES */
#include <cantabo/cantabo_c.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
	unsigned int frames = argc > 1 ? (unsigned int)atoi(argv[1]) : 0;
	Cantabo *engine = Cantabo_create();
	if (!frames || Cantabo_initOffline(engine, 0, 44100, 1024, 2) != CANTABO_NO_ERROR)
		return 1;
	Sfxr *effect = Sfxr_create();
	BiquadResonantFilter *lowpass = BiquadResonantFilter_create();
	Wav *tone = Wav_create();
	float *samples = malloc(sizeof(float) * frames * 2);
	short *samples16 = malloc(sizeof(short) * frames * 2);
	float sine[22050];
	for (int i = 0; i < 22050; i++)
		sine[i] = 0.5f * (float)sin(2 * 3.14159265358979 * 330.0 * i / 22050.0);
	if (!samples || !samples16 || Sfxr_loadPreset(effect, 2, 7) != CANTABO_NO_ERROR ||
		BiquadResonantFilter_setParams(lowpass, 0, 1200.0f, 2.0f) != CANTABO_NO_ERROR ||
		Wav_loadRawWaveEx(tone, sine, 22050, 22050.0f, 1, 1, 0) != CANTABO_NO_ERROR)
		return 1;
	/* Every source starts with its AudioSource part and every filter with its Filter part. */
	Sfxr_setFilter(effect, 0, (Filter *)lowpass);
	Cantabo_playEx(engine, (AudioSource *)effect, 0.8f, -0.3f, 0, 0);
	unsigned int voice = Cantabo_play(engine, (AudioSource *)tone);
	Cantabo_fadePan(engine, voice, 1.0f, 0.5);
	Cantabo_mix(engine, samples, frames);
	Cantabo_mixSigned16(engine, samples16, frames);
	fwrite(samples, sizeof(float), (size_t)frames * 2, stdout);
	fwrite(samples16, sizeof(short), (size_t)frames * 2, stdout);
	Cantabo_destroy(engine);
	Wav_destroy(tone);
	Sfxr_destroy(effect);
	BiquadResonantFilter_destroy(lowpass);
	free(samples);
	free(samples16);
	return 0;
}
