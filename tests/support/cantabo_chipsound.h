// Helpers of the chip player tests: "CHIPTUNE" files built in memory (stored or packed), songs of
// the Monotone tracker, and measurements of what comes out.
#pragma once

#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_test_engine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ChipTest
{
// The header fields of a dump file.
struct DumpHeader
{
	uint8_t mKind = 0;
	uint8_t mFlags = 0x01; // stored, not packed
	uint32_t mLoopPosition = 0;
	uint32_t mField20 = 0;
	uint32_t mField24 = 0;
	int mBlocks = -1;         // -1: from the data
	int mLastBlockBytes = -1; // -1: from the data
	int mDataOffset = 28;
};

// Packs one block the way the player's unpacker reads it: a literal byte, then literals (bit 0) and
// copies (bit 1, the length code, the distance), ended by 1, sixteen 0 bits and 1.
class BlockPacker
{
public:
	std::vector<uint8_t> &mOut;
	size_t mBitByte = 0;
	unsigned int mMask = 0;
	bool mEndStartedAByte = false; // the end code's last 1 was the first bit of a new byte
	explicit BlockPacker(std::vector<uint8_t> &aOut) : mOut(aOut) {}
	void bit(unsigned int aBit)
	{
		if (mMask == 0)
		{
			mBitByte = mOut.size();
			mOut.push_back(0);
			mMask = 0x80;
		}
		if (aBit)
			mOut[mBitByte] |= (uint8_t)mMask;
		mMask >>= 1;
	}
	void byte(uint8_t aByte) { mOut.push_back(aByte); }
	// A copy of aCount bytes (at least 2) from aDistance bytes back (1 to 2176).
	void copy(unsigned int aCount, unsigned int aDistance)
	{
		bit(1);
		const unsigned int length = aCount - 1;
		int top = 31;
		while (!((length >> top) & 1))
			top--;
		for (int z = 0; z < top; z++)
			bit(0);
		bit(1);
		for (int b = top - 1; b >= 0; b--)
			bit((length >> b) & 1);
		if (aDistance <= 128)
			byte((uint8_t)(aDistance - 1));
		else
		{
			const unsigned int d = aDistance - 129;
			byte((uint8_t)(0x80 | (d & 0x7F)));
			for (int b = 3; b >= 0; b--)
				bit((d >> (7 + b)) & 1);
		}
	}
	void end()
	{
		bit(1);
		for (int z = 0; z < 16; z++)
			bit(0);
		mEndStartedAByte = mMask == 0;
		bit(1);
	}
	// Packs aData greedily with copies from the last 2176 bytes of the block.
	void pack(const uint8_t *aData, size_t aSize)
	{
		byte(aData[0]);
		size_t i = 1;
		while (i < aSize)
		{
			size_t bestLength = 0, bestDistance = 0;
			for (size_t d = 1; d <= i && d <= 2176; d++)
			{
				size_t l = 0;
				while (i + l < aSize && l < 200 && aData[i + l - d] == aData[i + l])
					l++;
				if (l > bestLength)
				{
					bestLength = l;
					bestDistance = d;
				}
			}
			if (bestLength >= 3)
			{
				copy((unsigned int)bestLength, (unsigned int)bestDistance);
				i += bestLength;
			}
			else
			{
				bit(0);
				byte(aData[i++]);
			}
		}
		end();
	}
};

inline std::vector<uint8_t> wordBytes(const std::vector<uint16_t> &aWords)
{
	std::vector<uint8_t> bytes;
	for (uint16_t w : aWords)
	{
		bytes.push_back((uint8_t)(w & 0xFF));
		bytes.push_back((uint8_t)(w >> 8));
	}
	return bytes;
}

inline void put16(std::vector<uint8_t> &aFile, size_t aAt, uint32_t aValue)
{
	aFile[aAt] = (uint8_t)(aValue & 0xFF);
	aFile[aAt + 1] = (uint8_t)((aValue >> 8) & 0xFF);
}

inline void put32(std::vector<uint8_t> &aFile, size_t aAt, uint32_t aValue)
{
	put16(aFile, aAt, aValue & 0xFFFF);
	put16(aFile, aAt + 2, aValue >> 16);
}

// A dump file of aWords: stored as is, or packed block by block when aHeader's flag bit 0 is clear.
// The file is padded to at least 34 bytes.
inline std::vector<uint8_t> makeDump(const DumpHeader &aHeader, const std::vector<uint16_t> &aWords)
{
	const std::vector<uint8_t> data = wordBytes(aWords);
	const size_t blocks = data.empty() ? 1 : (data.size() + 1023) / 1024;
	std::vector<uint8_t> file(28, 0);
	memcpy(file.data(), "CHIPTUNE", 8);
	file.resize(aHeader.mDataOffset > 28 ? aHeader.mDataOffset : 28, 0);
	if (aHeader.mFlags & 1)
		file.insert(file.end(), data.begin(), data.end());
	else
		for (size_t b = 0; b < blocks; b++)
		{
			BlockPacker packer(file);
			const size_t start = b * 1024;
			packer.pack(data.data() + start, std::min<size_t>(1024, data.size() - start));
		}
	while (file.size() < 34)
		file.push_back(0);
	put16(file, 8, (uint32_t)aHeader.mDataOffset);
	file[10] = aHeader.mKind;
	file[11] = aHeader.mFlags;
	put16(file, 12, aHeader.mBlocks >= 0 ? (uint32_t)aHeader.mBlocks : (uint32_t)blocks);
	put16(file, 14,
		aHeader.mLastBlockBytes >= 0 ? (uint32_t)aHeader.mLastBlockBytes : (uint32_t)(data.size() - (blocks - 1) * 1024));
	put16(file, 16, aHeader.mLoopPosition / 1024);
	put16(file, 18, aHeader.mLoopPosition % 1024);
	put32(file, 20, aHeader.mField20);
	put32(file, 24, aHeader.mField24);
	return file;
}

// Frequency of a periodic signal from its rising zero crossings (about its mean), each placed
// between samples by linear interpolation.
inline double measureFrequency(const std::vector<float> &aSignal, double aRate, size_t aSkip = 0)
{
	double mean = 0;
	for (size_t i = aSkip; i < aSignal.size(); i++)
		mean += aSignal[i];
	mean /= (double)(aSignal.size() - aSkip);
	double first = -1, last = -1;
	long crossings = 0;
	for (size_t i = aSkip + 1; i < aSignal.size(); i++)
	{
		const double a = aSignal[i - 1] - mean, b = aSignal[i] - mean;
		if (a < 0 && b >= 0)
		{
			const double t = (double)(i - 1) + a / (a - b);
			if (first < 0)
				first = t;
			last = t;
			crossings++;
		}
	}
	if (crossings < 2)
		return 0;
	return (double)(crossings - 1) * aRate / (last - first);
}

inline double cents(double aMeasured, double aExpected)
{
	return 1200.0 * std::log2(aMeasured / aExpected);
}

// Amplitude of the component at aFrequency (Goertzel), scaled so a sine of amplitude A gives A.
inline double toneAmplitude(const std::vector<float> &aSignal, double aRate, double aFrequency)
{
	const double w = 2 * M_PI * aFrequency / aRate;
	double re = 0, im = 0;
	for (size_t i = 0; i < aSignal.size(); i++)
	{
		re += aSignal[i] * std::cos(w * (double)i);
		im -= aSignal[i] * std::sin(w * (double)i);
	}
	return 2 * std::sqrt(re * re + im * im) / (double)aSignal.size();
}

// Plays aSource on an offline engine at aRate and returns aFrames frames of channel aChannel.
inline std::vector<float> playOnEngine(Cantabo::AudioSource &aSource, unsigned int aRate, unsigned int aFrames,
	unsigned int aChannel = 0)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, aRate, 2048, 2);
	engine.play(aSource);
	std::vector<float> out;
	out.reserve(aFrames);
	while (out.size() < aFrames)
	{
		std::vector<float> block = CantaboTest::mixFrames(engine, 2048);
		for (size_t i = 0; i < 2048 && out.size() < aFrames; i++)
			out.push_back(block[i * 2 + aChannel]);
	}
	aSource.stop();
	return out;
}

// Reads aFrames samples of channel aChannel straight from a new instance of aSource.
inline std::vector<float> render(Cantabo::AudioSource &aSource, unsigned int aFrames, unsigned int aChannel = 0)
{
	Cantabo::AudioSourceInstance *voice = aSource.makeInstance();
	voice->init(aSource, 0);
	std::vector<float> out;
	std::vector<float> block(512 * 2);
	while (out.size() < aFrames)
	{
		const unsigned int want = (unsigned int)std::min<size_t>(512, aFrames - out.size());
		const unsigned int got = voice->getAudio(block.data(), want, 512);
		for (unsigned int i = 0; i < got; i++)
			out.push_back(block[aChannel * 512 + i]);
		if (got < want)
			break;
	}
	delete voice;
	return out;
}
} // namespace ChipTest
