// sleep, status and the meter line.
#include "cantabo_console_playback.h"
#include "cantabo_console.h"
#include "cantabo_console_engines.h"
#include "cantabo_console_output.h"
#include "cantabo_flat.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace Cantabo
{
namespace Console
{
namespace
{
// Pauses between lines, reports on the engines and keeps a live meter line on standard error.
// sleepCommand either renders the requested seconds or waits in pause, which wakes at short
// intervals to redraw the meter. statusCommand and meterLine read the same engine figures and
// share the helpers that format them. gMeterShown records that a meter line is on the screen, so
// clearMeterLine has to run before other output; gInteractive decides whether Ctrl-C ends just the
// sleep or the console.
bool gInteractive = false;
bool gMeterLine = false;
bool gMeterShown = false;
std::chrono::steady_clock::time_point gMeterDue;

// The variable that holds the console handle aHandle, for names in listings ("" when none does).
std::string nameOf(unsigned int aHandle)
{
	// When several variables hold the same handle, the first in the table's order gives the name.
	for (const auto &variable : gVariables)
		if ((unsigned int)variable.second.intValue() == aHandle)
			return variable.first.text;
	return "";
}

// Seconds as a sleep takes them: a decimal number from 0 to SLEEP_MAX_SECONDS, or a variable
// holding one.
bool readSeconds(const Token &aToken, double &aSeconds)
{
	if (const VariableValue *variable = gVariables.find(aToken))
		aSeconds = variable->realValue();
	else
	{
		const char *text = aToken.text.c_str();
		char *end = nullptr;
		aSeconds = std::strtod(text, &end);
		if (end == text || *end != '\0')
			return false;
	}
	// Variables and typed numbers meet the same limits here; both 0 and SLEEP_MAX_SECONDS are
	// accepted.
	return std::isfinite(aSeconds) && aSeconds >= 0 && aSeconds <= SLEEP_MAX_SECONDS;
}

// Waits aSeconds of real time, the meter line refreshed meanwhile; false when Ctrl-C came first.
bool pause(double aSeconds)
{
	sigset_t interrupt, previous;
	sigemptyset(&interrupt);
	sigaddset(&interrupt, SIGINT);
	// SIGINT must be blocked for sigtimedwait to collect it instead of its normal action running.
	// The old mask is kept because a typed line already runs with SIGINT blocked and must stay so
	// afterwards.
	pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
	typedef std::chrono::steady_clock Clock;
	// The end is fixed once, so time spent drawing the meter does not lengthen the pause.
	const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(aSeconds));
	bool interrupted = false;
	for (Clock::time_point now = Clock::now(); now < end && !interrupted; now = Clock::now())
	{
		double left = std::chrono::duration<double>(end - now).count();
		// With the meter on, 1.25 seconds left becomes a wait of 0.1, and the loop works out the
		// rest again.
		if (gMeterLine && left > METER_REFRESH_MS / 1000.0)
			left = METER_REFRESH_MS / 1000.0;
		struct timespec wait;
		wait.tv_sec = (time_t)left;
		// The fraction becomes nanoseconds: 1.5 seconds is 1 and 500000000.
		wait.tv_nsec = (long)((left - (double)wait.tv_sec) * 1e9);
		// A timeout returns -1, so the loop goes on; a collected SIGINT is used up and does not
		// fire when the mask is restored.
		interrupted = sigtimedwait(&interrupt, nullptr, &wait) == SIGINT;
		refreshMeterLine();
	}
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	return !interrupted;
}

// The bar of a level: '#' up to its RMS, '-' on to its peak, from METER_FLOOR_DB to 0 dBFS.
std::string bar(float aPeak, float aRms)
{
	auto cells = [](float aLevel) {
		// Zero has no logarithm, so silence gets a value far below the floor. A level of 0.1 is
		// -20 dB, a share of 40/60, which rounds to 13 of 20 cells.
		const double db = aLevel > 0 ? 20.0 * std::log10((double)aLevel) : -1000.0;
		const double share = (db - METER_FLOOR_DB) / -METER_FLOOR_DB;
		return share <= 0 ? 0 : share >= 1 ? METER_BAR_WIDTH : (int)std::lround(share * METER_BAR_WIDTH);
	};
	const int rms = cells(aRms), peak = cells(aPeak);
	std::string text(METER_BAR_WIDTH, ' ');
	// RMS is tested first: an RMS of 0.1 with a peak of 0.5 draws 13 '#', 5 '-' and 2 blanks.
	for (int i = 0; i < METER_BAR_WIDTH; i++)
		text[i] = i < rms ? '#' : i < peak ? '-' : ' ';
	return "[" + text + "]";
}

std::string percent(float aShare)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%.1f %%", 100.0 * aShare);
	return text;
}

std::string stateOf(Cantabo *aEngine)
{
	if (Cantabo_getBackendId(aEngine) == 0)
		return "not playing (not initialised, or its output could not be opened)";
	std::string output = outputOf(aEngine);
	// An engine without a recorded device or file is described by its backend number.
	if (output.empty())
		output = "backend " + std::to_string(Cantabo_getBackendId(aEngine));
	char format[96];
	std::snprintf(format, sizeof(format), ", %u Hz, %u channels, ", Cantabo_getBackendSamplerate(aEngine),
		Cantabo_getBackendChannels(aEngine));
	return output + format + (enginePlaying(aEngine) ? "playing" : "silent");
}

// The one-line summary of the meter: every engine's state, levels, clips and load.
std::string meterLine()
{
	std::string line;
	forEachEngine([&](Cantabo *aEngine, unsigned int aHandle) {
		if (Cantabo_getBackendId(aEngine) == 0)
			return;
		// Testing the text and not a counter keeps skipped engines from leaving a stray separator.
		if (!line.empty())
			line += " | ";
		line += nameOf(aHandle) + ": " + (enginePlaying(aEngine) ? "playing " : "silent ") +
			std::to_string(Cantabo_getActiveVoiceCount(aEngine)) + "/" +
			std::to_string(Cantabo_getMaxActiveVoiceCount(aEngine));
		const unsigned int channels = Cantabo_getBackendChannels(aEngine);
		// The line shows at most two channels; status lists them all.
		for (unsigned int c = 0; c < channels && c < 2; c++)
			line += " " + decibels(Cantabo_getMeterRms(aEngine, c)) + " " +
				bar(Cantabo_getMeterPeak(aEngine, c), Cantabo_getMeterRms(aEngine, c));
		line += " clip " + std::to_string(Cantabo_getClipCount(aEngine)) + " load " +
			percent(Cantabo_getMixerLoad(aEngine, 0)) + " xrun " + std::to_string(Cantabo_getUnderrunCount(aEngine));
	});
	return line;
}
} // namespace

