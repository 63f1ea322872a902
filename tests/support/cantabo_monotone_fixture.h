// A small Monotone song for tests: one pattern of two channels with notes on every sixth cell.
#pragma once

#include <cstdint>
#include <vector>

namespace CantaboTest
{
inline std::vector<uint8_t> monotoneSong()
{
	std::vector<uint8_t> song = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
	song.resize(9 + 82, 0);
	song.insert(song.end(), {1, 1, 2, 2});
	std::vector<uint8_t> orders(256, 255);
	orders[0] = 0;
	song.insert(song.end(), orders.begin(), orders.end());
	for (unsigned int c = 0; c < 64 * 2; c++)
	{
		const unsigned int cell = c % 6 == 0 ? (40 + c % 20) << 9 | (c % 5) << 6 | 9 : 0;
		song.insert(song.end(), {(uint8_t)(cell & 0xFF), (uint8_t)(cell >> 8)});
	}
	return song;
}
} // namespace CantaboTest
