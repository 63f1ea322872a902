// Two tones on a bus whose low-pass filter closes slowly: the filter on the bus acts on everything
// played into it, and its cutoff is moved while the voices play.
//   bus_filter [SECONDS]
#include <cantabo/cantabo_biquadresonantfilter.h>
#include <cantabo/cantabo_bus.h>
#include <cantabo/cantabo_engine.h>
#include <cantabo/cantabo_wav.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Cantabo;

// A looping saw tone, rich in overtones for the filter to take away.
static result makeSaw(Wav &aWav, double aFrequency)
{
	const unsigned int rate = 44100;
	std::vector<float> saw(rate);
	for (size_t i = 0; i < saw.size(); i++)
		saw[i] = 0.3f * (float)(2 * std::fmod(aFrequency * (double)i / rate, 1.0) - 1);
	aWav.setLooping(true);
	return aWav.loadRawWave(saw.data(), (unsigned int)saw.size(), (float)rate, 1, true, false);
}

int main(int argc, char **argv)
{
	const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
	Engine engine;
	Bus bus;
	BiquadResonantFilter lowpass;
	Wav low, high;
	if (engine.init() != NO_ERROR || makeSaw(low, 110) != NO_ERROR || makeSaw(high, 165) != NO_ERROR ||
		lowpass.setParams(BiquadResonantFilter::LOWPASS, 4000, 2) != NO_ERROR)
	{
		std::fprintf(stderr, "cannot open the sound device or make the tones\n");
		return 1;
	}
	bus.setFilter(0, &lowpass); // before the bus plays: a voice takes its filters when it starts
	const handle busVoice = engine.play(bus);
	bus.play(low);
	bus.play(high);
	// The bus voice's filter in slot 0: its cutoff falls from 4 kHz to 200 Hz.
	engine.fadeFilterParameter(busVoice, 0, BiquadResonantFilterInstance::FREQUENCY, 200, seconds);
	std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
	engine.deinit();
	return 0;
}
