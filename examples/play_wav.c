/* Plays a sound file (WAV, Ogg Vorbis, FLAC or MP3) on the default sound device until it ends.
 *   play_wav FILE */
#define _POSIX_C_SOURCE 200112L /* nanosleep */
#include <cantabo/cantabo_c.h>

#include <stdio.h>
#include <time.h>

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: %s FILE\n", argv[0]);
		return 2;
	}
	Cantabo *engine = Cantabo_create();
	Wav *sound = Wav_create();
	int result = Cantabo_init(engine);
	if (result == CANTABO_NO_ERROR)
		result = Wav_load(sound, argv[1]);
	if (result != CANTABO_NO_ERROR)
	{
		fprintf(stderr, "%s: cannot be played (result %d)\n", argv[1], result);
		Wav_destroy(sound);
		Cantabo_destroy(engine);
		return 1;
	}
	/* Every source starts with its AudioSource part, so a Wav is passed as one by a cast. */
	unsigned int voice = Cantabo_play(engine, (AudioSource *)sound);
	struct timespec tick = {0, 20 * 1000 * 1000};
	while (Cantabo_isValidVoiceHandle(engine, voice))
		nanosleep(&tick, NULL);
	Cantabo_deinit(engine);
	Wav_destroy(sound);
	Cantabo_destroy(engine);
	return 0;
}
