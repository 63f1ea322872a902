// The console's engines together.
#include "cantabo_console_engines.h"
#include "cantabo_console_objects.h"
#include "cantabo_flat.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace Cantabo
{
namespace Console
{
namespace
{
bool enginePlaying(Cantabo *aEngine, const std::vector<ConsoleObject *> &aSources)
{
	if (Cantabo_getBackendId(aEngine) == 0)
		return false; // not mixing: nothing it holds can be heard, or end
	// Paused and inaudible voices are left out of the active list.
	if (Cantabo_getActiveVoiceCount(aEngine) == 0)
		return false;
	for (const ConsoleObject *source : aSources)
		if (source->mClass != Flat::Object::Bus && Cantabo_countAudioSource(aEngine, source->mSource) > 0)
			return true;
	return false;
}
} // namespace

bool anyEnginePlaying()
{
	std::vector<ConsoleObject *> sources, engines;
	objects().forEach([&](uint32_t, ConsoleObject &aObject) {
		if (aObject.mClass == Flat::Object::Cantabo)
			engines.push_back(&aObject);
		else if (aObject.mSource)
			sources.push_back(&aObject);
	});
	for (ConsoleObject *engine : engines)
		if (enginePlaying(static_cast<Cantabo *>(engine->mAddress), sources))
			return true;
	return false;
}

namespace
{
// How long the sound already mixed takes to leave the devices: the longest device buffer, twice
// (the block being written and the one before it), so that a wait ends when the last sound is heard.
std::chrono::duration<double> deviceTail()
{
	double seconds = 0;
	objects().forEach([&seconds](uint32_t, ConsoleObject &aObject) {
		if (aObject.mClass != Flat::Object::Cantabo)
			return;
		Cantabo *engine = static_cast<Cantabo *>(aObject.mAddress);
		const unsigned int rate = Cantabo_getBackendSamplerate(engine);
		const unsigned int channels = Cantabo_getBackendChannels(engine);
		if (Cantabo_getBackendId(engine) == 0 || rate == 0 || channels == 0)
			return;
		const double buffer = (double)Cantabo_getBackendBufferSize(engine) / channels / rate;
		seconds = buffer > seconds ? buffer : seconds;
	});
	return std::chrono::duration<double>(2 * seconds + DEVICE_TAIL_MARGIN_SECONDS);
}
} // namespace

bool waitForSilence(double aSeconds, const volatile std::sig_atomic_t *aStop)
{
	typedef std::chrono::steady_clock Clock;
	const Clock::time_point start = Clock::now();
	for (;;)
	{
		if (!anyEnginePlaying())
		{
			std::this_thread::sleep_for(deviceTail());
			return true;
		}
		if (aStop && *aStop)
			return false;
		if (aSeconds >= 0 && std::chrono::duration<double>(Clock::now() - start).count() >= aSeconds)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(SILENCE_POLL_MS));
	}
}

void deinitEngines()
{
	objects().forEach([](uint32_t, ConsoleObject &aObject) {
		if (aObject.mClass == Flat::Object::Cantabo)
			Cantabo_deinit(static_cast<Cantabo *>(aObject.mAddress));
	});
}
} // namespace Console
} // namespace Cantabo
