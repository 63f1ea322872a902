// Ogg pages written and patched by the tests: the page checksum, a page around whole packets, and
// the packer of Vorbis header bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace CantaboTest
{
constexpr size_t OGG_PAGE_HEADER_BYTES = 27;
constexpr size_t OGG_CRC_AT = 22; // the checksum's place in a page header

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, highest bit first, starting from 0.
inline uint32_t oggCrc(const unsigned char *aBytes, size_t aSize)
{
	uint32_t crc = 0;
	for (size_t i = 0; i < aSize; i++)
	{
		crc ^= (uint32_t)aBytes[i] << 24;
		for (int k = 0; k < 8; k++)
			crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
	}
	return crc;
}

// Size of the page that starts at aAt.
inline size_t oggPageSize(const std::vector<unsigned char> &aFile, size_t aAt)
{
	size_t segments = aFile[aAt + 26];
	size_t size = OGG_PAGE_HEADER_BYTES + segments;
	for (size_t k = 0; k < segments; k++)
		size += aFile[aAt + OGG_PAGE_HEADER_BYTES + k];
	return size;
}

// Writes the checksum of the page that starts at aAt, after its bytes were changed.
inline void oggFixCrc(std::vector<unsigned char> &aFile, size_t aAt)
{
	size_t size = oggPageSize(aFile, aAt);
	memset(&aFile[aAt + OGG_CRC_AT], 0, 4);
	uint32_t crc = oggCrc(&aFile[aAt], size);
	for (int k = 0; k < 4; k++)
		aFile[aAt + OGG_CRC_AT + k] = (unsigned char)(crc >> (8 * k));
}

// Appends one page holding aPackets whole (each below 255 * 255 bytes in all).
inline void oggAppendPage(std::vector<unsigned char> &aFile, const std::vector<std::vector<unsigned char>> &aPackets,
	uint32_t aSequence, unsigned char aFlags)
{
	std::vector<unsigned char> lacing;
	std::vector<unsigned char> body;
	for (const std::vector<unsigned char> &packet : aPackets)
	{
		size_t left = packet.size();
		for (; left >= 255; left -= 255)
			lacing.push_back(255);
		lacing.push_back((unsigned char)left);
		body.insert(body.end(), packet.begin(), packet.end());
	}
	size_t at = aFile.size();
	const unsigned char head[] = {'O', 'g', 'g', 'S', 0, aFlags};
	aFile.insert(aFile.end(), head, head + sizeof(head));
	aFile.insert(aFile.end(), 8, 0); // granule position
	const uint32_t serial = 0x43414E54;
	for (int k = 0; k < 4; k++)
		aFile.push_back((unsigned char)(serial >> (8 * k)));
	for (int k = 0; k < 4; k++)
		aFile.push_back((unsigned char)(aSequence >> (8 * k)));
	aFile.insert(aFile.end(), 4, 0); // checksum, below
	aFile.push_back((unsigned char)lacing.size());
	aFile.insert(aFile.end(), lacing.begin(), lacing.end());
	aFile.insert(aFile.end(), body.begin(), body.end());
	oggFixCrc(aFile, at);
}

// Packs values as Vorbis headers hold them: each from its lowest bit on, into the next free bits.
class VorbisBits
{
public:
	std::vector<unsigned char> mBytes;
	void put(uint32_t aValue, unsigned int aBits)
	{
		for (unsigned int k = 0; k < aBits; k++, mAt++)
		{
			if (mAt % 8 == 0)
				mBytes.push_back(0);
			if ((aValue >> k) & 1)
				mBytes.back() |= (unsigned char)(1u << (mAt % 8));
		}
	}

private:
	size_t mAt = 0;
};

// A Vorbis header packet: its type byte, "vorbis", then aBody.
inline std::vector<unsigned char> vorbisPacket(unsigned char aType, const std::vector<unsigned char> &aBody)
{
	std::vector<unsigned char> packet = {aType, 'v', 'o', 'r', 'b', 'i', 's'};
	packet.insert(packet.end(), aBody.begin(), aBody.end());
	return packet;
}
} // namespace CantaboTest
