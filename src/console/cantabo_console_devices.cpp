/*
 * Walks the hint list ALSA allocates for the PCMs of all cards and writes those that can play to
 * the given stream. The list and the strings fetched from it belong to this code, which frees
 * them.
 */
#include "cantabo_console_devices.h"

#include <alsa/asoundlib.h>
#include <cstdlib>
#include <cstring>

namespace Cantabo
{
namespace Console
{
bool listDevices(FILE *aOut)
{
	void **hints = nullptr;
	if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
		return false;
	bool any = false;
	for (void **hint = hints; *hint; ++hint)
	{
		char *name = snd_device_name_get_hint(*hint, "NAME");
		char *description = snd_device_name_get_hint(*hint, "DESC");
		char *direction = snd_device_name_get_hint(*hint, "IOID");
		// No direction means both; capture-only devices cannot play.
		if (name && (!direction || std::strcmp(direction, "Output") == 0))
		{
			any = true;
			std::fprintf(aOut, "%s\n", name);
			// A missing description is null and skips the loop; "A\nB" gives two indented lines.
			for (const char *line = description; line && *line;)
			{
				const char *end = std::strchr(line, '\n');
				const size_t length = end ? (size_t)(end - line) : std::strlen(line);
				std::fprintf(aOut, "    %.*s\n", (int)length, line);
				line = end ? end + 1 : nullptr;
			}
		}
		std::free(name);
		std::free(description);
		std::free(direction);
	}
	snd_device_name_free_hint(hints);
	return any;
}
} // namespace Console
} // namespace Cantabo
