// Plays a tracker module (MOD, XM, S3M, IT and the other formats libopenmpt reads) to its end.
//   tracker FILE
#include <cantabo/cantabo_engine.h>
#include <cantabo/cantabo_openmpt.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Cantabo;

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
		return 2;
	}
	Engine engine;
	Openmpt module;
	result error = engine.init();
	if (error == NO_ERROR)
		error = module.load(argv[1]);
	if (error != NO_ERROR)
	{
		std::fprintf(stderr, "%s: %s\n", argv[1], resultMessage(error));
		return 1;
	}
	std::printf("%.2f seconds\n", module.getLength());
	const handle voice = engine.play(module);
	while (engine.isValidVoiceHandle(voice))
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	engine.deinit();
	return 0;
}