std::string decibels(float aLevel)
{
	// Written as a negation so that NaN also ends here. Above zero, 0.5 gives "-6.0 dBFS".
	if (!(aLevel > 0))
		return "-inf dBFS";
	char text[32];
	std::snprintf(text, sizeof(text), "%.1f dBFS", 20.0 * std::log10((double)aLevel));
	return text;
}

void setInteractive(bool aInteractive) { gInteractive = aInteractive; }
void setMeterLine(bool aOn) { gMeterLine = aOn; }

void refreshMeterLine()
{
	if (!gMeterLine)
		return;
	const auto now = std::chrono::steady_clock::now();
	// The first draw is immediate; later ones wait until due, however often callers ask.
	if (gMeterShown && now < gMeterDue)
		return;
	gMeterDue = now + std::chrono::milliseconds(METER_REFRESH_MS);
	// Buffered replies go out first, so they do not land on top of the meter.
	std::fflush(stdout);
	// The carriage return and erase sequence clear the old line, so a shorter one leaves no
	// remains; without a newline the next draw reuses the row.
	std::fprintf(stderr, "\r\033[K%s", meterLine().c_str());
	std::fflush(stderr);
	gMeterShown = true;
}

void clearMeterLine()
{
	if (!gMeterShown)
		return;
	std::fprintf(stderr, "\r\033[K");
	std::fflush(stderr);
	gMeterShown = false;
}

void interruptedExit()
{
	clearMeterLine();
	std::fflush(stdout);
	// Sounds are stopped before the engines close, since closing alone would play out what is
	// queued.
	stopEngines();
	deinitEngines();
	std::exit(EXIT_INTERRUPTED);
}

void sleepCommand()
{
	// The command word is itself a token, so one parameter makes two.
	if (gTokens.size() != 2)
	{
		failure("sleep: 1 parameter expected (seconds)\n");
		return;
	}
	double seconds = 0;
	if (!readSeconds(gTokens[1], seconds))
	{
		failure("sleep: \"%s\" is not a number of seconds from 0 to %.0f\n", gTokens[1].text.c_str(), SLEEP_MAX_SECONDS);
		return;
	}
	// In a render, time passes by mixing, so there is no real wait and no meter line.
	if (rendering())
	{
		if (!renderEngines(seconds))
			failure("sleep: an engine could not render %s seconds more (its file is full or cannot be written)\n",
				gTokens[1].text.c_str());
		return;
	}
	std::fflush(stdout);
	const bool slept = pause(seconds);
	clearMeterLine();
	if (slept)
		return;
	// In a script this call does not return. At a terminal the newline below moves off the
	// interrupted row and the session goes on.
	if (!gInteractive)
		interruptedExit();
	print("\n");
}

void statusCommand()
{
	if (gTokens.size() != 1)
	{
		failure("status: no parameters expected\n");
		return;
	}
	bool any = false;
	forEachEngine([&](Cantabo *aEngine, unsigned int aHandle) {
		// Set before the backend check, so an engine that is not initialised still counts as
		// existing.
		any = true;
		const std::string name = nameOf(aHandle);
		print("Engine \"%s\": %s\n", name.c_str(), stateOf(aEngine).c_str());
		if (Cantabo_getBackendId(aEngine) == 0)
			return;
		print(" voices: %u playing of %u mixed at most, %u in all\n", Cantabo_getActiveVoiceCount(aEngine),
			Cantabo_getMaxActiveVoiceCount(aEngine), Cantabo_getVoiceCount(aEngine));
		const unsigned int channels = Cantabo_getBackendChannels(aEngine);
		for (unsigned int c = 0; c < channels; c++)
		{
			// One reading serves both the figures and the bar, so they agree while the sound moves
			// on.
			const float peak = Cantabo_getMeterPeak(aEngine, c), rms = Cantabo_getMeterRms(aEngine, c);
			print(" channel %u: peak %s, RMS %s %s\n", c, decibels(peak).c_str(), decibels(rms).c_str(),
				bar(peak, rms).c_str());
		}
		print(" clipped samples: %u\n", Cantabo_getClipCount(aEngine));
		print(" mixer load: %s last, %s worst\n", percent(Cantabo_getMixerLoad(aEngine, 0)).c_str(),
			percent(Cantabo_getMixerLoad(aEngine, 1)).c_str());
		print(" underruns: %u\n", Cantabo_getUnderrunCount(aEngine));
	});
	if (!any)
		message("status: no engine exists yet (make one with: e Cantabo create)\n");
}
} // namespace Console
} // namespace Cantabo
