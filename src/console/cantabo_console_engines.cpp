// The console's engines together.
#include "cantabo_console_engines.h"
#include "cantabo_console_objects.h"
#include "cantabo_console_output.h"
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
std::vector<ConsoleObject *> consoleSources()
{
	// These point into the object table, so the list must be used before any of those objects is
	// removed.
	std::vector<ConsoleObject *> sources;
	objects().forEach([&](uint32_t, ConsoleObject &aObject) {
		if (aObject.mSource)
			sources.push_back(&aObject);
	});
	return sources;
}

bool playingOn(Cantabo *aEngine, const std::vector<ConsoleObject *> &aSources)
{
	if (Cantabo_getBackendId(aEngine) == 0)
		return false; // not mixing: nothing it holds can be heard, or end
	// Paused and inaudible voices are left out of the active list.
	if (Cantabo_getActiveVoiceCount(aEngine) == 0)
		return false;
	// An active voice may belong to a bus, so the engine counts as playing only if another kind of
	// source has a voice on it.
	for (const ConsoleObject *source : aSources)
		if (source->mClass != Flat::Object::Bus && Cantabo_countAudioSource(aEngine, source->mSource) > 0)
			return true;
	return false;
}
} // namespace

void forEachEngine(const std::function<void(Cantabo *aEngine, unsigned int aHandle)> &aVisit)
{
	// Engines are gathered first and visited after the table walk has ended, because the table
	// must not change during forEach.
	std::vector<std::pair<Cantabo *, unsigned int>> engines;
	objects().forEach([&](uint32_t aHandle, ConsoleObject &aObject) {
		if (aObject.mClass == Flat::Object::Cantabo)
			engines.emplace_back(static_cast<Cantabo *>(aObject.mAddress), aHandle);
	});
	for (const auto &engine : engines)
		aVisit(engine.first, engine.second);
}

bool enginePlaying(Cantabo *aEngine) { return playingOn(aEngine, consoleSources()); }

bool anyEnginePlaying()
{
	// One list of sources serves all engines, instead of a table walk for each.
	const std::vector<ConsoleObject *> sources = consoleSources();
	bool playing = false;
	forEachEngine([&](Cantabo *aEngine, unsigned int) { playing = playing || playingOn(aEngine, sources); });
	return playing;
}

bool allHeard()
{
	const std::vector<ConsoleObject *> sources = consoleSources();
	bool heard = true;
	forEachEngine([&](Cantabo *aEngine, unsigned int) {
		// An engine without a running backend has nothing left to hear and must not hold up the
		// answer. With no engines at all, the result is true.
		if (Cantabo_getBackendId(aEngine) == 0)
			return;
		heard = heard && !playingOn(aEngine, sources) && Cantabo_getSilentTime(aEngine) >= SILENCE_HOLD_SECONDS;
	});
	return heard;
}

bool renderEngines(double aSeconds)
{
	bool ok = true;
	forEachEngine([&](Cantabo *aEngine, unsigned int) {
		// The render call stands left of && so that it still runs after another engine has failed;
		// swapped, one failure would stop the clocks of the rest.
		if (Cantabo_getBackendId(aEngine) == BACKEND_RENDER)
			ok = Cantabo_render(aEngine, aSeconds) == NO_ERROR && ok;
	});
	return ok;
}

namespace
{
// How long the sound already mixed takes to leave the devices: the longest device buffer, twice
// (the block being written and the one before it), so that a wait ends when the last sound is heard.
std::chrono::duration<double> deviceTail()
{
	double seconds = 0;
	forEachEngine([&seconds](Cantabo *aEngine, unsigned int) {
		const unsigned int rate = Cantabo_getBackendSamplerate(aEngine);
		const unsigned int channels = Cantabo_getBackendChannels(aEngine);
		// Zero rate or channels must be turned away before the division below. A buffer of 4096
		// with 2 channels at 44100 Hz lasts about 0.046 s, which gives a tail of about 0.143 s.
		if (Cantabo_getBackendId(aEngine) != BACKEND_ALSA || rate == 0 || channels == 0)
			return;
		const double buffer = (double)Cantabo_getBackendBufferSize(aEngine) / channels / rate;
		seconds = buffer > seconds ? buffer : seconds;
	});
	return std::chrono::duration<double>(seconds > 0 ? 2 * seconds + DEVICE_TAIL_MARGIN_SECONDS : 0.0);
}
} // namespace

bool waitForSilence(double aSeconds, const volatile std::sig_atomic_t *aStop, void (*aTick)())
{
	typedef std::chrono::steady_clock Clock;
	const Clock::time_point start = Clock::now();
	double rendered = 0;
	for (;;)
	{
		// Looked at before the stop flag and the limit, so sound already heard gives true even
		// with a limit of 0.
		if (allHeard())
		{
			std::this_thread::sleep_for(deviceTail());
			return true;
		}
		if (aStop && *aStop)
			return false;
		// Rendering can run faster or slower than real time, so its limit is measured in sound
		// produced.
		const double waited = rendering() ? rendered : std::chrono::duration<double>(Clock::now() - start).count();
		if (aSeconds >= 0 && waited >= aSeconds)
			return false;
		if (rendering())
		{
			// Rendering also moves the silence along: holding 1 s takes about 100 steps of 0.01 s.
			// A failed render ends the wait, since the silence might then never be reached.
			if (!renderEngines(RENDER_WAIT_STEP_SECONDS))
				return false;
			rendered += RENDER_WAIT_STEP_SECONDS;
		}
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(SILENCE_POLL_MS));
		if (aTick)
			aTick();
	}
}

void stopEngines()
{
	forEachEngine([](Cantabo *aEngine, unsigned int) { Cantabo_stopAll(aEngine); });
}

void deinitEngines()
{
	forEachEngine([](Cantabo *aEngine, unsigned int) { Cantabo_deinit(aEngine); });
}
} // namespace Console
} // namespace Cantabo
