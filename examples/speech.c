/* Speaks a sentence with the formant synthesizer, in a lower voice than usual.
 *   speech [TEXT] */
#define _POSIX_C_SOURCE 200112L /* nanosleep */
#include <cantabo/cantabo_c.h>

#include <stdio.h>
#include <time.h>

int main(int argc, char **argv)
{
	const char *text = argc > 1 ? argv[1] : "Hello, this is the Cantabo sound engine speaking.";
	Cantabo *engine = Cantabo_create();
	Speech *voice = Speech_create();
	int result = Cantabo_init(engine);
	if (result == CANTABO_NO_ERROR)
		result = Speech_setParamsEx(voice, 1000, 10.0f, 0.5f, CANTABO_SPEECH_WAVE_SAW);
	if (result == CANTABO_NO_ERROR)
		result = Speech_setText(voice, text);
	if (result != CANTABO_NO_ERROR)
	{
		fprintf(stderr, "cannot speak: %s\n", Cantabo_resultText((unsigned int)result));
		Speech_destroy(voice);
		Cantabo_destroy(engine);
		return 1;
	}
	/* Every source starts with its AudioSource part, so it is passed as one by a cast. */
	unsigned int handle = Cantabo_play(engine, (AudioSource *)voice);
	struct timespec tick = {0, 20 * 1000 * 1000};
	while (Cantabo_isValidVoiceHandle(engine, handle))
		nanosleep(&tick, NULL);
	Cantabo_deinit(engine);
	Speech_destroy(voice);
	Cantabo_destroy(engine);
	return 0;
}
