// The engines created at the console, seen together: whether any still plays, and closing them all.
#pragma once

#include <csignal>

namespace Cantabo
{
namespace Console
{
constexpr int SILENCE_POLL_MS = 10; // how often a wait for silence looks at the engines
constexpr double DEVICE_TAIL_MARGIN_SECONDS = 0.05; // added to the devices' buffer time after silence

// True while an engine that was created at the console and is running its audio output has a voice
// that is playing a sound: a voice that is neither paused nor inaudible, of a source other than a
// bus (a bus voice plays only the voices inside it, which count themselves).
bool anyEnginePlaying();
// Waits until no engine plays (anyEnginePlaying), at most aSeconds (below 0: no limit), or until
// *aStop becomes nonzero. True when the engines fell silent.
bool waitForSilence(double aSeconds, const volatile std::sig_atomic_t *aStop);
// Deinitialises every live engine of the console: voices stopped, audio thread joined, device
// drained and closed. The engines themselves stay alive.
void deinitEngines();
} // namespace Console
} // namespace Cantabo
