// --list-devices: the PCM names ALSA knows, with their descriptions, as aplay -L prints them.
#pragma once

#include <cstdio>

namespace Cantabo
{
namespace Console
{
// Prints each playback PCM's name on a line of its own, followed by its description's lines
// indented by four spaces. False when ALSA lists nothing.
bool listDevices(FILE *aOut);
} // namespace Console
} // namespace Cantabo
