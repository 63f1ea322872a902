/* Plays three generated game effects one after another: a coin, a laser and an explosion, each a
 * preset varied by a seed.
 *   sfxr_preset [SEED] */
#define _POSIX_C_SOURCE 200112L /* nanosleep */
#include <cantabo/cantabo_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char **argv)
{
	const int seed = argc > 1 ? atoi(argv[1]) : 7;
	const int presets[] = {CANTABO_SFXR_COIN, CANTABO_SFXR_LASER, CANTABO_SFXR_EXPLOSION};
	Cantabo *engine = Cantabo_create();
	Sfxr *effect = Sfxr_create();
	int result = Cantabo_init(engine);
	for (unsigned int i = 0; i < sizeof(presets) / sizeof(presets[0]) && result == CANTABO_NO_ERROR; i++)
	{
		result = Sfxr_loadPreset(effect, presets[i], seed);
		if (result != CANTABO_NO_ERROR)
			break;
		unsigned int voice = Cantabo_play(engine, (AudioSource *)effect);
		struct timespec tick = {0, 20 * 1000 * 1000};
		while (Cantabo_isValidVoiceHandle(engine, voice))
			nanosleep(&tick, NULL);
	}
	if (result != CANTABO_NO_ERROR)
		fprintf(stderr, "cannot play the effects: %s\n", Cantabo_resultText((unsigned int)result));
	Cantabo_deinit(engine);
	Sfxr_destroy(effect);
	Cantabo_destroy(engine);
	return result == CANTABO_NO_ERROR ? 0 : 1;
}
