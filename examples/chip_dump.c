/* Replays a register dump of the SID and TED sound chips ("CHIPTUNE" file) for a few seconds; a
 * dump loops from its loop position for as long as it plays.
 *   chip_dump FILE [SECONDS] */
#define _POSIX_C_SOURCE 200112L /* nanosleep */
#include <cantabo/cantabo_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		fprintf(stderr, "usage: %s FILE [SECONDS]\n", argv[0]);
		return 2;
	}
	const double seconds = argc > 2 ? atof(argv[2]) : 5.0;
	Cantabo *engine = Cantabo_create();
	TedSid *dump = TedSid_create();
	int result = Cantabo_init(engine);
	if (result == CANTABO_NO_ERROR)
		result = TedSid_load(dump, argv[1]);
	if (result != CANTABO_NO_ERROR)
	{
		fprintf(stderr, "%s: %s\n", argv[1], Cantabo_resultText((unsigned int)result));
		TedSid_destroy(dump);
		Cantabo_destroy(engine);
		return 1;
	}
	unsigned int voice = Cantabo_play(engine, (AudioSource *)dump);
	Cantabo_scheduleStop(engine, voice, seconds);
	struct timespec tick = {0, 20 * 1000 * 1000};
	while (Cantabo_isValidVoiceHandle(engine, voice))
		nanosleep(&tick, NULL);
	Cantabo_deinit(engine);
	TedSid_destroy(dump);
	Cantabo_destroy(engine);
	return 0;
}
