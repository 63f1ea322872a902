// Streams a sound file (decoded while it plays, for long music), jumps to a time in it and plays on
// to the end.
//   stream_seek FILE [SECONDS]
#include <cantabo/cantabo_engine.h>
#include <cantabo/cantabo_wavstream.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Cantabo; // the engine class is then Engine

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		std::fprintf(stderr, "usage: %s FILE [SECONDS]\n", argv[0]);
		return 2;
	}
	const double start = argc > 2 ? std::atof(argv[2]) : 1.0;
	Engine engine;
	WavStream music;
	result error = engine.init();
	if (error == NO_ERROR)
		error = music.load(argv[1]);
	if (error != NO_ERROR)
	{
		std::fprintf(stderr, "%s: %s\n", argv[1], resultMessage(error));
		return 1;
	}
	std::printf("%.2f seconds, starting at %.2f\n", music.getLength(), start);
	const handle voice = engine.play(music);
	engine.seek(voice, start);
	while (engine.isValidVoiceHandle(voice))
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	engine.deinit();
	return 0;
}
