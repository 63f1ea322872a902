// The engines created at the console, seen together: whether any still plays, whether what they
// played has been heard, moving render clocks on, and closing them all.
#pragma once

#include <csignal>
#include <functional>

namespace Cantabo
{
class Cantabo;
namespace Console
{
constexpr int SILENCE_POLL_MS = 10; // how often a wait for silence looks at the engines
constexpr double DEVICE_TAIL_MARGIN_SECONDS = 0.05; // added to the devices' buffer time after silence
// Output that stays below -90 dBFS this long after the last voice has ended holds no echo or reverb
// tail any more: the longest gap between the repeats of an echo a script sets up by default (0.3 s)
// fits in it three times.
constexpr double SILENCE_HOLD_SECONDS = 1.0;
// A render waiting for its sound to be heard moves on by this much at a time.
constexpr double RENDER_WAIT_STEP_SECONDS = 0.01;

// Calls aVisit with every engine the console created, in the order of creation, and its handle.
void forEachEngine(const std::function<void(Cantabo *aEngine, unsigned int aHandle)> &aVisit);
// True while an engine that was created at the console and is running its audio output has a voice
// that is playing a sound: a voice that is neither paused nor inaudible, of a source other than a
// bus (a bus voice plays only the voices inside it, which count themselves).
bool anyEnginePlaying();
bool enginePlaying(Cantabo *aEngine);
// True when what every engine played has been heard: no voice plays, and its output has stayed
// below -90 dBFS for SILENCE_HOLD_SECONDS (or since it was initialised).
bool allHeard();
// Mixes aSeconds more into every engine that renders into a file; false when one cannot.
bool renderEngines(double aSeconds);
// Waits (renders, for engines that render) until what was played has been heard (allHeard), and
// for live devices until the last sound has left them; at most aSeconds (below 0: no limit) of
// real time or, when rendering, of rendered sound; or until *aStop becomes nonzero. aTick runs
// between two looks. True when everything was heard.
bool waitForSilence(double aSeconds, const volatile std::sig_atomic_t *aStop, void (*aTick)() = nullptr);
// Stops every voice of every engine of the console.
void stopEngines();
// Deinitialises every live engine of the console: voices stopped, audio thread joined, device
// played out and closed, render files finished. The engines themselves stay alive.
void deinitEngines();
} // namespace Console
} // namespace Cantabo
