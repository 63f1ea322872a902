/* Renders a short scene into a WAV file, as fast as the machine mixes and with no sound device:
 * a sentence, then a laser shot a quarter of a second after it ends.
 *   render_file OUT.wav */
#include <cantabo/cantabo_c.h>

#include <stdio.h>

/* Mixes on in steps of a tenth of a second for as long as the voice plays; the seconds mixed. */
static double renderWhilePlaying(Cantabo *aEngine, unsigned int aVoice)
{
	double seconds = 0;
	while (Cantabo_isValidVoiceHandle(aEngine, aVoice) && Cantabo_render(aEngine, 0.1) == CANTABO_NO_ERROR)
		seconds += 0.1;
	return seconds;
}

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		fprintf(stderr, "usage: render_file OUT.wav\n");
		return 2;
	}
	Cantabo *engine = Cantabo_create();
	Speech *speech = Speech_create();
	Sfxr *laser = Sfxr_create();
	int result = Cantabo_initRender(engine, argv[1], CANTABO_RENDER_PCM16, CANTABO_FLAG_ROUNDOFF_CLIP, 44100, 1024, 2);
	if (result == CANTABO_NO_ERROR)
		result = Speech_setText(speech, "Rendered faster than real time.");
	if (result == CANTABO_NO_ERROR)
		result = Sfxr_loadPreset(laser, CANTABO_SFXR_LASER, 3);
	double seconds = 0;
	if (result == CANTABO_NO_ERROR)
	{
		/* Every source starts with its AudioSource part, so it is passed as one by a cast. */
		seconds += renderWhilePlaying(engine, Cantabo_play(engine, (AudioSource *)speech));
		result = Cantabo_render(engine, 0.25);
		seconds += 0.25;
	}
	if (result == CANTABO_NO_ERROR)
	{
		seconds += renderWhilePlaying(engine, Cantabo_play(engine, (AudioSource *)laser));
		result = Cantabo_render(engine, 0.25);
		seconds += 0.25;
	}
	/* The file takes its name when the engine is deinitialised. */
	Cantabo_deinit(engine);
	if (result == CANTABO_NO_ERROR)
		printf("%s: %.2f s rendered\n", argv[1], seconds);
	else
		fprintf(stderr, "cannot render: %s\n", Cantabo_resultText((unsigned int)result));
	Sfxr_destroy(laser);
	Speech_destroy(speech);
	Cantabo_destroy(engine);
	return result == CANTABO_NO_ERROR ? 0 : 1;
}
