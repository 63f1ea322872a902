// The global commands that follow the sound: sleep (a pause between two lines, or that much more
// of a render) and status (what each engine plays), and the live meter line of --meter.
#pragma once

#include <string>

namespace Cantabo
{
namespace Console
{
constexpr double SLEEP_MAX_SECONDS = 86400.0; // a day: a longer pause is a typing mistake
constexpr int METER_REFRESH_MS = 100;
constexpr int METER_BAR_WIDTH = 20;
constexpr double METER_FLOOR_DB = -60.0; // the bar's left end
constexpr int EXIT_INTERRUPTED = 130;  // the shell's status of a program ended by Ctrl-C

constexpr const char *HELP_SLEEP =
	"Wait SECONDS (a decimal number, at most 86400) before the next line, while the sound plays on.\n"
	"When rendering (--render), mix exactly that many seconds more into the file. Example:\n sleep 1.5";
constexpr const char *HELP_STATUS =
	"Show each engine's output, its voices, each channel's peak and RMS level in dBFS, clipped\n"
	"samples, the mixer's load and the device's underruns.";

void sleepCommand();
void statusCommand();

// Where the lines run: typed at a terminal (Ctrl-C during a sleep ends the sleep) or from a script
// (Ctrl-C stops the sound and ends the console with status 130).
void setInteractive(bool aInteractive);
// Keeps one status line live on standard error during sleeps and the wait at the end (--meter at a
// terminal).
void setMeterLine(bool aOn);
// Refreshes the meter line when it is on and due; clearMeterLine removes it.
void refreshMeterLine();
void clearMeterLine();
// Stops every sound, closes the engines and ends the console with status 130.
[[noreturn]] void interruptedExit();

// A level as dBFS, "-inf" for silence.
std::string decibels(float aLevel);
} // namespace Console
} // namespace Cantabo
