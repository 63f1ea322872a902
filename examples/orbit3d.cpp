// A sound circling the listener in 3D: a tone made in memory goes round once in four seconds, with
// distance attenuation and doppler.
//   orbit3d [SECONDS]
#include <cantabo/cantabo_engine.h>
#include <cantabo/cantabo_wav.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Cantabo; // the engine class is then Engine

int main(int argc, char **argv)
{
	const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
	const unsigned int rate = 44100;
	std::vector<float> tone(rate / 2);
	for (size_t i = 0; i < tone.size(); i++)
		tone[i] = 0.4f * (float)std::sin(2 * 3.14159265 * 440.0 * (double)i / rate);

	Engine engine;
	Wav sound;
	if (engine.init() != NO_ERROR ||
		sound.loadRawWave(tone.data(), (unsigned int)tone.size(), (float)rate, 1, true, false) != NO_ERROR)
	{
		std::fprintf(stderr, "cannot open the sound device or make the tone\n");
		return 1;
	}
	sound.setLooping(true);
	sound.set3dAttenuation(ATTEN_INVERSE, 1.0f);
	const handle voice = engine.play3d(sound, 3.0f, 0.0f, 0.0f);
	const double radius = 3.0, period = 4.0, step = 0.02;
	for (double t = 0; t < seconds; t += step)
	{
		const double angle = 2 * 3.14159265 * t / period;
		const double speed = 2 * 3.14159265 * radius / period;
		engine.set3dSourceParameters(voice, (float)(radius * std::cos(angle)), 0.0f, (float)(radius * std::sin(angle)),
			(float)(-speed * std::sin(angle)), 0.0f, (float)(speed * std::cos(angle)));
		engine.update3dAudio();
		std::this_thread::sleep_for(std::chrono::duration<double>(step));
	}
	engine.deinit();
	return 0;
}
